// SPDX-License-Identifier: Apache-2.0
#include "readers/StepAnnotations.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <StepData_StepModel.hxx>
#include <StepVisual_AnnotationFillArea.hxx>
#include <StepVisual_AnnotationFillAreaOccurrence.hxx>
#include <StepVisual_AnnotationOccurrence.hxx>
#include <StepVisual_StyledItem.hxx>
#include <StepVisual_TessellatedAnnotationOccurrence.hxx>
#include <TCollection_HAsciiString.hxx>
#include <gp_Vec.hxx>

#include "readers/StepAnnotationCurves.h"
#include "readers/StepBuild.h"
#include "readers/StepDrawingSheet.h"
#include "readers/StepEntities.h"
#include "readers/StepFillAreas.h"
#include "readers/StepKindFilter.h"
#include "readers/StepStyles.h"
#include "readers/StepTextLiterals.h"

namespace velmscene {
namespace step {
namespace {

// What an occurrence styles and draws.
struct Occurrence {
    std::string name;
    std::vector<Handle(Standard_Transient)> styles;
    // May still be null after OccurrenceOf has returned true; the caller has to test it.
    Handle(Standard_Transient) item;
};

// The name, styles and item of an annotation occurrence: a styled item of a class Open CASCADE
// knows (whose item it drops when of a type it does not know: the file names it last), or a
// complex instance whose styled item part holds them.
bool OccurrenceOf(const Handle(Standard_Transient) & entity, const FileRecords& records,
                  const EntityIndex& entities, const Handle(StepData_StepModel) & model,
                  Occurrence& occurrence) {
    if (auto styled = Handle(StepVisual_StyledItem)::DownCast(entity)) {
        occurrence.name = styled->Name().IsNull() ? "" : styled->Name()->ToCString();
        for (int i = 1; i <= styled->NbStyles(); ++i) {
            occurrence.styles.push_back(styled->StylesValue(i));
        }
        occurrence.item = styled->Item();
        // The references are looked up by the entity's number in the file. If they read #10, #11,
        // #20, then #20 is taken as the item, because the item comes last.
        const std::vector<int>& listed = records.References(model->IdentLabel(entity));
        if (occurrence.item.IsNull() && !listed.empty()) {
            occurrence.item = entities.Find(listed.back());
        }
        return true;
    }
    Handle(Undefined) styledPart = PartOf(entity, "STYLED_ITEM");
    if (styledPart.IsNull()) {
        return false;
    }
    // Each part of a complex instance carries only its own parameters: the styles are the first
    // and the item the second of STYLED_ITEM, while the name sits in REPRESENTATION_ITEM.
    occurrence.styles = EntityList(styledPart->UndefinedContent(), 1);
    occurrence.item = EntityParam(styledPart->UndefinedContent(), 2);
    // Without this part the name stays empty, which is no reason to refuse the occurrence.
    if (Handle(Undefined) item = PartOf(entity, "REPRESENTATION_ITEM")) {
        occurrence.name = Text(item->UndefinedContent(), 1);
    }
    return true;
}

std::vector<float> Xyz(const gp_Pnt& p) {
    return {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
}

void Store(const gp_Pnt& p, double out[3]) {
    out[0] = p.X();
    out[1] = p.Y();
    out[2] = p.Z();
}

void Store(const gp_Dir& d, double out[3]) {
    out[0] = d.X();
    out[1] = d.Y();
    out[2] = d.Z();
}

// The deflection of curves in a file whose faces were not meshed: 0.001 of the extent of its
// triangulated faces, else of a millimetre-sized part.
double FallbackDeflection(const TessellatedContent& content) {
    // The box starts inside out so that the first vertex sets both ends. Without any vertex the
    // extents stay negative, and the fixed value at the end is returned.
    double low[3] = {1e300, 1e300, 1e300}, high[3] = {-1e300, -1e300, -1e300};
    for (const TessellatedFace& face : content.faces) {
        // xyz is one flat list, so i % 3 is the axis: entry 7 is the y of the third vertex.
        for (std::size_t i = 0; i < face.xyz.size(); ++i) {
            low[i % 3] = std::min(low[i % 3], static_cast<double>(face.xyz[i]));
            high[i % 3] = std::max(high[i % 3], static_cast<double>(face.xyz[i]));
        }
    }
    const double largest = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
    // Faces spanning 200 x 50 x 10 give 0.001 * 200 = 0.2. An extent of zero also takes the fixed
    // value, since curves need a deflection above 0.
    return largest > 0 ? 0.001 * largest : 0.01;
}

// The file numbers of the items the file hides: those an invisibility lists, and the items of
// the layers it lists.
std::set<int> HiddenItems(const FileRecords& records) {
    std::set<int> hidden;
    const std::map<int, std::vector<int>>& layers = records.OfType("PRESENTATION_LAYER_ASSIGNMENT");
    for (const auto& invisibility : records.OfType("INVISIBILITY")) {
        for (int id : invisibility.second) {
            // A listed number that is a layer stands for the layer's items, and any other number
            // for itself. Layers are opened one level deep: a layer found among a layer's items is
            // not opened in turn.
            auto layer = layers.find(id);
            if (layer != layers.end()) {
                hidden.insert(layer->second.begin(), layer->second.end());
            } else {
                hidden.insert(id);
            }
        }
    }
    return hidden;
}

// The file numbers of the occurrences drawing sheets list, themselves or in their callouts:
// drawn in the sheet's two dimensions even where a curve is written in three (with z = 0).
std::set<int> SheetItems(const Handle(StepData_StepModel) & model) {
    std::set<int> items;
    KindFilter complex({STANDARD_TYPE(Undefined)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        if (!complex.Passes(model->Value(number))) {
            continue;
        }
        Handle(Undefined) sheet = PartOf(model->Value(number), "DRAWING_SHEET_REVISION");
        if (sheet.IsNull()) {
            continue;
        }
        std::vector<int> shown;
        for (const Handle(Standard_Transient) & item : EntityList(sheet->UndefinedContent(), 2)) {
            ShownOccurrences(model, item, shown);
        }
        // The set absorbs occurrences that are shown twice, by several sheets or by several
        // callouts.
        items.insert(shown.begin(), shown.end());
    }
    return items;
}

// What the callouts of complex types say their occurrences are, by occurrence: the kind of
// dimension they draw, else that they draw a dimension.
std::map<int, std::string> CalloutKinds(const Handle(StepData_StepModel) & model) {
    // The order matters, because the first matching entry wins: the precise kinds stand before
    // those that only say "dimension". A callout that is both a LINEAR_DIMENSION and a
    // DIMENSION_CURVE_DIRECTED_CALLOUT becomes "linear dimension".
    static const std::pair<const char*, const char*> specific[] = {
        {"LINEAR_DIMENSION", "linear dimension"},
        {"ANGULAR_DIMENSION", "angular dimension"},
        {"DIAMETER_DIMENSION", "diameter dimension"},
        {"RADIUS_DIMENSION", "radius dimension"},
        {"CURVE_DIMENSION", "dimension"},
        {"ORDINATE_DIMENSION", "dimension"},
        {"STRUCTURED_DIMENSION_CALLOUT", "dimension"},
        {"DIMENSION_CURVE_DIRECTED_CALLOUT", "dimension"},
    };
    std::map<int, std::string> kinds;
    KindFilter complex({STANDARD_TYPE(Undefined)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        if (!complex.Passes(entity) || PartOf(entity, "DRAUGHTING_CALLOUT").IsNull()) {
            continue;
        }
        const char* kind = nullptr;
        for (const auto& entry : specific) {
            if (!kind && !PartOf(entity, entry.first).IsNull()) {
                kind = entry.second;
            }
        }
        // A callout of none of these types says nothing about its occurrences, so they get no
        // entry in the map.
        if (!kind) {
            continue;
        }
        std::vector<int> shown;
        ShownOccurrences(model, entity, shown);
        for (int id : shown) {
            std::string& known = kinds[id];
            // An occurrence can stand in several callouts. A precise kind replaces a plain
            // "dimension" whichever comes first in the model, and the first precise kind stays.
            if (known.empty() || known == "dimension") {
                known = kind;
            }
        }
    }
    return kinds;
}

// The name of a defined symbol's pre-defined symbol, quoted ('filled arrow'); "?" when it has
// none.
std::string SymbolName(const Handle(Standard_Transient) & symbol) {
    Handle(Undefined) defined = PartOf(symbol, "DEFINED_SYMBOL");
    // Each missing step falls through: without a DEFINED_SYMBOL part the empty content yields no
    // entity, and without that entity the name is empty and becomes "?".
    Handle(Undefined) predefined = Handle(Undefined)::DownCast(
        EntityParam(defined.IsNull() ? UndefinedContent() : defined->UndefinedContent(), 2));
    const std::string name =
        predefined.IsNull() ? std::string() : Text(predefined->UndefinedContent(), 1);
    return name.empty() ? "?" : "'" + name + "'";
}

} // namespace

// Works in two passes. The first goes through the model's entities, turns each occurrence's item
// into polylines, fills or texts, moves sheet items into model space and appends the result to
// content. The second needs the complete list of annotations: it marks the hidden ones and clears
// the views of numbers that were not drawn. Trouble with a single occurrence becomes a warning and
// does not stop the rest.
void ReadAnnotationOccurrences(const Handle(StepData_StepModel) & model, double deflection,
                               double angularDeflection, TessellatedContent& content,
                               std::vector<std::string>& warnings) {
    const FileRecords& records = content.records;
    const EntityIndex entities(model);
    // Written as a negation so that NaN takes the fallback too, along with zero and negative
    // values.
    if (!(deflection > 0)) {
        deflection = FallbackDeflection(content);
    }
    // The sheet views are read when the first planar annotation turns up, and once only: reading
    // them again would repeat the work and any warnings it adds.
    bool sheetRead = false;
    std::vector<SheetView> sheet;
    const std::set<int> sheetItems = SheetItems(model);
    const std::map<int, std::string> kinds = CalloutKinds(model);
    // The kinds an annotation occurrence is of.
    KindFilter occurrences({STANDARD_TYPE(StepVisual_AnnotationOccurrence),
                            STANDARD_TYPE(StepVisual_TessellatedAnnotationOccurrence),
                            STANDARD_TYPE(Undefined)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        // Tessellated occurrences are left out here whatever the other tests say, because this
        // loop draws curves and texts only.
        if (!occurrences.Passes(entity) || !IsAnnotationOccurrence(entity) ||
            entity->IsKind(STANDARD_TYPE(StepVisual_TessellatedAnnotationOccurrence))) {
            continue;
        }
        // The number in the file, not the loop's position in the model. The sheet items, callout
        // kinds, views and hidden items are all keyed by it, so the two must not be mixed up.
        const int fileId = model->IdentLabel(entity);
        const std::string where = "#" + std::to_string(fileId) + ": ";
        Occurrence occurrence;
        if (!OccurrenceOf(entity, records, entities, model, occurrence)) {
            warnings.push_back(where + "annotation occurrence without styles and item");
            continue;
        }
        if (occurrence.item.IsNull()) {
            warnings.push_back(where + "annotation occurrence names no item");
            continue;
        }
        // Tested before the item is sorted into curves and texts, so that a symbol gets a warning
        // with its name instead of the general one about items that cannot be drawn.
        if (!PartOf(occurrence.item, "DEFINED_SYMBOL").IsNull()) {
            // An arrow head, a plus-minus sign: named, without geometry.
            warnings.push_back(where + "pre-defined symbol " + SymbolName(occurrence.item) +
                               " not drawn (the file gives it no geometry)");
            continue;
        }
        const AnnotationStyle style = StyleOf(occurrence.styles, model, records, entities);
        CurvePolylines curves;
        std::vector<PlacedText> texts;
        std::vector<std::string> problems;
        std::vector<float> fillXyz;
        std::vector<int> fillTriangles;
        if (IsCurveItem(occurrence.item)) {
            DiscretiseCurves(model, occurrence.item, deflection, angularDeflection, curves);
            // Problems do not discard the occurrence: the curves that did come through are still
            // drawn.
            problems = curves.problems;
            // A fill area is drawn filled within its boundaries, and outlined by them.
            const bool fillArea =
                entity->IsKind(STANDARD_TYPE(StepVisual_AnnotationFillAreaOccurrence)) ||
                !PartOf(entity, "ANNOTATION_FILL_AREA_OCCURRENCE").IsNull() ||
                occurrence.item->IsKind(STANDARD_TYPE(StepVisual_AnnotationFillArea));
            std::string why;
            // The filling works on the untransformed polylines, so its deflection is in the same
            // units as theirs. When it fails, the reason is reported and the outline is still
            // drawn.
            if (fillArea && !curves.polylines.empty() &&
                !FillBoundaries(curves.polylines, deflection, fillXyz, fillTriangles, why)) {
                problems.push_back(where + why);
            }
        } else if (IsTextItem(occurrence.item)) {
            ReadTexts(model, occurrence.item, texts, problems);
        } else {
            // Entities of types Open CASCADE does not know share one class, whose name would tell
            // the reader nothing, so the type from the file is put into words instead.
            const Handle(Undefined) undefined = Handle(Undefined)::DownCast(occurrence.item);
            problems.push_back("#" + std::to_string(model->IdentLabel(occurrence.item)) +
                               ": an annotation occurrence cannot draw a " +
                               (undefined.IsNull() ? occurrence.item->DynamicType()->Name()
                                                   : TypeInWords(undefined->StepType())));
        }
        warnings.insert(warnings.end(), problems.begin(), problems.end());
        // Fills need no test of their own, since they are made only from polylines. Past this
        // point there is at least one polyline or text, which the box below relies on.
        if (curves.polylines.empty() && texts.empty()) {
            warnings.push_back(where + "annotation occurrence draws nothing");
            continue;
        }
        // A drawing sheet's item goes into the model beside the view it stands by.
        const bool planar = sheetItems.count(fileId) || curves.planar ||
                            std::any_of(texts.begin(), texts.end(),
                                        [](const PlacedText& text) { return text.planar; });
        // Starts as the identity, so annotations already in model space, and sheet items for which
        // no view is found, take the same path below unchanged.
        gp_Trsf toModel;
        const SheetView* view = nullptr;
        if (planar) {
            if (!sheetRead) {
                sheet = ReadSheetViews(model, records, entities, warnings);
                sheetRead = true;
            }
            // Box of the annotation on the sheet, again started inside out. Its centre picks the
            // view: points from (10, 20) to (50, 40) ask for the view at (30, 30).
            double low[2] = {1e300, 1e300}, high[2] = {-1e300, -1e300};
            auto extend = [&](const gp_Pnt& p) {
                low[0] = std::min(low[0], p.X());
                low[1] = std::min(low[1], p.Y());
                high[0] = std::max(high[0], p.X());
                high[1] = std::max(high[1], p.Y());
            };
            for (const std::vector<gp_Pnt>& polyline : curves.polylines) {
                std::for_each(polyline.begin(), polyline.end(), extend);
            }
            // A text counts by its anchor alone; how far its string reaches has no influence on
            // the view chosen.
            for (const PlacedText& text : texts) {
                extend(text.anchor);
            }
            view = ViewAt(sheet, 0.5 * (low[0] + high[0]), 0.5 * (low[1] + high[1]));
            if (view) {
                toModel = view->toModel;
            }
        }
        DrawnAnnotation annotation;
        annotation.fileId = fileId;
        annotation.name = occurrence.name;
        auto kind = kinds.find(fileId);
        if (kind != kinds.end()) {
            annotation.kind = kind->second;
        }
        annotation.hasColor = style.hasColor;
        std::copy(style.rgb, style.rgb + 3, annotation.rgb);
        for (const std::vector<gp_Pnt>& polyline : curves.polylines) {
            std::vector<float> xyz;
            xyz.reserve(3 * polyline.size());
            for (const gp_Pnt& p : polyline) {
                // The transform is applied in double precision and only the result is narrowed to
                // float, which keeps rounding out of the placement.
                const std::vector<float> placed = Xyz(p.Transformed(toModel));
                xyz.insert(xyz.end(), placed.begin(), placed.end());
            }
            annotation.polylines.push_back(std::move(xyz));
        }
        // Steps by whole points, and the bound leaves out an incomplete last one. The order of the
        // vertices is kept, so the triangles' vertex numbers stay valid and can be moved over as
        // they are.
        for (std::size_t k = 0; k + 2 < fillXyz.size(); k += 3) {
            const std::vector<float> placed =
                Xyz(gp_Pnt(fillXyz[k], fillXyz[k + 1], fillXyz[k + 2]).Transformed(toModel));
            annotation.fillXyz.insert(annotation.fillXyz.end(), placed.begin(), placed.end());
        }
        annotation.fillTriangles = std::move(fillTriangles);
        for (const PlacedText& text : texts) {
            DrawnText drawn;
            drawn.string = text.string;
            Store(text.anchor.Transformed(toModel), drawn.anchor);
            // As a vector the direction is turned and scaled but not shifted, unlike the anchor.
            // Rebuilding a gp_Dir brings it back to unit length: at scale 2, (1, 0, 0) first
            // becomes a vector of length 2.
            Store(gp_Dir(gp_Vec(text.direction).Transformed(toModel)), drawn.direction);
            Store(gp_Dir(gp_Vec(text.normal).Transformed(toModel)), drawn.normal);
            // Text grows with the view's scale: a height of 3.5 at scale 2 becomes 7. The absolute
            // value keeps the height positive when the transform's scale factor is negative.
            drawn.height = style.textHeight * std::fabs(toModel.ScaleFactor());
            annotation.texts.push_back(drawn);
        }
        if (view) {
            // Only annotations placed by a view are listed here, under that view's camera. The
            // number is stored rather than a position in content.annotations.
            content.viewAnnotations[view->camera].push_back(fileId);
        }
        content.annotations.push_back(std::move(annotation));
    }

    // The file's invisibility, on every drawn annotation; the views show only what was drawn.
    const std::set<int> hidden = HiddenItems(records);
    std::set<int> drawn;
    // Covers all of content.annotations, including any that were there before this call, so their
    // hidden flags are set again from the file's invisibilities.
    for (DrawnAnnotation& annotation : content.annotations) {
        annotation.hidden = hidden.count(annotation.fileId) > 0;
        drawn.insert(annotation.fileId);
    }
    for (auto& view : content.viewAnnotations) {
        std::vector<int>& shown = view.second;
        // Views can name occurrences that were skipped above, and those numbers would lead to no
        // annotation. The order of the others is kept, and a view left with none keeps its empty
        // entry.
        shown.erase(std::remove_if(shown.begin(), shown.end(),
                                   [&drawn](int id) { return drawn.count(id) == 0; }),
                    shown.end());
    }
}

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#include "readers/StepTessellated.h"

#include <algorithm>
#include <set>

#include <Geom_Axis2Placement.hxx>
#include <Interface_UndefinedContent.hxx>
#include <Quantity_Color.hxx>
#include <STEPConstruct_Styles.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepToGeom.hxx>
#include <StepVisual_AnnotationOccurrence.hxx>
#include <StepVisual_AnnotationPlane.hxx>
#include <StepVisual_AnnotationPlaneElement.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <StepVisual_Colour.hxx>
#include <StepVisual_ColourRgb.hxx>
#include <StepVisual_CoordinatesList.hxx>
#include <StepVisual_DraughtingCallout.hxx>
#include <StepVisual_DraughtingCalloutElement.hxx>
#include <StepVisual_DraughtingModel.hxx>
#include <StepVisual_HArray1OfAnnotationPlaneElement.hxx>
#include <StepVisual_HArray1OfDraughtingCalloutElement.hxx>
#include <StepVisual_StyledItem.hxx>
#include <StepVisual_TessellatedAnnotationOccurrence.hxx>
#include <StepVisual_TessellatedCurveSet.hxx>
#include <StepVisual_TessellatedGeometricSet.hxx>
#include <TColStd_HSequenceOfInteger.hxx>
#include <TColgp_HArray1OfXYZ.hxx>
#include <gp_Ax3.hxx>
#include <gp_Trsf.hxx>

#include "readers/StepBuild.h"
#include "readers/StepGuard.h"
#include "readers/StepKindFilter.h"
#include "readers/StepStyles.h"

namespace velmscene {
namespace step {
namespace {

// Where a triangulated entity keeps its lists (parameter numbers from 1, 0 for none).
// COMPLEX_TRIANGULATED_FACE(name, coordinates, pnmax, normals, geometric_link, pnindex,
// triangle_strips, triangle_fans); COMPLEX_TRIANGULATED_SURFACE_SET(name, coordinates, pnmax,
// normals, pnindex, triangle_strips, triangle_fans); TRIANGULATED_SURFACE_SET(name,
// coordinates, pnmax, normals, pnindex, triangles), whose triangles read as strips of three.
struct TriangleParams {
    // count is the smallest number of parameters accepted. The coordinates at 2 and the normals at
    // 4 sit at the same place in these three layouts, so ReadTriangles has those two numbers
    // written in.
    int count, pnindex, strips, fans;
};
// The geometric_link at 5 pushes the point index and the lists after it one place further than in
// the surface set below.
constexpr TriangleParams kComplexFace = {8, 6, 7, 8};
constexpr TriangleParams kComplexSurfaceSet = {7, 5, 6, 7};
// The triangles go in the strips slot: a strip of three gives one triangle, at k = 2 in
// AppendStripTriangles, with its corners in the order given. The 0 for fans makes ReadTriangles
// skip that list.
constexpr TriangleParams kSurfaceSet = {6, 5, 6, 0};

// Reads a triangulated entity. Strips and fans number the points of pnindex (from 1), or the
// coordinates themselves when pnindex is empty; normals are one per point of pnindex, or a
// single one for the whole face. where names the entity in error.
bool ReadTriangles(const Handle(Undefined) & entity, const TriangleParams& params, int fileId,
                   const std::string& where, TessellatedFace& face, std::string& error) {
    const Handle(Interface_UndefinedContent)& content = entity->UndefinedContent();
    // Checked before any parameter is read, as the lists below are fetched by fixed numbers. A
    // record with more parameters than count still passes.
    if (content->NbParams() < params.count) {
        error = where + " has " + std::to_string(content->NbParams()) + " parameters, not " +
                std::to_string(params.count);
        return false;
    }
    // The cast gives null when the parameter is an entity of another type, so the test below
    // covers that case too.
    Handle(StepVisual_CoordinatesList) coordinates =
        Handle(StepVisual_CoordinatesList)::DownCast(EntityParam(content, 2));
    if (coordinates.IsNull() || coordinates->Points().IsNull()) {
        error = where + " names no coordinates list";
        return false;
    }
    const TColgp_HArray1OfXYZ& points = *coordinates->Points();
    FaceLists lists;
    std::vector<double> normals;
    // The test on params.fans has to come before the read of that list: for a layout without fans
    // the number is 0, which is no parameter, and lists.fans stays empty.
    if (!IntList(content, params.pnindex, lists.pnindex) ||
        !IntLists(content, params.strips, lists.strips) ||
        (params.fans > 0 && !IntLists(content, params.fans, lists.fans)) ||
        !Triples(content, 4, normals)) {
        error = where + " has a malformed point, strip, fan or normal list";
        return false;
    }
    lists.normals.assign(normals.begin(), normals.end());
    // The whole coordinates list is narrowed to float here, used or not. BuildFace tests for
    // finite values just the points its triangles reach, so a bad coordinate that no triangle
    // names does not fail the face.
    std::vector<float> xyz;
    xyz.reserve(3 * static_cast<std::size_t>(points.Length()));
    for (const gp_XYZ& p : points) {
        xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                               static_cast<float>(p.Z())});
    }
    return BuildFace(fileId, where, lists, xyz, face, error);
}

// TESSELLATED_SOLID / TESSELLATED_SHELL(name, items, geometric_link).
void ReadGroup(const Handle(Undefined) & entity, int fileId,
               const std::map<const Standard_Transient*, int>& faceIndex, TessellatedGroup& group) {
    const Handle(Interface_UndefinedContent)& content = entity->UndefinedContent();
    // Name and number are set before the items are looked at, so a group without an item list
    // still appears in the content, with no faces.
    group.name = Text(content, 1);
    group.fileId = fileId;
    Handle(Undefined) items = SubList(content, 2);
    if (items.IsNull()) {
        return;
    }
    const Handle(Interface_UndefinedContent)& members = items->UndefinedContent();
    for (int i = 1; i <= members->NbParams(); ++i) {
        if (!members->IsParamEntity(i)) {
            continue;
        }
        // Faces are matched by the address of their entity. A member that is not in the map, such
        // as a face left out as malformed or an entity of another type, is passed over without a
        // warning; the rest keep the order of the list.
        auto found = faceIndex.find(members->ParamEntity(i).get());
        if (found != faceIndex.end()) {
            group.faces.push_back(found->second);
        }
    }
}

// The local system of a placement, as a transformation of its coordinates into the parent's.
bool PlacementOf(const Handle(Standard_Transient) & entity, gp_Trsf& placement) {
    auto axis = Handle(StepGeom_Axis2Placement3d)::DownCast(entity);
    if (axis.IsNull()) {
        return false;
    }
    // Open CASCADE's conversion follows the placement's references unchecked.
    Handle(Geom_Axis2Placement) frame;
    // RunGuarded fills this text when the conversion fails, but it is not passed on: the caller
    // sees false and words its own warning.
    std::string fault;
    if (!RunGuarded([&] { frame = StepToGeom::MakeAxis2Placement(axis); }, fault) ||
        frame.IsNull()) {
        return false;
    }
    // SetTransformation gives the map from the parent's coordinates into the local ones, so it is
    // inverted. With an origin at (10, 0, 0) and unturned axes it takes (10, 0, 0) to (0, 0, 0);
    // after Invert, (0, 0, 0) goes to (10, 0, 0), which is what drawing needs.
    placement.SetTransformation(gp_Ax3(frame->Ax2()));
    placement.Invert();
    return true;
}

// The transformation is applied in double precision to a copy, as Transforms changes its argument,
// and the result is narrowed to float last.
std::vector<float> Placed(const gp_XYZ& point, const gp_Trsf& placement) {
    gp_XYZ p = point;
    placement.Transforms(p);
    return {static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z())};
}

// What reading one annotation needs besides the annotation.
struct AnnotationReading {
    // The members are references, so a reading must not outlive the model, records, index and
    // warnings it was made from. Its methods are const and can still add to warnings, since the
    // list itself is not part of the object.
    const Handle(StepData_StepModel) & model;
    const FileRecords& records;
    const EntityIndex& entities;
    std::vector<std::string>& warnings;

    std::string Id(const Handle(Standard_Transient) & entity) const {
        return "#" + std::to_string(model->IdentLabel(entity));
    }
    void Warn(const Handle(Standard_Transient) & entity, const std::string& what) const {
        warnings.push_back(Id(entity) + ": " + what);
    }
    // The entities a record lists, as the file gives them.
    std::vector<Handle(Standard_Transient)> Listed(const Handle(Standard_Transient) &
                                                   entity) const {
        // The order of the record's references is kept, which ReadAnnotation relies on when it
        // takes the last one as the item. Callers test the entries for null before using them.
        std::vector<Handle(Standard_Transient)> listed;
        for (int id : records.References(model->IdentLabel(entity))) {
            listed.push_back(entities.Find(id));
        }
        return listed;
    }
};

// The curves of a curve set (points of coordinates, lists of point numbers from 1) as
// polylines; false when a list names a point that does not exist.
bool AppendCurves(const Handle(StepVisual_CoordinatesList) & coordinates,
                  const std::vector<std::vector<int>>& curves, const gp_Trsf& placement,
                  DrawnAnnotation& annotation) {
    if (coordinates.IsNull() || coordinates->Points().IsNull()) {
        return false;
    }
    const TColgp_HArray1OfXYZ& points = *coordinates->Points();
    // A bad point ends the reading of the set at once. Curves completed before it are already in
    // the annotation and stay there.
    for (const std::vector<int>& curve : curves) {
        std::vector<float> xyz;
        xyz.reserve(3 * curve.size());
        for (int index : curve) {
            // The range is tested first, so that Value is not called with a number outside the
            // array. The point is tested as finite before it is placed.
            if (index < points.Lower() || index > points.Upper() ||
                !IsFloatPoint(points.Value(index))) {
                return false;
            }
            const std::vector<float> p = Placed(points.Value(index), placement);
            xyz.insert(xyz.end(), p.begin(), p.end());
        }
        // A curve with no point numbers adds no polyline and is not an error.
        if (!xyz.empty()) {
            annotation.polylines.push_back(std::move(xyz));
        }
    }
    return true;
}

// Declared ahead because it and ReadSetItems call each other: a set reads its items, and an item
// may be a set.
void ReadTessellatedItem(const AnnotationReading& reading, const Handle(Standard_Transient) & item,
                         const gp_Trsf& placement, int depth, DrawnAnnotation& annotation);

// The items of a tessellated geometric set, placed.
void ReadSetItems(const AnnotationReading& reading, const Handle(Standard_Transient) & set,
                  const std::vector<Handle(Standard_Transient)>& items, const gp_Trsf& placement,
                  int depth, DrawnAnnotation& annotation) {
    if (items.empty()) {
        reading.Warn(set, "tessellated geometric set lists no items");
    }
    for (const Handle(Standard_Transient) & item : items) {
        if (item.IsNull()) {
            reading.Warn(set, "tessellated geometric set names an entity that does not exist");
            continue;
        }
        // The depth grows here and nowhere else, so it counts the sets around an item, not the
        // items read so far.
        ReadTessellatedItem(reading, item, placement, depth + 1, annotation);
    }
}

// One item of a tessellated annotation: a curve set (polylines), a triangulated surface set
// (fills), or a geometric set of further items, repositioned by its placement or not. An item
// that is malformed is left out with a warning.
void ReadTessellatedItem(const AnnotationReading& reading, const Handle(Standard_Transient) & item,
                         const gp_Trsf& placement, int depth, DrawnAnnotation& annotation) {
    // Sets nest only as deep as files write them; a cycle of sets stops here.
    if (depth > 8) {
        // The annotation's own item is at depth 0, so items inside up to eight nested sets are
        // read and those at depth 9 are refused. The test comes before the type is looked at, so
        // it holds for both the typed and the complex form of a set.
        reading.Warn(item, "tessellated sets nest deeper than 8");
        return;
    }
    if (auto curves = Handle(StepVisual_TessellatedCurveSet)::DownCast(item)) {
        std::vector<std::vector<int>> lists;
        if (!curves->Curves().IsNull()) {
            for (const Handle(TColStd_HSequenceOfInteger) & indices : *curves->Curves()) {
                // A list is added even for a null sequence, so a set of empty curves is not
                // reported below as holding no curves; AppendCurves then passes over the empty
                // ones.
                lists.emplace_back();
                if (!indices.IsNull()) {
                    lists.back().assign(indices->Sequence().begin(), indices->Sequence().end());
                }
            }
        }
        if (lists.empty()) {
            reading.Warn(item, "tessellated curve set holds no curves");
        } else if (!AppendCurves(curves->CoordList(), lists, placement, annotation)) {
            reading.Warn(item, "tessellated curve set names points its coordinates list lacks, "
                               "or points not finite in single precision");
        }
        return;
    }
    if (auto set = Handle(StepVisual_TessellatedGeometricSet)::DownCast(item)) {
        // Open CASCADE keeps only the items of types it knows: the file lists them all.
        ReadSetItems(reading, item, reading.Listed(item), placement, depth, annotation);
        return;
    }
    Handle(Undefined) undefined = Handle(Undefined)::DownCast(item);
    if (undefined.IsNull()) {
        // The item has a class of its own in Open CASCADE, but not one of the two handled above,
        // so the warning gives the name of that class.
        reading.Warn(item, std::string("a tessellated annotation cannot draw a ") +
                               item->DynamicType()->Name());
        return;
    }
    const std::string type = undefined->StepType();
    // A type matching neither name leaves params null, and the item goes on to the complex
    // instance handling below.
    const TriangleParams* params = type == "COMPLEX_TRIANGULATED_SURFACE_SET" ? &kComplexSurfaceSet
                                   : type == "TRIANGULATED_SURFACE_SET"       ? &kSurfaceSet
                                                                              : nullptr;
    if (params) {
        TessellatedFace fill;
        std::string error;
        // The file number is 0 because the fill is merged into the annotation and does not become
        // a face of its own. The item's number is in the text for the error instead.
        if (!ReadTriangles(undefined, *params, 0, reading.Id(item) + ": " + TypeInWords(type), fill,
                           error)) {
            reading.warnings.push_back(error);
            return;
        }
        if (fill.triangles.empty()) {
            reading.Warn(item, TypeInWords(type) + " holds no triangles");
            return;
        }
        // The fill's vertices count from 0, so they are shifted by the number of vertices the
        // annotation already has. With 12 floats in fillXyz, first is 4 and vertex 2 of this fill
        // becomes 6. It must be taken before the loop below adds points.
        const int first = static_cast<int>(annotation.fillXyz.size() / 3);
        for (std::size_t k = 0; k + 2 < fill.xyz.size(); k += 3) {
            const std::vector<float> p =
                Placed(gp_XYZ(fill.xyz[k], fill.xyz[k + 1], fill.xyz[k + 2]), placement);
            annotation.fillXyz.insert(annotation.fillXyz.end(), p.begin(), p.end());
        }
        for (int vertex : fill.triangles) {
            annotation.fillTriangles.push_back(first + vertex);
        }
        return;
    }
    // A complex instance: a set or a curve set, repositioned by its placement.
    gp_Trsf placed = placement;
    // An item without this part keeps the placement it was handed, so it is drawn in the system of
    // the set around it.
    if (Handle(Undefined) repositioned = PartOf(item, "REPOSITIONED_TESSELLATED_ITEM")) {
        gp_Trsf local;
        if (!PlacementOf(EntityParam(repositioned->UndefinedContent(), 1), local)) {
            reading.Warn(item, "repositioned tessellated item has no axis placement");
            return;
        }
        // The product applies local first and then placement, so nested placements build up from
        // the inside out. If local moves by 10 along x and placement turns by 90 degrees about z,
        // the local origin goes to (10, 0, 0) and then to (0, 10, 0); the other order would leave
        // it at (10, 0, 0).
        placed = placement * local;
    }
    // Parameters of a complex instance are numbered within each part, and the name is not in this
    // one. The items are therefore parameter 1 here, and the coordinates and curves are 1 and 2 of
    // the curve set part.
    if (Handle(Undefined) set = PartOf(item, "TESSELLATED_GEOMETRIC_SET")) {
        ReadSetItems(reading, item, EntityList(set->UndefinedContent(), 1), placed, depth,
                     annotation);
    } else if (Handle(Undefined) curveSet = PartOf(item, "TESSELLATED_CURVE_SET")) {
        std::vector<std::vector<int>> lists;
        // The tests run in order: AppendCurves is called once the lists have been read and there
        // is at least one. It returns false itself when the cast gives no coordinates list.
        if (!IntLists(curveSet->UndefinedContent(), 2, lists) || lists.empty() ||
            !AppendCurves(Handle(StepVisual_CoordinatesList)::DownCast(
                              EntityParam(curveSet->UndefinedContent(), 1)),
                          lists, placed, annotation)) {
            reading.Warn(item, "tessellated curve set has malformed coordinates or curves");
        }
    } else {
        reading.Warn(item, "a tessellated annotation cannot draw a " + TypeInWords(type));
    }
}

// A tessellated annotation occurrence: its name, style and tessellated item. Open CASCADE
// drops the item when it is of a type it does not know (a repositioned set): the file names
// it last.
bool ReadAnnotation(const AnnotationReading& reading,
                    const Handle(StepVisual_TessellatedAnnotationOccurrence) & occurrence,
                    DrawnAnnotation& annotation) {
    // False tells the caller to discard the annotation; a warning has been given by then in both
    // cases. Name, number and style are filled in first, whatever becomes of the item.
    annotation.fileId = reading.model->IdentLabel(occurrence);
    annotation.name = occurrence->Name().IsNull() ? "" : occurrence->Name()->ToCString();
    std::vector<Handle(Standard_Transient)> assignments;
    for (int i = 1; i <= occurrence->NbStyles(); ++i) {
        assignments.push_back(occurrence->StylesValue(i));
    }
    const AnnotationStyle style =
        StyleOf(assignments, reading.model, reading.records, reading.entities);
    annotation.hasColor = style.hasColor;
    std::copy(style.rgb, style.rgb + 3, annotation.rgb);
    Handle(Standard_Transient) item = Handle(Standard_Transient)(occurrence->Item());
    if (item.IsNull()) {
        // The last reference is taken by position alone, without a look at its type.
        // ReadTessellatedItem warns if it is something that cannot be drawn.
        const std::vector<Handle(Standard_Transient)> listed = reading.Listed(occurrence);
        item = listed.empty() ? Handle(Standard_Transient)() : listed.back();
    }
    if (item.IsNull()) {
        reading.Warn(occurrence, "tessellated annotation occurrence names no item");
        return false;
    }
    // The outermost item starts from the identity transformation, so its coordinates are used as
    // they stand until a repositioned set changes them.
    ReadTessellatedItem(reading, item, gp_Trsf(), 0, annotation);
    // Either polylines or fills are enough to keep the annotation. A malformed item may already
    // have had its own warning, and this one then says that nothing else was left to draw.
    if (annotation.polylines.empty() && annotation.fillTriangles.empty()) {
        reading.Warn(occurrence, "tessellated annotation occurrence draws nothing");
        return false;
    }
    return true;
}
} // namespace

// Each point from the third on makes a triangle with the two before it. The first two corners are
// swapped in every second triangle to keep the same winding: 1 2 3 4 gives (1, 2, 3) and (3, 2,
// 4). Fewer than three points give nothing.
void AppendStripTriangles(const std::vector<int>& strip, std::vector<int>& triangles) {
    for (std::size_t k = 2; k < strip.size(); ++k) {
        const int a = strip[k - 2], b = strip[k - 1], c = strip[k];
        // A repeated point makes a triangle without area, which is dropped. The winding follows k
        // and not the number of triangles written, so a dropped one still counts and those after
        // it keep their orientation.
        if (a == b || b == c || a == c) {
            continue;
        }
        if (k % 2 == 0) {
            triangles.insert(triangles.end(), {a, b, c});
        } else {
            triangles.insert(triangles.end(), {b, a, c});
        }
    }
}

// The triangles share the first point, so the winding needs no swap: 1 2 3 4 gives (1, 2, 3) and
// (1, 3, 4). Triangles with a repeated point are dropped as in strips.
void AppendFanTriangles(const std::vector<int>& fan, std::vector<int>& triangles) {
    for (std::size_t k = 2; k < fan.size(); ++k) {
        const int a = fan[0], b = fan[k - 1], c = fan[k];
        if (a != b && b != c && a != c) {
            triangles.insert(triangles.end(), {a, b, c});
        }
    }
}

bool IsAnnotationOccurrence(const Handle(Standard_Transient) & entity) {
    // The names serve entities that the two class tests below do not recognise. The set is built
    // once, on the first call, as the function runs for each entity that passes the filter in
    // ReadTessellated.
    static const std::set<std::string> occurrenceTypes = {
        "ANNOTATION_OCCURRENCE",           "ANNOTATION_CURVE_OCCURRENCE",
        "ANNOTATION_FILL_AREA_OCCURRENCE", "ANNOTATION_TEXT_OCCURRENCE",
        "ANNOTATION_SYMBOL_OCCURRENCE",    "DRAUGHTING_ANNOTATION_OCCURRENCE"};
    // An annotation plane is an occurrence only by its type: it holds the plane the elements
    // it lists are drawn in.
    return !entity.IsNull() && !entity->IsKind(STANDARD_TYPE(StepVisual_AnnotationPlane)) &&
           (entity->IsKind(STANDARD_TYPE(StepVisual_AnnotationOccurrence)) ||
            entity->IsKind(STANDARD_TYPE(StepVisual_TessellatedAnnotationOccurrence)) ||
            HasPart(entity, occurrenceTypes));
}

// Walks down through planes and callouts to the occurrences and appends their file numbers in the
// order met. shown is added to and not cleared, so one list can gather several items, and an
// occurrence reached twice is listed twice.
void ShownOccurrences(const Handle(StepData_StepModel) & model,
                      const Handle(Standard_Transient) & item, std::vector<int>& shown) {
    if (item.IsNull()) {
        return;
    }
    if (IsAnnotationOccurrence(item)) {
        shown.push_back(model->IdentLabel(item));
    } else if (auto plane = Handle(StepVisual_AnnotationPlane)::DownCast(item)) {
        // The elements are tested for null ahead of NbElements in the condition, because the count
        // is taken from that array. A null element is harmless: the call returns at once.
        for (int i = 1; !plane->Elements().IsNull() && i <= plane->NbElements(); ++i) {
            ShownOccurrences(model, plane->ElementsValue(i).Value(), shown);
        }
    } else if (auto callout = Handle(StepVisual_DraughtingCallout)::DownCast(item)) {
        if (!callout->Contents().IsNull()) {
            for (const StepVisual_DraughtingCalloutElement& element : *callout->Contents()) {
                ShownOccurrences(model, element.Value(), shown);
            }
        }
    } else if (Handle(Undefined) complexCallout = PartOf(item, "DRAUGHTING_CALLOUT")) {
        for (const Handle(Standard_Transient) & element :
             EntityList(complexCallout->UndefinedContent(), 1)) {
            // A callout that lists itself directly would otherwise recurse without end.
            if (element != item) {
                ShownOccurrences(model, element, shown);
            }
        }
    }
}

// Numbers go through two steps: a strip or fan names a local point, and pnindex turns that into a
// coordinate. With pnindex 5 9 7 and the strip 1 2 3, coordinates 5, 9 and 7 become vertices 0, 1
// and 2, and the triangle is (0, 1, 2). On false the face may be partly filled, so callers must
// not use it.
bool BuildFace(int fileId, const std::string& where, const FaceLists& lists,
               const std::vector<float>& xyz, TessellatedFace& face, std::string& error) {
    const std::vector<int>& pnindex = lists.pnindex;
    const std::vector<float>& normals = lists.normals;
    const int points = static_cast<int>(xyz.size() / 3);
    const int localCount = pnindex.empty() ? points : static_cast<int>(pnindex.size());
    const std::size_t normalCount = normals.size() / 3;
    // Three cases pass: no normals, a single one for the whole face, or one per local point. The
    // count is compared with the local points and not with the coordinates, as the normals are
    // looked up by local point below.
    if (normalCount > 1 && normalCount != static_cast<std::size_t>(localCount)) {
        error = where + " has " + std::to_string(normalCount) + " normals for " +
                std::to_string(localCount) + " points";
        return false;
    }
    // Sized once: a face may hold millions of triangles.
    std::size_t corners = 0;
    for (const std::vector<std::vector<int>>* runs : {&lists.strips, &lists.fans}) {
        for (const std::vector<int>& run : *runs) {
            // The size is unsigned, so taking 2 from a shorter run would wrap to a huge number. A
            // run of 5 points counts 9 corners; this is an upper bound, as triangles with repeated
            // points are dropped later.
            corners += run.size() > 2 ? 3 * (run.size() - 2) : 0;
        }
    }
    // A local point becomes a vertex at most once, and a corner adds at most one vertex, so the
    // smaller count is enough to reserve.
    const std::size_t vertices = std::min(corners, static_cast<std::size_t>(localCount));
    face.xyz.reserve(3 * vertices);
    face.normals.reserve(normalCount > 0 ? 3 * vertices : 0);
    std::vector<int> local; // local point numbers (from 1), three per triangle
    local.reserve(corners);
    for (const std::vector<int>& strip : lists.strips) {
        AppendStripTriangles(strip, local);
    }
    for (const std::vector<int>& fan : lists.fans) {
        AppendFanTriangles(fan, local);
    }
    if (local.empty()) {
        error = where + " has no triangles";
        return false;
    }
    face.fileId = fileId;
    // These count the lists as given, including ones too short to make a triangle.
    face.strips = static_cast<int>(lists.strips.size());
    face.fans = static_cast<int>(lists.fans.size());
    // Only the points the triangles use become vertices, in the order of first use.
    std::vector<int> vertexOf(static_cast<std::size_t>(localCount) + 1, -1);
    // vertexOf has one slot more than there are points because the numbers start from 1; -1 marks
    // a point without a vertex yet. Each entry of local is replaced in place by its vertex, so the
    // list ends up as the face's triangles without a second copy.
    for (int& point : local) {
        // Must come before the lookup in vertexOf and pnindex, which do not check their index.
        if (point < 1 || point > localCount) {
            error = where + " names point " + std::to_string(point) + " of " +
                    std::to_string(localCount);
            return false;
        }
        int& vertex = vertexOf[static_cast<std::size_t>(point)];
        if (vertex < 0) {
            // An empty pnindex means that the local numbers are the coordinate numbers. A number
            // from pnindex comes from the file as well, so it has its own range test before it is
            // used.
            const int coordinate = pnindex.empty() ? point : pnindex[point - 1];
            if (coordinate < 1 || coordinate > points) {
                error = where + " names coordinate " + std::to_string(coordinate) + " of " +
                        std::to_string(points);
                return false;
            }
            const float* p = &xyz[3 * static_cast<std::size_t>(coordinate - 1)];
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
                error = where + ": its coordinate " + std::to_string(coordinate) +
                        " is not finite in single precision";
                return false;
            }
            // The new vertex number is the count before the point is added. Since vertex refers
            // into vertexOf, later corners at the same point find it and share the vertex.
            vertex = static_cast<int>(face.xyz.size() / 3);
            face.xyz.insert(face.xyz.end(), p, p + 3);
            if (normalCount > 0) {
                // The normal goes by local point, not by coordinate. If pnindex lists coordinate 5
                // twice with two normals, two vertices arise at the same place, which keeps a
                // sharp edge. A single normal is repeated for each vertex.
                const std::size_t n = normalCount == 1 ? 0 : static_cast<std::size_t>(point - 1);
                face.normals.insert(face.normals.end(), normals.begin() + 3 * n,
                                    normals.begin() + 3 * n + 3);
            }
        }
        point = vertex;
    }
    face.triangles = std::move(local);
    return true;
}

bool ReadTessellated(const Handle(StepData_StepModel) & model, const std::string& path,
                     TessellatedContent& content, std::vector<std::string>& warnings,
                     std::string& error) {
    // Two ways to find a face's position in content.faces: by entity address for groups, which
    // hold entities, and by file number for usages and styled items, which are resolved through
    // the file's records.
    std::map<const Standard_Transient*, int> faceIndex;
    std::map<int, int> faceByFileId;
    std::vector<std::pair<Handle(Undefined), int>> groups;
    std::vector<Handle(StepVisual_StyledItem)> untargeted;
    std::vector<Handle(StepVisual_TessellatedAnnotationOccurrence)> occurrences;
    STEPConstruct_Styles styles;
    bool annotated = false;
    const int count = model->NbEntities();
    // The kinds the branches below and the annotation occurrences are found in.
    KindFilter read({STANDARD_TYPE(Undefined), STANDARD_TYPE(StepVisual_StyledItem),
                     STANDARD_TYPE(StepVisual_AnnotationOccurrence),
                     STANDARD_TYPE(StepVisual_TessellatedAnnotationOccurrence),
                     STANDARD_TYPE(StepVisual_DraughtingModel)});
    for (int number = 1; number <= count; ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        if (!read.Passes(entity)) {
            continue;
        }
        const int fileId = model->IdentLabel(entity);
        // Looks at the entity before the branches below, so it also notes occurrences that are not
        // tessellated. That decides later whether the file's records are loaded.
        annotated = annotated || IsAnnotationOccurrence(entity);
        if (Handle(Undefined) undefined = Handle(Undefined)::DownCast(entity)) {
            const std::string type = undefined->StepType();
            if (type == "COMPLEX_TRIANGULATED_FACE") {
                TessellatedFace face;
                std::string problem;
                auto streamed = content.streamedFaces.find(fileId);
                // A face already read by streaming is used in place of the entity's parameters. It
                // is moved out, so the entry in streamedFaces no longer holds its data.
                if (streamed != content.streamedFaces.end()) {
                    face = std::move(streamed->second);
                } else if (!ReadTriangles(undefined, kComplexFace, fileId,
                                          "#" + std::to_string(fileId) + ": triangulated face",
                                          face, problem)) {
                    // The face gets no entry in either map, so groups, usages and styles that name
                    // it later pass over it. Reading goes on with the next entity.
                    warnings.push_back(problem + "; left out");
                    content.losses.emplace_back("triangulated faces", 1);
                    continue;
                }
                // The position is taken before push_back, while the size is still the index that
                // the face will get.
                faceIndex[entity.get()] = static_cast<int>(content.faces.size());
                faceByFileId[fileId] = static_cast<int>(content.faces.size());
                content.faces.push_back(std::move(face));
            } else if (type == "TESSELLATED_SOLID" || type == "TESSELLATED_SHELL") {
                groups.emplace_back(undefined, fileId);
            }
        } else if (Handle(StepVisual_TessellatedAnnotationOccurrence) occurrence =
                       Handle(StepVisual_TessellatedAnnotationOccurrence)::DownCast(entity)) {
            // An occurrence is itself a styled item in Open CASCADE, so this branch has to come
            // before the one for styled items, which would otherwise take it.
            occurrences.push_back(occurrence);
        } else if (Handle(StepVisual_StyledItem) styled =
                       Handle(StepVisual_StyledItem)::DownCast(entity)) {
            // A null item means that Open CASCADE did not keep the target. These are set aside
            // until the records are loaded, which can tell whether the target is a face.
            if (styled->Item().IsNull()) {
                untargeted.push_back(styled);
            }
        } else if (Handle(StepVisual_DraughtingModel) drawing =
                       Handle(StepVisual_DraughtingModel)::DownCast(entity)) {
            std::string camera;
            std::vector<int> shown;
            for (int i = 1; i <= drawing->NbItems(); ++i) {
                const Handle(StepRepr_RepresentationItem)& item = drawing->ItemsValue(i);
                if (item.IsNull()) {
                    warnings.push_back("#" + std::to_string(fileId) + ": item " +
                                       std::to_string(i) +
                                       " of the draughting model names nothing of its types (a "
                                       "camera, an annotation); left out");
                    continue;
                }
                if (Handle(StepVisual_CameraModelD3) model3d =
                        Handle(StepVisual_CameraModelD3)::DownCast(item)) {
                    // With several cameras in one drawing, the last one's name is used.
                    camera = model3d->Name().IsNull() ? "" : model3d->Name()->ToCString();
                } else {
                    ShownOccurrences(model, item, shown);
                }
            }
            if (!camera.empty()) {
                // Views are keyed by camera name, so a later drawing with the same name replaces
                // the list of an earlier one. A drawing without a named camera adds no view.
                content.viewAnnotations[camera] = shown;
            }
        }
    }
    // Groups after all faces: a group may list faces that come later in the file.
    for (const auto& group : groups) {
        content.groups.emplace_back();
        ReadGroup(group.first, group.second, faceIndex, content.groups.back());
    }
    // With no faces and no occurrences the steps below have nothing to work on, so the file is not
    // read a second time. Groups and views found so far are already in the content.
    if (content.faces.empty() && !annotated) {
        return true;
    }
    FileRecords& records = content.records;
    if (!records.Load(path, FileRecords::kDroppedReferences)) {
        error = "cannot read its text again";
        return false;
    }
    const EntityIndex entities(model);
    const AnnotationReading reading{model, records, entities, warnings};
    for (const Handle(StepVisual_TessellatedAnnotationOccurrence) & occurrence : occurrences) {
        DrawnAnnotation annotation;
        if (ReadAnnotation(reading, occurrence, annotation)) {
            content.annotations.push_back(std::move(annotation));
        }
    }
    // An annotation applies to the faces that share its shape aspect: the association names
    // the aspect first and the annotation last, the usage the aspect first and the face last.
    std::map<int, std::vector<int>> facesOfAspect;
    for (const auto& usage : records.OfType("GEOMETRIC_ITEM_SPECIFIC_USAGE")) {
        const std::vector<int>& references = usage.second;
        // At least two references are needed for the first and the last to be different entries. A
        // usage with references 40 and 12 puts face 12 under aspect 40, provided that face was
        // read.
        if (references.size() >= 2 && faceByFileId.count(references.back())) {
            facesOfAspect[references.front()].push_back(references.back());
        }
    }
    // The map points into content.annotations, so that vector must not grow or be reordered until
    // the associations below are done. It is filled after the last annotation has been added.
    std::map<int, DrawnAnnotation*> annotationByFileId;
    for (DrawnAnnotation& annotation : content.annotations) {
        annotationByFileId[annotation.fileId] = &annotation;
    }
    for (const auto& association : records.OfType("DRAUGHTING_MODEL_ITEM_ASSOCIATION")) {
        const std::vector<int>& references = association.second;
        if (references.size() < 2) {
            continue;
        }
        auto annotation = annotationByFileId.find(references.back());
        auto faces = facesOfAspect.find(references.front());
        if (annotation != annotationByFileId.end() && faces != facesOfAspect.end()) {
            std::vector<int>& linked = annotation->second->faces;
            // Faces are linked by their file numbers, not by their positions in content.faces.
            // Several associations for one annotation add up, and a face reached by more than one
            // appears more than once.
            linked.insert(linked.end(), faces->second.begin(), faces->second.end());
        }
    }
    const std::map<int, std::vector<int>>& styledItems = records.OfType("STYLED_ITEM");
    for (const Handle(StepVisual_StyledItem) & styled : untargeted) {
        auto target = styledItems.find(model->IdentLabel(styled));
        if (target == styledItems.end() || target->second.empty()) {
            continue;
        }
        // The last reference of the record is taken as the styled target. A target that is not one
        // of the faces read is passed over without a warning.
        auto face = faceByFileId.find(target->second.back());
        if (face == faceByFileId.end()) {
            continue;
        }
        Handle(StepVisual_Colour) surface, boundary, curve, render;
        double transparency = 0;
        Standard_Boolean component = Standard_False;
        TessellatedFace& tessellated = content.faces[static_cast<std::size_t>(face->second)];
        // The surface colour goes first and the rendering colour stands in when there is none.
        // hasColor and alpha are set just when GetColors succeeds and ColorOf finds a colour;
        // otherwise the face keeps the values it had.
        if (styles.GetColors(styled, surface, boundary, curve, render, transparency, component) &&
            ColorOf(surface.IsNull() ? render : surface, tessellated.rgb)) {
            tessellated.hasColor = true;
            // Transparency runs the opposite way to alpha: 0.25 becomes 0.75.
            tessellated.alpha = 1.0 - transparency;
        }
    }
    return true;
}

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#include "readers/StepSemanticValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include <Interface_UndefinedContent.hxx>
#include <StepAP242_DraughtingModelItemAssociation.hxx>
#include <StepBasic_MeasureWithUnit.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_UndefinedEntity.hxx>
#include <StepDimTol_AngularityTolerance.hxx>
#include <StepDimTol_CircularRunoutTolerance.hxx>
#include <StepDimTol_CoaxialityTolerance.hxx>
#include <StepDimTol_ConcentricityTolerance.hxx>
#include <StepDimTol_CylindricityTolerance.hxx>
#include <StepDimTol_Datum.hxx>
#include <StepDimTol_DatumReference.hxx>
#include <StepDimTol_DatumReferenceCompartment.hxx>
#include <StepDimTol_DatumReferenceElement.hxx>
#include <StepDimTol_DatumSystem.hxx>
#include <StepDimTol_DatumTarget.hxx>
#include <StepDimTol_FlatnessTolerance.hxx>
#include <StepDimTol_GeoTolAndGeoTolWthDatRef.hxx>
#include <StepDimTol_GeoTolAndGeoTolWthDatRefAndGeoTolWthMaxTol.hxx>
#include <StepDimTol_GeoTolAndGeoTolWthDatRefAndGeoTolWthMod.hxx>
#include <StepDimTol_GeoTolAndGeoTolWthDatRefAndModGeoTolAndPosTol.hxx>
#include <StepDimTol_GeoTolAndGeoTolWthDatRefAndUneqDisGeoTol.hxx>
#include <StepDimTol_GeoTolAndGeoTolWthMaxTol.hxx>
#include <StepDimTol_GeoTolAndGeoTolWthMod.hxx>
#include <StepDimTol_GeometricTolerance.hxx>
#include <StepDimTol_GeometricToleranceWithDatumReference.hxx>
#include <StepDimTol_GeometricToleranceWithModifiers.hxx>
#include <StepDimTol_HArray1OfDatumReferenceCompartment.hxx>
#include <StepDimTol_HArray1OfDatumReferenceElement.hxx>
#include <StepDimTol_HArray1OfDatumSystemOrReference.hxx>
#include <StepDimTol_HArray1OfGeometricToleranceModifier.hxx>
#include <StepDimTol_LineProfileTolerance.hxx>
#include <StepDimTol_ModifiedGeometricTolerance.hxx>
#include <StepDimTol_ParallelismTolerance.hxx>
#include <StepDimTol_PerpendicularityTolerance.hxx>
#include <StepDimTol_PositionTolerance.hxx>
#include <StepDimTol_RoundnessTolerance.hxx>
#include <StepDimTol_StraightnessTolerance.hxx>
#include <StepDimTol_SurfaceProfileTolerance.hxx>
#include <StepDimTol_SymmetryTolerance.hxx>
#include <StepDimTol_ToleranceZone.hxx>
#include <StepDimTol_ToleranceZoneForm.hxx>
#include <StepDimTol_TotalRunoutTolerance.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_Direction.hxx>
#include <StepRepr_DescriptiveRepresentationItem.hxx>
#include <StepRepr_HArray1OfRepresentationItem.hxx>
#include <StepRepr_MeasureRepresentationItem.hxx>
#include <StepRepr_ReprItemAndMeasureWithUnitAndQRI.hxx>
#include <StepRepr_RepresentationMap.hxx>
#include <StepRepr_ShapeAspectRelationship.hxx>
#include <StepRepr_ValueRange.hxx>
#include <StepShape_AngularLocation.hxx>
#include <StepShape_AngularSize.hxx>
#include <StepShape_DimensionalCharacteristicRepresentation.hxx>
#include <StepShape_DimensionalLocation.hxx>
#include <StepShape_DimensionalSize.hxx>
#include <StepShape_GeometricSet.hxx>
#include <StepShape_LimitsAndFits.hxx>
#include <StepShape_PlusMinusTolerance.hxx>
#include <StepShape_QualifiedRepresentationItem.hxx>
#include <StepShape_ShapeDimensionRepresentation.hxx>
#include <StepShape_ToleranceValue.hxx>
#include <StepShape_ValueFormatTypeQualifier.hxx>
#include <StepVisual_PlanarBox.hxx>
#include <TCollection_HAsciiString.hxx>

#include "readers/StepBuild.h"
#include "readers/StepCallouts.h"
#include "readers/StepEntities.h"
#include "readers/StepKindFilter.h"

namespace velmscene {
namespace step {
namespace {

using Node = VELMVisualizationSceneGraphNode;

// Encodes one code point as one, two or three UTF-8 bytes. The degree sign 0xB0 becomes C2 B0 and
// the diameter sign 0x2300 becomes E2 8C 80. There is no four-byte form, so a symbol passed here
// has to lie at or below 0xFFFF, as those in the tables and functions below do.
std::string Utf8Of(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        // The lead byte takes the top four bits and the two others six bits each: 0x2300 splits
        // into 2, 0x0C and 0, giving E2, 8C and 80.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// A missing string reads as an empty one, so that callers can pass optional names and descriptions
// without testing them first.
std::string TextOf(const Handle(TCollection_HAsciiString) & text) {
    return text.IsNull() ? std::string() : std::string(text->ToCString());
}

// Gives the entity's number as the file writes it, such as "#120", so that a warning can be looked
// up in the file.
std::string Where(const Handle(StepData_StepModel) & model, const Handle(Standard_Transient) & e) {
    return "#" + std::to_string(model->IdentLabel(e));
}

// One measure of a dimension's representation: its name ("nominal value", "upper limit",
// ...), value and the decimals its value format qualifier asks for (-1: none).
struct Measure {
    std::string name;
    // The number as the entity holds it: MeasureOf takes neither the unit nor a conversion into
    // account.
    double value = 0.0;
    int decimals = -1;
};

// The first value format qualifier with something after its last dot decides. Qualifiers of other
// sorts come back as null handles here and are passed over, as is a format without a dot.
int DecimalsOf(const Handle(StepShape_QualifiedRepresentationItem) & qualified) {
    if (qualified.IsNull() || qualified->Qualifiers().IsNull()) {
        return -1;
    }
    for (int i = 1; i <= qualified->NbQualifiers(); ++i) {
        Handle(StepShape_ValueFormatTypeQualifier) format =
            qualified->QualifiersValue(i).ValueFormatTypeQualifier();
        if (format.IsNull() || format->FormatType().IsNull()) {
            continue;
        }
        // "NR2 x.y": y decimals.
        const std::string type = format->FormatType()->ToCString();
        // Counting starts after the last dot: "NR2 2.3" gives 3. The size test passes over a
        // format that ends in its dot, where no digits follow.
        const std::size_t dot = type.rfind('.');
        if (dot != std::string::npos && dot + 1 < type.size()) {
            // Past 12 the number is written in full anyway.
            const long asked = std::strtol(type.c_str() + dot + 1, nullptr, 10);
            // The cap keeps the cast to int in range however large the number in the file is, and
            // 13 is already outside the 0 to 12 that FormatNumber takes as a count of decimals.
            return asked < 0 ? -1 : static_cast<int>(std::min(asked, 13L));
        }
    }
    return -1;
}

// A measure with unit, a measure representation item or a representation item combined with a
// measure (the complex instances of AP242).
bool MeasureOf(const Handle(Standard_Transient) & entity, Measure& measure) {
    Handle(StepBasic_MeasureWithUnit) value;
    if (Handle(StepRepr_ReprItemAndMeasureWithUnit) item =
            Handle(StepRepr_ReprItemAndMeasureWithUnit)::DownCast(entity)) {
        value = item->GetMeasureWithUnit();
        measure.name = TextOf(item->Name());
        // Only this variant carries qualifiers. For the other entities decimals keeps the value
        // the caller's Measure came with, which is -1 by default.
        if (Handle(StepRepr_ReprItemAndMeasureWithUnitAndQRI) qualified =
                Handle(StepRepr_ReprItemAndMeasureWithUnitAndQRI)::DownCast(entity)) {
            measure.decimals = DecimalsOf(qualified->GetQualifiedRepresentationItem());
        }
    } else if (Handle(StepRepr_MeasureRepresentationItem) item =
                   Handle(StepRepr_MeasureRepresentationItem)::DownCast(entity)) {
        value = item->Measure();
        measure.name = TextOf(item->Name());
    } else {
        // A bare measure has no name, so measure.name stays as it was. An entity of another type,
        // or a null one, gives a null handle here and is refused just below, which lets callers
        // pass optional bounds unchecked.
        value = Handle(StepBasic_MeasureWithUnit)::DownCast(entity);
    }
    // The value member is tested before it is read, so that a measure without a value is refused
    // and does not turn up as a number in a drawing.
    if (value.IsNull() || value->ValueComponentMember().IsNull()) {
        return false;
    }
    measure.value = value->ValueComponent();
    // Infinite and NaN values are refused only after name, decimals and value were written, so a
    // caller must not use the measure when the result is false.
    return std::isfinite(measure.value);
}

struct DimensionKind {
    const char* word; // in the entity's name
    // Points at one of the node class's constants. Kinds are compared by this address throughout,
    // not by their text, so an entry has to point at the constant itself and not at a copy.
    const VELMString* kind;
    const char* words;
};

// The kind of a dimension from its entity's name, which the recommended practices fix
// ("diameter", "radius", "linear distance", "curved distance", "angular location", ...).
const DimensionKind& KindOfDimension(const std::string& name, bool angular) {
    // The first word found in the name wins, so the order counts: "curve length" has to stand
    // before "length", or a curve length would come out as a linear dimension. The words are in
    // lower case because they are searched in a lowered name.
    static const DimensionKind kinds[] = {
        {"diameter", &Node::VELM_VIS_NODE_DIMENSION_DIAMETER, "diameter dimension"},
        {"radius", &Node::VELM_VIS_NODE_DIMENSION_RADIUS, "radius dimension"},
        {"angular", &Node::VELM_VIS_NODE_DIMENSION_ANGLE, "angular dimension"},
        {"curved", &Node::VELM_VIS_NODE_DIMENSION_DISTANCE, "curved distance dimension"},
        {"curve length", &Node::VELM_VIS_NODE_DIMENSION_LENGTH, "curve length dimension"},
        {"oriented", &Node::VELM_VIS_NODE_DIMENSION_ORIENTED_LINEAR, "oriented linear dimension"},
        {"linear", &Node::VELM_VIS_NODE_DIMENSION_LINEAR, "linear dimension"},
        {"thickness", &Node::VELM_VIS_NODE_DIMENSION_LINEAR, "thickness dimension"},
        {"length", &Node::VELM_VIS_NODE_DIMENSION_LINEAR, "length dimension"},
    };
    // Static like the table, because the function hands out references that outlive the call.
    static const DimensionKind angle{"", &Node::VELM_VIS_NODE_DIMENSION_ANGLE, "angular dimension"};
    static const DimensionKind unknown{"", &Node::VELM_VIS_NODE_DIMENSION_UNKNOWN, "dimension"};
    // The entity's type outranks its name: an angular size or location is an angle whatever it is
    // called.
    if (angular) {
        return angle;
    }
    const std::string lower = Lower(name);
    for (const DimensionKind& kind : kinds) {
        if (lower.find(kind.word) != std::string::npos) {
            return kind;
        }
    }
    // Not final: ReadSemanticItems may still replace the unknown kind by the one that the
    // dimension's callout states.
    return unknown;
}

// A dimension entity: a dimensional size or location as Open CASCADE types it, or a complex
// instance it leaves undefined (a directed location with a path, ...), read from its parts.
bool ReadDimensionEntity(const Handle(StepData_StepModel) & model,
                         const Handle(Standard_Transient) & entity, SemanticItem& item) {
    bool angular = false;
    if (Handle(StepShape_DimensionalSize) size =
            Handle(StepShape_DimensionalSize)::DownCast(entity)) {
        item.name = TextOf(size->Name());
        angular = size->IsKind(STANDARD_TYPE(StepShape_AngularSize));
        // A dimension without the shape aspect it measures could not be linked to any face. The
        // caller warns and drops the item, so fields already filled do no harm.
        if (size->AppliesTo().IsNull()) {
            return false;
        }
        item.aspects.push_back(model->IdentLabel(size->AppliesTo()));
    } else if (Handle(StepShape_DimensionalLocation) location =
                   Handle(StepShape_DimensionalLocation)::DownCast(entity)) {
        item.name = TextOf(location->Name());
        angular = location->IsKind(STANDARD_TYPE(StepShape_AngularLocation));
        // A location needs both of its ends. They are stored with the relating aspect first and
        // the related one second, the same order the complex instance below uses.
        if (location->RelatingShapeAspect().IsNull() || location->RelatedShapeAspect().IsNull()) {
            return false;
        }
        item.aspects.push_back(model->IdentLabel(location->RelatingShapeAspect()));
        item.aspects.push_back(model->IdentLabel(location->RelatedShapeAspect()));
    } else if (Handle(Undefined) complex = Handle(Undefined)::DownCast(entity)) {
        bool dimension = false;
        // A complex instance is a chain of parts, each with its own type and parameters. The kind,
        // the angular flag and the aspects come from different parts in no fixed order, so the
        // chain is walked to its end before anything is judged.
        for (Handle(Undefined) part = complex; !part.IsNull(); part = part->Next()) {
            const std::string type = part->StepType();
            const Handle(Interface_UndefinedContent)& content = part->UndefinedContent();
            if (type == "DIMENSIONAL_LOCATION" || type == "DIMENSIONAL_SIZE") {
                dimension = true;
            }
            angular = angular || type == "ANGULAR_LOCATION" || type == "ANGULAR_SIZE";
            // Parameter 1 of this part is the name, 3 and 4 are the relating and related aspects.
            // The count is tested first because the checks that follow address parameters by
            // number.
            if (type == "SHAPE_ASPECT_RELATIONSHIP" && content->NbParams() >= 4 &&
                content->IsParamEntity(3) && content->IsParamEntity(4)) {
                item.name =
                    content->ParamValue(1).IsNull() ? "" : content->ParamValue(1)->ToCString();
                // The raw parameter can still carry the quotes of the file's syntax, which are cut
                // off: 'linear distance' in quotes becomes the bare words. The length test makes
                // sure there is a character to cut at each end; a quoted empty string becomes an
                // empty name.
                if (item.name.size() >= 2 && item.name.front() == '\'') {
                    item.name = item.name.substr(1, item.name.size() - 2);
                }
                item.aspects.push_back(model->IdentLabel(content->ParamEntity(3)));
                item.aspects.push_back(model->IdentLabel(content->ParamEntity(4)));
            }
        }
        // Both are needed: a part that makes the chain a dimension, and a shape aspect
        // relationship that gave the aspects. Other undefined entities end here.
        if (!dimension || item.aspects.empty()) {
            return false;
        }
    } else {
        return false;
    }
    // Comes after all branches, since it needs the name and the angular flag whichever way they
    // were read.
    const DimensionKind& kind = KindOfDimension(item.name, angular);
    item.kind = kind.kind;
    item.content.kind = kind.words;
    // These two flags choose the sign that FillDimension writes in front of the value.
    item.radius = item.kind == &Node::VELM_VIS_NODE_DIMENSION_RADIUS;
    item.diameter = item.kind == &Node::VELM_VIS_NODE_DIMENSION_DIAMETER;
    return true;
}

// The nominal value, limits and notes of a dimension's representation.
struct DimensionValues {
    // Flags tell what was read, because 0 is a possible value and could not stand for "absent".
    bool hasNominal = false, hasUpper = false, hasLower = false;
    Measure nominal, upper, lower;
    std::vector<std::string> notes;
};

// Sorts one item of a representation into the values by its type and, for a measure, by its name.
// Among several upper or lower limits the last one stays, among several nominal values the first.
void ReadRepresentationItem(const Handle(StepRepr_RepresentationItem) & entity,
                            DimensionValues& values) {
    // The limits can sit inside a range, so its elements go through the same sorting, one level
    // down.
    if (Handle(StepRepr_ValueRange) range = Handle(StepRepr_ValueRange)::DownCast(entity)) {
        for (int i = 1; i <= range->NbItemElement(); ++i) {
            ReadRepresentationItem(range->ItemElementValue(i), values);
        }
        return;
    }
    if (Handle(StepRepr_DescriptiveRepresentationItem) note =
            Handle(StepRepr_DescriptiveRepresentationItem)::DownCast(entity)) {
        values.notes.push_back(TextOf(note->Description()));
        return;
    }
    Measure measure;
    // Items that are neither range, text nor measure are skipped without a warning. If nothing
    // usable is left, ReadSemanticItems reports the dimension as a whole.
    if (!MeasureOf(entity, measure)) {
        return;
    }
    const std::string name = Lower(measure.name);
    if (name.find("upper") != std::string::npos) {
        values.upper = measure;
        values.hasUpper = true;
    } else if (name.find("lower") != std::string::npos) {
        values.lower = measure;
        // A measure whose name mentions neither limit counts as the nominal value, even when its
        // name is empty.
        values.hasLower = true;
    } else if (!values.hasNominal) {
        values.nominal = measure;
        values.hasNominal = true;
    }
}

// FormatNumber brings the minus of a negative value; only the plus has to be added. 0.2 becomes
// "+0.2", 0 becomes "+0" and -0.1 stays "-0.1".
std::string Signed(double value, int decimals) {
    return (value >= 0 ? "+" : "") + FormatNumber(value, decimals);
}

// Fills a dimension's fields and its text: the value (or its limits), then its deviations or
// fit, then its notes.
void FillDimension(const DimensionValues& values,
                   const Handle(StepShape_ToleranceValue) & deviation,
                   const Handle(StepShape_LimitsAndFits) & fit, SemanticItem& item) {
    // The fields carry the bare numbers as data; signs, units and the decimals the file asks for
    // go into the text, which ends up in the item's cell.
    auto& fields = item.content.fields;
    fields.emplace_back("type", item.name);
    std::string prefix = item.diameter ? Utf8Of(0x2300) : item.radius ? "R" : "";
    // Angles are told by the address of their kind, so the kind has to be settled before this
    // function runs.
    const std::string unit = item.kind == &Node::VELM_VIS_NODE_DIMENSION_ANGLE ? Utf8Of(0xB0) : "";
    std::string text;
    if (values.hasNominal) {
        fields.emplace_back("value", FormatNumber(values.nominal.value));
        text = prefix + FormatNumber(values.nominal.value, values.nominal.decimals) + unit;
    }
    // Used only when both limits are there. With a nominal value they follow it in brackets, as in
    // "20 [19.9 - 20.1]"; without one they are the text themselves, as in "R4.9 - 5.1" for a
    // radius.
    if (values.hasLower && values.hasUpper) {
        const std::string range = FormatNumber(values.lower.value, values.lower.decimals) + unit +
                                  " - " + FormatNumber(values.upper.value, values.upper.decimals) +
                                  unit;
        fields.emplace_back("range", FormatNumber(values.lower.value) + " - " +
                                         FormatNumber(values.upper.value));
        text = text.empty() ? prefix + range : text + " [" + range + "]";
    }
    Measure lower, upper;
    // Besides testing the bounds, these calls fill lower and upper for the lines below. A null
    // deviation stops the condition before its bounds are touched.
    if (!deviation.IsNull() && MeasureOf(deviation->LowerBound(), lower) &&
        MeasureOf(deviation->UpperBound(), upper)) {
        fields.emplace_back("upper", Signed(upper.value, -1));
        fields.emplace_back("lower", Signed(lower.value, -1));
        // Equal and opposite bounds are written once with the plus-minus sign: +0.1 and -0.1
        // become ±0.1, while +0.2 and -0.1 become "+0.2/-0.1". The exact comparison is enough for
        // bounds the file writes with the same digits.
        if (upper.value == -lower.value) {
            text += " " + Utf8Of(0xB1) + FormatNumber(upper.value, upper.decimals);
        } else {
            text += " " + Signed(upper.value, upper.decimals) + "/" +
                    Signed(lower.value, lower.decimals);
        }
        // The limits are the nominal value plus each signed deviation: 25 with +0.2 and -0.1 gives
        // "24.9 - 25.2". Without a nominal value there is nothing to add them to.
        if (values.hasNominal) {
            fields.emplace_back("limits", FormatNumber(values.nominal.value + lower.value, -1) +
                                              " - " +
                                              FormatNumber(values.nominal.value + upper.value, -1));
        }
    }
    // The code is the three parts run together: form variance H, an empty zone variance and grade
    // 7 give "H7". TextOf makes a missing part vanish.
    if (!fit.IsNull()) {
        const std::string code =
            TextOf(fit->FormVariance()) + TextOf(fit->ZoneVariance()) + TextOf(fit->Grade());
        fields.emplace_back("fit", code);
        text += " " + code;
    }
    // Notes are handled last, so that the parentheses of an auxiliary dimension also enclose its
    // deviation or fit, as in "(25 ±0.1)". Any other note becomes a field and leaves the text
    // alone.
    for (const std::string& note : values.notes) {
        fields.emplace_back("note", note);
        // An auxiliary (reference) dimension is written in parentheses.
        if (Lower(note) == "auxiliary") {
            text = "(" + text + ")";
        }
    }
    // A dimension is a single cell, whereas a geometric tolerance gets one cell per box of its
    // frame.
    item.cells = {text};
}

// One known characteristic. A tolerance is matched by type when its class tells the characteristic
// and by code when it is a complex class that carries the characteristic as a value, so each entry
// needs both.
struct ToleranceKind {
    Handle(Standard_Type) type;
    StepDimTol_GeometricToleranceType code;
    const VELMString* kind;
    const char* words;
    char32_t symbol;
};

// Built once on first use and returned by reference, which keeps the pointers that KindOfTolerance
// hands out valid. Coaxiality and concentricity share a node kind and a symbol and differ only in
// their words.
const std::vector<ToleranceKind>& ToleranceKinds() {
    static const std::vector<ToleranceKind> kinds = {
        {STANDARD_TYPE(StepDimTol_AngularityTolerance), StepDimTol_GTTAngularityTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_ANGULARITY, "angularity tolerance", 0x2220},
        {STANDARD_TYPE(StepDimTol_CircularRunoutTolerance), StepDimTol_GTTCircularRunoutTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR, "circular runout tolerance", 0x2197},
        {STANDARD_TYPE(StepDimTol_CoaxialityTolerance), StepDimTol_GTTCoaxialityTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_CONCENTRICITY, "coaxiality tolerance", 0x25CE},
        {STANDARD_TYPE(StepDimTol_ConcentricityTolerance), StepDimTol_GTTConcentricityTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_CONCENTRICITY, "concentricity tolerance", 0x25CE},
        {STANDARD_TYPE(StepDimTol_CylindricityTolerance), StepDimTol_GTTCylindricityTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_CYLINDRICITY, "cylindricity tolerance", 0x232D},
        {STANDARD_TYPE(StepDimTol_FlatnessTolerance), StepDimTol_GTTFlatnessTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_FLATNESS, "flatness tolerance", 0x23E5},
        {STANDARD_TYPE(StepDimTol_LineProfileTolerance), StepDimTol_GTTLineProfileTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_LINE, "line profile tolerance", 0x2312},
        {STANDARD_TYPE(StepDimTol_ParallelismTolerance), StepDimTol_GTTParallelismTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_PARALLELISM, "parallelism tolerance", 0x2225},
        {STANDARD_TYPE(StepDimTol_PerpendicularityTolerance),
         StepDimTol_GTTPerpendicularityTolerance, &Node::VELM_VIS_NODE_GEOMTOL_PERPENDICULARITY,
         "perpendicularity tolerance", 0x27C2},
        {STANDARD_TYPE(StepDimTol_PositionTolerance), StepDimTol_GTTPositionTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_POSITION, "position tolerance", 0x2316},
        {STANDARD_TYPE(StepDimTol_RoundnessTolerance), StepDimTol_GTTRoundnessTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_CIRCULARITY, "roundness tolerance", 0x25CB},
        {STANDARD_TYPE(StepDimTol_StraightnessTolerance), StepDimTol_GTTStraightnessTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_STRAIGHTNESS, "straightness tolerance", 0x23E4},
        {STANDARD_TYPE(StepDimTol_SurfaceProfileTolerance), StepDimTol_GTTSurfaceProfileTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE, "surface profile tolerance", 0x2313},
        {STANDARD_TYPE(StepDimTol_SymmetryTolerance), StepDimTol_GTTSymmetryTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_SYMMETRY, "symmetry tolerance", 0x232F},
        {STANDARD_TYPE(StepDimTol_TotalRunoutTolerance), StepDimTol_GTTTotalRunoutTolerance,
         &Node::VELM_VIS_NODE_GEOMTOL_RUNOUT_TOTAL, "total runout tolerance", 0x2330},
    };
    return kinds;
}

// The kind of a tolerance: its own type, or for Open CASCADE's complex types the type they
// carry.
const ToleranceKind* KindOfTolerance(const Handle(StepDimTol_GeometricTolerance) & tolerance) {
    // The code starts with some valid enumerator, which has no meaning until one of the branches
    // applies; hasCode says whether to trust it.
    bool hasCode = true;
    StepDimTol_GeometricToleranceType code = StepDimTol_GTTPositionTolerance;
    if (auto a = Handle(StepDimTol_GeoTolAndGeoTolWthDatRef)::DownCast(tolerance)) {
        code = a->GetToleranceType();
    } else if (auto b = Handle(StepDimTol_GeoTolAndGeoTolWthDatRefAndGeoTolWthMod)::DownCast(
                   tolerance)) {
        code = b->GetToleranceType();
    } else if (auto c = Handle(StepDimTol_GeoTolAndGeoTolWthMod)::DownCast(tolerance)) {
        code = c->GetToleranceType();
    } else if (tolerance->IsKind(
                   STANDARD_TYPE(StepDimTol_GeoTolAndGeoTolWthDatRefAndModGeoTolAndPosTol))) {
        // This class has the position tolerance built into it, so its code is set here and not
        // asked for.
        code = StepDimTol_GTTPositionTolerance;
    } else {
        hasCode = false;
    }
    // One loop serves both ways of matching. No match gives null, on which ReadTolerance warns and
    // leaves the tolerance out.
    for (const ToleranceKind& kind : ToleranceKinds()) {
        if (hasCode ? kind.code == code : tolerance->IsKind(kind.type)) {
            return &kind;
        }
    }
    return nullptr;
}

// Finds the part of a tolerance that lists its datums: the tolerance itself for the simple
// classes, a component for the complex ones. Null means that none was found, which is normal for a
// characteristic such as flatness, and DatumReferences accepts it.
Handle(StepDimTol_GeometricToleranceWithDatumReference)
    DatumReferenceOf(const Handle(StepDimTol_GeometricTolerance) & tolerance) {
    if (auto own = Handle(StepDimTol_GeometricToleranceWithDatumReference)::DownCast(tolerance)) {
        return own;
    }
    if (auto a = Handle(StepDimTol_GeoTolAndGeoTolWthDatRef)::DownCast(tolerance)) {
        return a->GetGeometricToleranceWithDatumReference();
    }
    if (auto b = Handle(StepDimTol_GeoTolAndGeoTolWthDatRefAndGeoTolWthMod)::DownCast(tolerance)) {
        return b->GetGeometricToleranceWithDatumReference();
    }
    if (auto c =
            Handle(StepDimTol_GeoTolAndGeoTolWthDatRefAndModGeoTolAndPosTol)::DownCast(tolerance)) {
        return c->GetGeometricToleranceWithDatumReference();
    }
    return nullptr;
}

// The counterpart of DatumReferenceOf for modifiers: either the tolerance itself or a component it
// holds. On null, ReadTolerance adds no modifiers from a list.
Handle(StepDimTol_GeometricToleranceWithModifiers)
    ModifiersOf(const Handle(StepDimTol_GeometricTolerance) & tolerance) {
    if (auto own = Handle(StepDimTol_GeometricToleranceWithModifiers)::DownCast(tolerance)) {
        return own;
    }
    if (auto b = Handle(StepDimTol_GeoTolAndGeoTolWthDatRefAndGeoTolWthMod)::DownCast(tolerance)) {
        return b->GetGeometricToleranceWithModifiers();
    }
    if (auto c = Handle(StepDimTol_GeoTolAndGeoTolWthMod)::DownCast(tolerance)) {
        return c->GetGeometricToleranceWithModifiers();
    }
    return nullptr;
}

// Empty for a null datum as well as for one without identification. ReadSemanticItems relies on
// that to leave out datums that have nothing to show.
std::string LabelOf(const Handle(StepDimTol_Datum) & datum) {
    return datum.IsNull() ? std::string() : TextOf(datum->Identification());
}

// A datum reference's text: the datum's label, or a common datum's labels joined by dashes.
std::string ReferenceText(StepDimTol_DatumOrCommonDatum base) {
    // The base is a choice of two: a single datum, or a list of elements with bases of their own.
    // The list is therefore resolved by calling this function again for each element, and the
    // labels A and B give "A-B". If it is neither, the text is empty.
    if (Handle(StepDimTol_Datum) datum = base.Datum()) {
        return LabelOf(datum);
    }
    std::string text;
    if (Handle(StepDimTol_HArray1OfDatumReferenceElement) list = base.CommonDatumList()) {
        for (int i = list->Lower(); i <= list->Upper(); ++i) {
            if (!list->Value(i).IsNull()) {
                text += (text.empty() ? "" : "-") + ReferenceText(list->Value(i)->Base());
            }
        }
    }
    return text;
}

// The datum references of a frame in their order.
std::vector<std::string>
DatumReferences(const Handle(StepDimTol_GeometricToleranceWithDatumReference) & withDatums) {
    std::vector<std::string> labels;
    if (withDatums.IsNull()) {
        return labels;
    }
    // The AP242 list is tried first. Each entry is either a datum system, whose compartments each
    // give one label, or a single datum reference.
    if (Handle(StepDimTol_HArray1OfDatumSystemOrReference) systems =
            withDatums->DatumSystemAP242()) {
        for (int i = systems->Lower(); i <= systems->Upper(); ++i) {
            const StepDimTol_DatumSystemOrReference& choice = systems->Value(i);
            if (Handle(StepDimTol_DatumSystem) system = choice.DatumSystem()) {
                for (int k = 1; k <= system->NbConstituents(); ++k) {
                    Handle(StepDimTol_DatumReferenceCompartment) compartment =
                        system->ConstituentsValue(k);
                    if (!compartment.IsNull()) {
                        labels.push_back(ReferenceText(compartment->Base()));
                    }
                }
            } else if (Handle(StepDimTol_DatumReference) reference = choice.DatumReference()) {
                labels.push_back(LabelOf(reference->ReferencedDatum()));
            }
        }
    }
    // The plain list of references is read only when the first one gave no label, so that a datum
    // present in both does not appear twice in the frame.
    if (labels.empty() && !withDatums->DatumSystem().IsNull()) {
        for (const Handle(StepDimTol_DatumReference) & reference : *withDatums->DatumSystem()) {
            if (!reference.IsNull()) {
                labels.push_back(LabelOf(reference->ReferencedDatum()));
            }
        }
    }
    return labels;
}

// Returns the modifier's word for the fields and writes the mark for the drawn frame into symbol,
// for example a circled M for the maximum material requirement.
const char* ModifierWord(StepDimTol_GeometricToleranceModifier modifier, std::string& symbol) {
    switch (modifier) {
    case StepDimTol_GTMMaximumMaterialRequirement:
        symbol = Utf8Of(0x24C2);
        return "maximum material requirement";
    case StepDimTol_GTMLeastMaterialRequirement:
        symbol = Utf8Of(0x24C1);
        return "least material requirement";
    case StepDimTol_GTMFreeState:
        symbol = Utf8Of(0x24BB);
        return "free state";
    case StepDimTol_GTMTangentPlane:
        symbol = Utf8Of(0x24C9);
        return "tangent plane";
    case StepDimTol_GTMStatisticalTolerance:
        symbol = "<ST>";
        return "statistical tolerance";
    case StepDimTol_GTMCommonZone:
        symbol = "CZ";
        return "common zone";
    default:
        // A modifier without an entry still shows up in the fields as "modifier", but the cleared
        // mark keeps it out of the drawn frame.
        symbol.clear();
        return "modifier";
    }
}

// Fills a tolerance item: its fields as data and its cells as the boxes of the frame. Both reasons
// for refusal are checked before the item is written to, and each adds its own warning. zoneForms
// has to be complete by then, since a zone points at its tolerance and not the other way round.
bool ReadTolerance(const Handle(StepData_StepModel) & model,
                   const Handle(StepDimTol_GeometricTolerance) & tolerance,
                   const std::map<const Standard_Transient*, std::string>& zoneForms,
                   SemanticItem& item, std::vector<std::string>& warnings) {
    const std::string where = "geometric tolerance " + Where(model, tolerance);
    const ToleranceKind* kind = KindOfTolerance(tolerance);
    Measure magnitude;
    if (!kind) {
        warnings.push_back(where + " is of no known characteristic: left out");
        return false;
    }
    if (tolerance->Magnitude().IsNull() || !MeasureOf(tolerance->Magnitude(), magnitude)) {
        warnings.push_back(where + " has no magnitude: left out");
        return false;
    }
    item.branch = SemanticItem::Branch::kTolerance;
    item.kind = kind->kind;
    item.name = TextOf(tolerance->Name());
    item.content.kind = kind->words;
    // Unlike a dimension, a tolerance without a target is kept; it merely has no aspect to be
    // linked through.
    if (Handle(Standard_Transient) target = tolerance->TolerancedShapeAspect().Value()) {
        item.aspects.push_back(model->IdentLabel(target));
    }
    auto& fields = item.content.fields;
    const std::string symbol = Utf8Of(kind->symbol);
    fields.emplace_back("symbol", symbol);
    std::string value = FormatNumber(magnitude.value, magnitude.decimals);
    // The zone's form decides the sign before the value: 0.1 gets a diameter sign in a cylindrical
    // or circular zone, "S" and the diameter sign in a spherical one, and nothing in any other.
    // The form's name is searched as a substring in lower case.
    auto form = zoneForms.find(tolerance.get());
    if (form != zoneForms.end()) {
        fields.emplace_back("zone", form->second);
        if (Lower(form->second).find("cylindrical") != std::string::npos ||
            Lower(form->second).find("circular") != std::string::npos) {
            value = Utf8Of(0x2300) + value;
        } else if (Lower(form->second).find("spherical") != std::string::npos) {
            value = "S" + Utf8Of(0x2300) + value;
        }
    }
    // Formatted anew from the magnitude, because value may already have a sign in front of it and
    // the field is to hold the bare number.
    fields.emplace_back("tolerance", FormatNumber(magnitude.value, magnitude.decimals));
    std::string modifiers;
    // The marks are joined in the order of the list, so 0.1 with the maximum material requirement
    // and a common zone reads 0.1, circled M, CZ in one box.
    if (Handle(StepDimTol_GeometricToleranceWithModifiers) with = ModifiersOf(tolerance)) {
        for (int i = 1; i <= with->NbModifiers(); ++i) {
            std::string mark;
            fields.emplace_back("modifier", ModifierWord(with->ModifierValue(i), mark));
            modifiers += mark;
        }
    }
    // This class holds a single condition in place of a list. It is given the same words and marks
    // as ModifierWord uses, so that both ways of writing it look alike. Any other condition adds
    // nothing.
    if (Handle(StepDimTol_ModifiedGeometricTolerance) modified =
            Handle(StepDimTol_ModifiedGeometricTolerance)::DownCast(tolerance)) {
        if (modified->Modifier() == StepDimTol_MaximumMaterialCondition) {
            fields.emplace_back("modifier", "maximum material requirement");
            modifiers += Utf8Of(0x24C2);
        } else if (modified->Modifier() == StepDimTol_LeastMaterialCondition) {
            fields.emplace_back("modifier", "least material requirement");
            modifiers += Utf8Of(0x24C1);
        }
    }
    // The boxes from left to right: symbol, value with its marks, then one per datum reference. A
    // position tolerance of 0.1 to A and B has four cells.
    item.cells = {symbol, value + modifiers};
    for (const std::string& label : DatumReferences(DatumReferenceOf(tolerance))) {
        fields.emplace_back("datum", label);
        item.cells.push_back(label);
    }
    return true;
}

// The annotation occurrences an association's identified item stands for: the item itself,
// or the contents of a callout.
// The kind a callout of curves says a dimension is (AP214 draws dimensions so).
const VELMString* CalloutKind(const Handle(Standard_Transient) & callout, const char*& words) {
    // Each entry ties a part type to a node kind and its words. The words are set only together
    // with a kind, so the caller may use them only when the result is not null.
    static const struct {
        const char* type;
        const VELMString* kind;
        const char* words;
    } kinds[] = {
        {"LINEAR_DIMENSION", &Node::VELM_VIS_NODE_DIMENSION_LINEAR, "linear dimension"},
        {"ANGULAR_DIMENSION", &Node::VELM_VIS_NODE_DIMENSION_ANGLE, "angular dimension"},
        {"DIAMETER_DIMENSION", &Node::VELM_VIS_NODE_DIMENSION_DIAMETER, "diameter dimension"},
        {"RADIUS_DIMENSION", &Node::VELM_VIS_NODE_DIMENSION_RADIUS, "radius dimension"},
        {"CURVE_DIMENSION", &Node::VELM_VIS_NODE_DIMENSION_LENGTH, "curve length dimension"},
    };
    for (const auto& kind : kinds) {
        if (!PartOf(callout, kind.type).IsNull()) {
            words = kind.words;
            return kind.kind;
        }
    }
    return nullptr;
}

// Copies a direction as it is, without normalizing it. Anything but three components is refused
// with out untouched.
bool Direction(const Handle(StepGeom_Direction) & direction, double out[3]) {
    if (direction.IsNull() || direction->NbDirectionRatios() != 3) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        out[k] = direction->DirectionRatiosValue(k + 1);
    }
    return true;
}

// A placeholder's geometric set: the text's placement and its box, whose height is the text's.
void ReadPlaceholder(const Handle(Undefined) & placeholder, SemanticItem& item) {
    const Handle(Interface_UndefinedContent)& content = placeholder->UndefinedContent();
    // Parameter 3 is the geometric set. Without it the item keeps the placement and text height it
    // had before.
    if (content->NbParams() < 3 || !content->IsParamEntity(3)) {
        return;
    }
    Handle(StepShape_GeometricSet) set =
        Handle(StepShape_GeometricSet)::DownCast(content->ParamEntity(3));
    if (set.IsNull()) {
        return;
    }
    // Placement and box are handled separately, so they may come in either order and either may be
    // missing.
    for (int i = 1; i <= set->NbElements(); ++i) {
        const Handle(Standard_Transient) element = set->ElementsValue(i).Value();
        if (Handle(StepGeom_Axis2Placement3d) axes =
                Handle(StepGeom_Axis2Placement3d)::DownCast(element)) {
            // A placement without a point in space is skipped, but the loop goes on, as the box
            // may still follow.
            if (axes->Location().IsNull() || axes->Location()->NbCoordinates() != 3) {
                continue;
            }
            for (int k = 0; k < 3; ++k) {
                item.origin[k] = axes->Location()->CoordinatesValue(k + 1);
            }
            // True only when both the normal and the reading direction were given. The origin is
            // written either way, so it counts as a placement only together with this flag.
            item.placed = Direction(axes->Axis(), item.normal) &&
                          Direction(axes->RefDirection(), item.direction);
        } else if (Handle(StepVisual_PlanarBox) box =
                       Handle(StepVisual_PlanarBox)::DownCast(element)) {
            // A height that is zero, negative or not finite is ignored and textHeight keeps its
            // value. The width of the box is not used.
            if (box->SizeInY() > 0 && std::isfinite(box->SizeInY())) {
                item.textHeight = box->SizeInY();
            }
        }
    }
}

} // namespace

// Between 0 and 12 decimals the number is written with exactly that many: 25.4 with 2 gives
// "25.40". Every other count, such as -1 for no request, gives up to fifteen significant digits
// without trailing zeros, so 25.4 stays "25.4".
std::string FormatNumber(double value, int decimals) {
    char text[48];
    // Negative zero compares equal to zero, so this assignment is what removes its sign.
    if (value == 0.0) {
        value = 0.0; // no "-0"
    }
    if (decimals >= 0 && decimals <= 12) {
        std::snprintf(text, sizeof text, "%.*f", decimals, value);
    } else {
        // Fifteen digits hide the noise of binary arithmetic: 0.1 + 0.2 is written as "0.3", which
        // matters for the limits that FillDimension adds up.
        std::snprintf(text, sizeof text, "%.15g", value);
    }
    return text;
}

// Works in three steps: one pass over the model collects what points at an item, a second finds
// the features of the datums, and a last loop builds the items. An item that cannot be read costs
// a warning and is skipped; the others are still returned.
std::vector<SemanticItem> ReadSemanticItems(const Handle(StepData_StepModel) & model,
                                            std::vector<std::string>& warnings) {
    // First the values that point at their dimension or tolerance, then the items in order.
    std::map<const Standard_Transient*, Handle(StepShape_ShapeDimensionRepresentation)> values;
    // The maps are keyed by the address of an entity. That holds because the model keeps its
    // entities alive during the whole call.
    std::map<const Standard_Transient*, Handle(StepShape_PlusMinusTolerance)> deviations;
    std::map<const Standard_Transient*, std::string> zoneForms;
    // For each defined item, the occurrences that OccurrencesOf finds in its drawings; calloutsOf
    // below keeps the labels of the identified items themselves.
    std::map<const Standard_Transient*, std::vector<int>> drawnBy;
    std::map<const Standard_Transient*, std::vector<int>> calloutsOf;
    std::map<const Standard_Transient*, Handle(Undefined)> placeholders;
    // Keyed by the dimension's representation, not by the dimension, because that is what the
    // text's mapping refers to.
    std::map<const Standard_Transient*, std::vector<Handle(Standard_Transient)>> textCallouts;
    std::map<const Standard_Transient*, std::vector<Handle(Standard_Transient)>> relatedCallouts;
    // The entities that become items, in the order the model lists them. A dimension takes the
    // place of the representation that gives its value, a tolerance or datum its own.
    std::vector<Handle(Standard_Transient)> order;
    const int count = model->NbEntities();
    // The kinds the branches below read.
    KindFilter read(
        {STANDARD_TYPE(StepShape_DimensionalCharacteristicRepresentation),
         STANDARD_TYPE(StepShape_PlusMinusTolerance), STANDARD_TYPE(StepDimTol_ToleranceZone),
         STANDARD_TYPE(StepAP242_DraughtingModelItemAssociation), STANDARD_TYPE(Undefined),
         STANDARD_TYPE(StepDimTol_GeometricTolerance), STANDARD_TYPE(StepDimTol_Datum)});
    // Open CASCADE numbers the entities of a model from 1 to count, both ends included.
    for (int number = 1; number <= count; ++number) {
        const Handle(Standard_Transient)& entity = model->Value(number);
        // The filter has to name every kind that a branch below reads. A new branch whose kind is
        // not added to the list above would never see its entities.
        if (!read.Passes(entity)) {
            continue;
        }
        if (auto dcr =
                Handle(StepShape_DimensionalCharacteristicRepresentation)::DownCast(entity)) {
            const Handle(Standard_Transient) dimension = dcr->Dimension().Value();
            if (dimension.IsNull() || dcr->Representation().IsNull()) {
                warnings.push_back("dimensional characteristic representation " +
                                   Where(model, entity) +
                                   " names no dimension or no representation: left out");
                continue;
            }
            // The dimension enters order only together with a representation that is not null. The
            // last loop relies on this when it uses values without a test.
            values[dimension.get()] = dcr->Representation();
            order.push_back(dimension);
        } else if (auto pmt = Handle(StepShape_PlusMinusTolerance)::DownCast(entity)) {
            const Handle(Standard_Transient) dimension = pmt->TolerancedDimension().Value();
            if (dimension.IsNull() || pmt->Range().Value().IsNull()) {
                warnings.push_back("plus minus tolerance " + Where(model, entity) +
                                   " names no dimension or no range: left out");
                continue;
            }
            // A dimension has one deviation entry, so a later tolerance for the same dimension
            // replaces an earlier one. The range was tested above, which lets the last loop read
            // it directly.
            deviations[dimension.get()] = pmt;
        } else if (auto zone = Handle(StepDimTol_ToleranceZone)::DownCast(entity)) {
            const std::string form = zone->Form().IsNull() ? "" : TextOf(zone->Form()->Name());
            // One zone can define several tolerances, and each of them gets the zone's form.
            for (int i = 1; i <= zone->NbDefiningTolerances(); ++i) {
                const Handle(Standard_Transient) target = zone->DefiningToleranceValue(i).Value();
                if (!target.IsNull()) {
                    zoneForms[target.get()] = form;
                }
            }
        } else if (auto association =
                       Handle(StepAP242_DraughtingModelItemAssociation)::DownCast(entity)) {
            const Handle(Standard_Transient) definition = association->Definition().Value();
            if (definition.IsNull() || association->IdentifiedItem().IsNull()) {
                warnings.push_back("draughting model item association " + Where(model, entity) +
                                   " names no item or no drawing of it: left out");
                continue;
            }
            for (const Handle(StepRepr_RepresentationItem) & identified :
                 *association->IdentifiedItem()) {
                if (!identified.IsNull()) {
                    // Adds to the list already there, because several associations can draw the
                    // same item.
                    OccurrencesOf(model, identified, drawnBy[definition.get()]);
                    calloutsOf[definition.get()].push_back(model->IdentLabel(identified));
                }
            }
        } else if (auto undefined = Handle(Undefined)::DownCast(entity)) {
            const std::string type = undefined->StepType();
            const Handle(Interface_UndefinedContent)& content = undefined->UndefinedContent();
            // A dimension's text (a text literal and a mapped item) maps the dimension's
            // representation onto the callout of the text: (..., mapping source, target).
            if (!PartOf(entity, "DIMENSION_TEXT_ASSOCIATIVITY").IsNull()) {
                const Handle(Undefined) item = PartOf(entity, "MAPPED_ITEM");
                // In a complex instance the MAPPED_ITEM part has the source and the target as its
                // parameters 1 and 2. Without such a part they follow six others in a single
                // record, as 7 and 8.
                const int first = item.IsNull() ? 7 : 1;
                const UndefinedContent mapped = item.IsNull() ? content : item->UndefinedContent();
                auto map = Handle(StepRepr_RepresentationMap)::DownCast(EntityParam(mapped, first));
                const Handle(Standard_Transient) target = EntityParam(mapped, first + 1);
                if (map.IsNull() || map->MappedRepresentation().IsNull() || target.IsNull()) {
                    warnings.push_back("dimension text " + Where(model, entity) +
                                       " maps no representation onto a callout: left out");
                } else {
                    textCallouts[map->MappedRepresentation().get()].push_back(target);
                }
            }
            // The callout of a dimension's text and the callout of its curves.
            if (Handle(Undefined) part = PartOf(entity, "DIMENSION_CALLOUT_RELATIONSHIP")) {
                const UndefinedContent& relation = part->UndefinedContent();
                const Handle(Standard_Transient) a = EntityParam(relation, 3);
                const Handle(Standard_Transient) b = EntityParam(relation, 4);
                if (!a.IsNull() && !b.IsNull()) {
                    // Entered in both directions, so that it does not matter which of the two
                    // parameters is the text's callout and which the one of the curves.
                    relatedCallouts[a.get()].push_back(b);
                    relatedCallouts[b.get()].push_back(a);
                }
            }
            // (name, description, definition, used representation, identified item,
            // placeholder): a semantic item placed without being drawn.
            if (type == "DRAUGHTING_MODEL_ITEM_ASSOCIATION_WITH_PLACEHOLDER" &&
                content->NbParams() >= 6 && content->IsParamEntity(3) &&
                content->IsParamEntity(6)) {
                // The cast gives null when parameter 6 is of another type, so both users of this
                // map test the handle before they read the placeholder.
                placeholders[content->ParamEntity(3).get()] =
                    Handle(Undefined)::DownCast(content->ParamEntity(6));
                // The identified item is optional here: the placeholder counts even without one.
                if (content->IsParamEntity(5)) {
                    calloutsOf[content->ParamEntity(3).get()].push_back(
                        model->IdentLabel(content->ParamEntity(5)));
                }
            }
        } else if (entity->IsKind(STANDARD_TYPE(StepDimTol_GeometricTolerance)) ||
                   (entity->IsKind(STANDARD_TYPE(StepDimTol_Datum)) &&
                    !entity->IsKind(STANDARD_TYPE(StepDimTol_DatumTarget)))) {
            order.push_back(entity);
        }
    }
    // A datum's presentation names the datum feature; the feature names the datum through a
    // shape aspect relationship (feature relating, datum related). Only the items below read
    // them.
    std::map<const Standard_Transient*, std::vector<const Standard_Transient*>> featuresOf;
    for (int number = 1; !order.empty() && number <= count; ++number) {
        if (auto relation =
                Handle(StepRepr_ShapeAspectRelationship)::DownCast(model->Value(number))) {
            if (!relation->RelatedShapeAspect().IsNull() &&
                relation->RelatedShapeAspect()->IsKind(STANDARD_TYPE(StepDimTol_Datum)) &&
                !relation->RelatingShapeAspect().IsNull()) {
                // A datum can have more than one feature, and all of them are kept.
                featuresOf[relation->RelatedShapeAspect().get()].push_back(
                    relation->RelatingShapeAspect().get());
            }
        }
    }

    std::vector<SemanticItem> items;
    for (const Handle(Standard_Transient) & entity : order) {
        // A fresh item for each entity, so that one left half filled by a failed reader is simply
        // dropped by the continue.
        SemanticItem item;
        item.fileId = model->IdentLabel(entity);
        if (auto tolerance = Handle(StepDimTol_GeometricTolerance)::DownCast(entity)) {
            if (!ReadTolerance(model, tolerance, zoneForms, item, warnings)) {
                continue;
            }
        } else if (auto datum = Handle(StepDimTol_Datum)::DownCast(entity)) {
            item.branch = SemanticItem::Branch::kDatum;
            item.kind = &Node::VELM_VIS_NODE_DATUM_SIMPLE;
            item.name = TextOf(datum->Name());
            item.content.kind = "datum";
            const std::string label = LabelOf(datum);
            if (label.empty()) {
                warnings.push_back("datum " + Where(model, entity) + " has no label: left out");
                continue;
            }
            item.content.fields.emplace_back("label", label);
            item.cells = {label};
            // The features give the datum its aspects and often its drawings and placeholder too.
            // A datum without any feature is still kept, only without aspects from here.
            for (const Standard_Transient* feature : featuresOf[entity.get()]) {
                const int featureId = model->IdentLabel(feature);
                item.aspects.push_back(featureId);
                auto drawn = drawnBy.find(feature);
                if (drawn != drawnBy.end()) {
                    item.drawnBy.insert(item.drawnBy.end(), drawn->second.begin(),
                                        drawn->second.end());
                }
                auto placeholder = placeholders.find(feature);
                if (placeholder != placeholders.end() && !placeholder->second.IsNull()) {
                    ReadPlaceholder(placeholder->second, item);
                }
            }
        } else {
            // What is neither tolerance nor datum came into order through a dimensional
            // characteristic representation, so it is read as a dimension.
            if (!ReadDimensionEntity(model, entity, item)) {
                warnings.push_back("dimension " + Where(model, entity) +
                                   " is no dimensional size or location with its shape aspects: "
                                   "left out");
                continue;
            }
            DimensionValues read;
            const Handle(StepShape_ShapeDimensionRepresentation)& representation =
                values[entity.get()];
            for (int i = 1; i <= representation->NbItems(); ++i) {
                if (!representation->ItemsValue(i).IsNull()) {
                    ReadRepresentationItem(representation->ItemsValue(i), read);
                }
            }
            // A nominal value or both limits are required; a single limit is not enough.
            // FillDimension makes its text from the same two cases, so an item that passes has a
            // text to show.
            if (!read.hasNominal && !(read.hasLower && read.hasUpper)) {
                warnings.push_back("dimension " + Where(model, entity) + " (representation " +
                                   Where(model, representation) + ") holds no value: left out");
                continue;
            }
            Handle(StepShape_ToleranceValue) deviation;
            Handle(StepShape_LimitsAndFits) fit;
            auto found = deviations.find(entity.get());
            if (found != deviations.end()) {
                // The range is a choice between a tolerance value and a fit, so at most one of the
                // two handles is set.
                deviation = found->second->Range().ToleranceValue();
                fit = found->second->Range().LimitsAndFits();
                // These two only serve the test. FillDimension reads the bounds again for their
                // values.
                Measure a, b;
                if (!deviation.IsNull() && (!MeasureOf(deviation->LowerBound(), a) ||
                                            !MeasureOf(deviation->UpperBound(), b))) {
                    warnings.push_back(
                        "tolerance value " + Where(model, deviation) +
                        " has a bound that is no measure: its deviation is left out");
                    // Only the deviation goes; the dimension itself stays with its value.
                    deviation.Nullify();
                }
            }
            // Drawn in the AP214 way: the callouts of its text and of its curves.
            for (const Handle(Standard_Transient) & callout : textCallouts[representation.get()]) {
                std::vector<Handle(Standard_Transient)> callouts{callout};
                for (const Handle(Standard_Transient) & related : relatedCallouts[callout.get()]) {
                    callouts.push_back(related);
                }
                for (const Handle(Standard_Transient) & drawing : callouts) {
                    OccurrencesOf(model, drawing, item.drawnBy);
                    const char* words = nullptr;
                    // The kind found from the entity's name is never overruled. The first callout
                    // that states a kind settles an unknown one, after which this test fails for
                    // the rest.
                    if (item.kind == &Node::VELM_VIS_NODE_DIMENSION_UNKNOWN) {
                        if (const VELMString* kind = CalloutKind(drawing, words)) {
                            item.kind = kind;
                            item.content.kind = words;
                        }
                    }
                }
            }
            // Has to come after the callouts were looked at, because the degree sign depends on
            // the final kind.
            FillDimension(read, deviation, fit, item);
        }
        // Drawings that name the entity itself are added to those found through a datum's features
        // or a dimension's text.
        auto drawn = drawnBy.find(entity.get());
        if (drawn != drawnBy.end()) {
            item.drawnBy.insert(item.drawnBy.end(), drawn->second.begin(), drawn->second.end());
        }
        item.callouts = calloutsOf[entity.get()];
        // The same occurrence can be reached along several of these ways. std::unique removes only
        // neighbours, hence the sort before it: 12, 7, 12 becomes 7, 12.
        std::sort(item.drawnBy.begin(), item.drawnBy.end());
        item.drawnBy.erase(std::unique(item.drawnBy.begin(), item.drawnBy.end()),
                           item.drawnBy.end());
        // Read last, so that a placeholder of the item itself overrides the placement taken from a
        // datum's feature.
        auto placeholder = placeholders.find(entity.get());
        if (placeholder != placeholders.end() && !placeholder->second.IsNull()) {
            ReadPlaceholder(placeholder->second, item);
        }
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace step
} // namespace velmscene

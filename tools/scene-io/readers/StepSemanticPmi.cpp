#include "readers/StepSemanticPmi.h"

#include <cmath>
#include <cstdio>
#include <new>

#include <TColStd_HArray1OfReal.hxx>
#include <TCollection_AsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <XCAFDimTolObjects_DatumObject.hxx>
#include <XCAFDimTolObjects_DimensionObject.hxx>
#include <XCAFDimTolObjects_GeomToleranceObject.hxx>
#include <XCAFDoc_Datum.hxx>
#include <XCAFDoc_DimTolTool.hxx>
#include <XCAFDoc_Dimension.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_GeomTolerance.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include "readers/StepBuild.h"

namespace velmscene {
namespace step {
namespace {

using Node = VELMVisualizationSceneGraphNode;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value == 0.0 ? 0.0 : value);
    return text;
}

std::string Utf8Of(char32_t code) {
    std::string out;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// Where a text stands: its anchor and the plane it is written in.
struct Placement {
    gp_Pnt anchor;
    gp_Dir direction{1, 0, 0};
    gp_Dir normal{0, 0, 1};
};

template <class Object> Placement PlacementOf(const Object& object, bool hasTextPoint) {
    Placement placement;
    if (object.HasPlane()) {
        const gp_Ax2& plane = object.GetPlane();
        placement.anchor = plane.Location();
        placement.direction = plane.XDirection();
        placement.normal = plane.Direction();
    }
    if (hasTextPoint) {
        placement.anchor = object.GetPointTextAttach();
    }
    return placement;
}

VELMDefaultVisualizationTextHandle NewText(const std::string& utf8, const gp_Pnt& anchor,
                                           const Placement& placement) {
    VELMDefaultVisualizationTextPropertiesHandle properties(
        new (std::nothrow) VELMDefaultVisualizationTextProperties);
    VELMDefaultVisualizationTextHandle text(new (std::nothrow) VELMDefaultVisualizationText);
    if (!properties || !text) {
        return VELMDefaultVisualizationTextHandle();
    }
    float point[3] = {static_cast<float>(anchor.X()), static_cast<float>(anchor.Y()),
                      static_cast<float>(anchor.Z())};
    float direction[3] = {static_cast<float>(placement.direction.X()),
                          static_cast<float>(placement.direction.Y()),
                          static_cast<float>(placement.direction.Z())};
    float normal[3] = {static_cast<float>(placement.normal.X()),
                       static_cast<float>(placement.normal.Y()),
                       static_cast<float>(placement.normal.Z())};
    if (properties->SetTextProperties(point, direction, normal).IsFailure() ||
        text->SetText(VELMString(utf8.c_str()), properties, nullptr, nullptr).IsFailure()) {
        return VELMDefaultVisualizationTextHandle();
    }
    return text;
}

const VELMString& DimensionKind(XCAFDimTolObjects_DimensionType type) {
    switch (type) {
    case XCAFDimTolObjects_DimensionType_Location_CurvedDistance:
        return Node::VELM_VIS_NODE_DIMENSION_DISTANCE;
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance:
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromCenterToOuter:
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromCenterToInner:
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromOuterToCenter:
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromOuterToOuter:
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromOuterToInner:
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromInnerToCenter:
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromInnerToOuter:
    case XCAFDimTolObjects_DimensionType_Location_LinearDistance_FromInnerToInner:
    case XCAFDimTolObjects_DimensionType_Size_Thickness:
        return Node::VELM_VIS_NODE_DIMENSION_LINEAR;
    case XCAFDimTolObjects_DimensionType_Location_Angular:
    case XCAFDimTolObjects_DimensionType_Size_Angular:
        return Node::VELM_VIS_NODE_DIMENSION_ANGLE;
    case XCAFDimTolObjects_DimensionType_Location_Oriented:
        return Node::VELM_VIS_NODE_DIMENSION_ORIENTED_LINEAR;
    case XCAFDimTolObjects_DimensionType_Location_WithPath:
    case XCAFDimTolObjects_DimensionType_Size_CurveLength:
    case XCAFDimTolObjects_DimensionType_Size_WithPath:
        return Node::VELM_VIS_NODE_DIMENSION_LENGTH;
    case XCAFDimTolObjects_DimensionType_Size_Diameter:
    case XCAFDimTolObjects_DimensionType_Size_SphericalDiameter:
    case XCAFDimTolObjects_DimensionType_Size_ToroidalMinorDiameter:
    case XCAFDimTolObjects_DimensionType_Size_ToroidalMajorDiameter:
    case XCAFDimTolObjects_DimensionType_Size_ToroidalHighMajorDiameter:
    case XCAFDimTolObjects_DimensionType_Size_ToroidalLowMajorDiameter:
        return Node::VELM_VIS_NODE_DIMENSION_DIAMETER;
    case XCAFDimTolObjects_DimensionType_Size_Radius:
    case XCAFDimTolObjects_DimensionType_Size_SphericalRadius:
    case XCAFDimTolObjects_DimensionType_Size_ToroidalMinorRadius:
    case XCAFDimTolObjects_DimensionType_Size_ToroidalMajorRadius:
    case XCAFDimTolObjects_DimensionType_Size_ToroidalHighMajorRadius:
    case XCAFDimTolObjects_DimensionType_Size_ToroidalLowMajorRadius:
        return Node::VELM_VIS_NODE_DIMENSION_RADIUS;
    default:
        return Node::VELM_VIS_NODE_DIMENSION_UNKNOWN;
    }
}

// The value and its tolerance as written on a drawing: a prefix for diameters and radii, the
// tolerance as a range or as plus and minus deviations.
std::string DimensionText(const XCAFDimTolObjects_DimensionObject& dimension) {
    const VELMString& kind = DimensionKind(dimension.GetType());
    std::string prefix;
    if (kind.equals(Node::VELM_VIS_NODE_DIMENSION_DIAMETER)) {
        prefix = Utf8Of(0x2300);
    } else if (kind.equals(Node::VELM_VIS_NODE_DIMENSION_RADIUS)) {
        prefix = "R";
    }
    const std::string unit = kind.equals(Node::VELM_VIS_NODE_DIMENSION_ANGLE) ? Utf8Of(0xB0) : "";
    // The nominal value when the file gives one (none is not 0); a range only when its bounds
    // are in order.
    const Handle(TColStd_HArray1OfReal) values = dimension.GetValues();
    std::string text = values.IsNull() || values->IsEmpty()
                           ? prefix
                           : prefix + Number(dimension.GetValue()) + unit;
    if (dimension.IsDimWithRange() && dimension.GetLowerBound() < dimension.GetUpperBound()) {
        text += " [" + Number(dimension.GetLowerBound()) + unit + "-" +
                Number(dimension.GetUpperBound()) + unit + "]";
    } else if (dimension.IsDimWithPlusMinusTolerance()) {
        const double upper = std::fabs(dimension.GetUpperTolValue());
        const double lower = std::fabs(dimension.GetLowerTolValue());
        text += upper == lower ? " " + Utf8Of(0xB1) + Number(upper)
                               : " +" + Number(upper) + "/-" + Number(lower);
    }
    return text.size() > 0 && text[0] == ' ' ? text.substr(1) : text;
}

struct ToleranceKind {
    XCAFDimTolObjects_GeomToleranceType type;
    const VELMString* kind;
    char32_t symbol;
};

const ToleranceKind* ToleranceKindOf(XCAFDimTolObjects_GeomToleranceType type) {
    static const ToleranceKind kinds[] = {
        {XCAFDimTolObjects_GeomToleranceType_Angularity, &Node::VELM_VIS_NODE_GEOMTOL_ANGULARITY,
         0x2220},
        {XCAFDimTolObjects_GeomToleranceType_CircularRunout,
         &Node::VELM_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR, 0x2197},
        {XCAFDimTolObjects_GeomToleranceType_CircularityOrRoundness,
         &Node::VELM_VIS_NODE_GEOMTOL_CIRCULARITY, 0x25CB},
        {XCAFDimTolObjects_GeomToleranceType_Coaxiality, &Node::VELM_VIS_NODE_GEOMTOL_CONCENTRICITY,
         0x25CE},
        {XCAFDimTolObjects_GeomToleranceType_Concentricity,
         &Node::VELM_VIS_NODE_GEOMTOL_CONCENTRICITY, 0x25CE},
        {XCAFDimTolObjects_GeomToleranceType_Cylindricity,
         &Node::VELM_VIS_NODE_GEOMTOL_CYLINDRICITY, 0x232D},
        {XCAFDimTolObjects_GeomToleranceType_Flatness, &Node::VELM_VIS_NODE_GEOMTOL_FLATNESS,
         0x23E5},
        {XCAFDimTolObjects_GeomToleranceType_Parallelism, &Node::VELM_VIS_NODE_GEOMTOL_PARALLELISM,
         0x2225},
        {XCAFDimTolObjects_GeomToleranceType_Perpendicularity,
         &Node::VELM_VIS_NODE_GEOMTOL_PERPENDICULARITY, 0x27C2},
        {XCAFDimTolObjects_GeomToleranceType_Position, &Node::VELM_VIS_NODE_GEOMTOL_POSITION,
         0x2316},
        {XCAFDimTolObjects_GeomToleranceType_ProfileOfLine,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_LINE, 0x2312},
        {XCAFDimTolObjects_GeomToleranceType_ProfileOfSurface,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE, 0x2313},
        {XCAFDimTolObjects_GeomToleranceType_Straightness,
         &Node::VELM_VIS_NODE_GEOMTOL_STRAIGHTNESS, 0x23E4},
        {XCAFDimTolObjects_GeomToleranceType_Symmetry, &Node::VELM_VIS_NODE_GEOMTOL_SYMMETRY,
         0x232F},
        {XCAFDimTolObjects_GeomToleranceType_TotalRunout, &Node::VELM_VIS_NODE_GEOMTOL_RUNOUT_TOTAL,
         0x2330},
    };
    for (const ToleranceKind& kind : kinds) {
        if (kind.type == type) {
            return &kind;
        }
    }
    return nullptr;
}

const std::string kCellSeparator = Utf8Of(0x25C6);

VELMDefaultVisualizationPMIBodyHandle NewBody(const TDF_Label& label, const VELMString& kind) {
    VELMDefaultVisualizationPMIBodyHandle body(new (std::nothrow) VELMDefaultVisualizationPMIBody);
    if (!body) {
        return body;
    }
    Handle(TDataStd_Name) name;
    VELMString display = kind;
    if (label.FindAttribute(TDataStd_Name::GetID(), name)) {
        display = VELMString(TCollection_AsciiString(name->Get()).ToCString());
    }
    if (body->SetDisplayName(display).IsFailure() ||
        body->SetPID(VELMString(PmiPID(label).c_str())).IsFailure()) {
        return VELMDefaultVisualizationPMIBodyHandle();
    }
    return body;
}

bool AddLinks(const Handle(XCAFDoc_DimTolTool) & tool, const TDF_Label& label,
              const FacePIDs& facePIDs, VELMDefaultVisualizationPMIBody& body) {
    TDF_LabelSequence first, second;
    tool->GetRefShapeLabel(label, first, second);
    first.Append(second);
    for (const TDF_Label& shape : first) {
        for (const std::string& pid : facePIDs(shape)) {
            if (body.AddLinkPID(VELMPersistentID(VELMString(pid.c_str()))).IsFailure()) {
                return false;
            }
        }
    }
    return true;
}

// A feature control frame: a row of cells, one per part of the text, each cell's borders a
// polyline across the text direction (so the layout finds one more border than cells), with
// the top and bottom edges along it. The anchor sits a margin inside the first cell.
bool AddFrame(const std::vector<std::string>& cells, const Placement& placement, double height,
              VELMDefaultVisualizationPMIBody& body, long long& polylines) {
    const gp_Dir up = placement.normal.Crossed(placement.direction);
    const double margin = 0.25 * height;
    const gp_Pnt origin =
        placement.anchor.Translated(gp_Vec(placement.direction) * -margin + gp_Vec(up) * -margin);
    std::vector<double> borders{0.0};
    for (const std::string& cell : cells) {
        borders.push_back(borders.back() + height * (0.8 + 0.6 * static_cast<double>(cell.size())));
    }
    auto at = [&](double along, double across) {
        const gp_Pnt p =
            origin.Translated(gp_Vec(placement.direction) * along + gp_Vec(up) * across);
        return std::vector<float>{static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                  static_cast<float>(p.Z())};
    };
    auto add = [&](std::vector<float> from, const std::vector<float>& to) {
        from.insert(from.end(), to.begin(), to.end());
        VELMDefaultVisualizationPolylineHandle line = NewPolyline(from, nullptr, VELMString());
        if (!line || body.AddWire(line).IsFailure()) {
            return false;
        }
        ++polylines;
        return true;
    };
    for (double border : borders) {
        if (!add(at(border, 0), at(border, height))) {
            return false;
        }
    }
    return add(at(0, 0), at(borders.back(), 0)) && add(at(0, height), at(borders.back(), height));
}

std::string Joined(const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        text += (i > 0 ? kCellSeparator : "") + cells[i];
    }
    return text;
}

// One item: a body named after its label holding one text (and, for a feature control frame,
// the frame of the text's cells), linked to its faces, on a node of its kind in its branch.
bool AddItem(const Handle(XCAFDoc_DimTolTool) & tool, const TDF_Label& label,
             const FacePIDs& facePIDs, const VELMString& branch, const VELMString& kind,
             const std::vector<std::string>& cells, const Placement& placement, bool framed,
             PmiBranches& branches, long long& polylines) {
    VELMDefaultVisualizationPMIBodyHandle body = NewBody(label, kind);
    VELMDefaultVisualizationTextHandle text = NewText(Joined(cells), placement.anchor, placement);
    // The file gives no text height, so a frame's cells are 5 units of the file high.
    return body && text && body->AddText(text).IsSuccess() &&
           (!framed || AddFrame(cells, placement, 5.0, *body, polylines)) &&
           AddLinks(tool, label, facePIDs, *body) && branches.Add(branch, kind, body);
}

} // namespace

bool BuildSemanticPmi(const Handle(TDocStd_Document) & document, const FacePIDs& facePIDs,
                      PmiBranches& branches, PmiCounts& counts, std::string& error) {
    Handle(XCAFDoc_DimTolTool) tool = XCAFDoc_DocumentTool::DimTolTool(document->Main());
    error = "out of memory for the PMI";
    TDF_LabelSequence labels;
    tool->GetDimensionLabels(labels);
    for (const TDF_Label& label : labels) {
        Handle(XCAFDoc_Dimension) attribute;
        if (!label.FindAttribute(XCAFDoc_Dimension::GetID(), attribute)) {
            continue;
        }
        Handle(XCAFDimTolObjects_DimensionObject) dimension = attribute->GetObject();
        const VELMString& kind = DimensionKind(dimension->GetType());
        const Placement placement = PlacementOf(*dimension, dimension->HasTextPoint());
        if (!AddItem(tool, label, facePIDs, Node::VELM_VIS_NODE_DIMENSIONS, kind,
                     {DimensionText(*dimension)}, placement, false, branches, counts.polylines)) {
            return false;
        }
        ++counts.dimensions;
    }
    labels.Clear();
    tool->GetGeomToleranceLabels(labels);
    for (const TDF_Label& label : labels) {
        Handle(XCAFDoc_GeomTolerance) attribute;
        if (!label.FindAttribute(XCAFDoc_GeomTolerance::GetID(), attribute)) {
            continue;
        }
        Handle(XCAFDimTolObjects_GeomToleranceObject) tolerance = attribute->GetObject();
        const ToleranceKind* kind = ToleranceKindOf(tolerance->GetType());
        std::vector<std::string> cells;
        cells.push_back(kind ? Utf8Of(kind->symbol) : "?");
        std::string value = Number(tolerance->GetValue());
        if (tolerance->GetTypeOfValue() == XCAFDimTolObjects_GeomToleranceTypeValue_Diameter) {
            value = Utf8Of(0x2300) + value;
        }
        if (tolerance->GetMaterialRequirementModifier() ==
            XCAFDimTolObjects_GeomToleranceMatReqModif_M) {
            value += Utf8Of(0x24C2);
        } else if (tolerance->GetMaterialRequirementModifier() ==
                   XCAFDimTolObjects_GeomToleranceMatReqModif_L) {
            value += Utf8Of(0x24C1);
        }
        cells.push_back(value);
        TDF_LabelSequence datums;
        tool->GetDatumWithObjectOfTolerLabels(label, datums);
        for (const TDF_Label& datumLabel : datums) {
            Handle(XCAFDoc_Datum) datum;
            if (datumLabel.FindAttribute(XCAFDoc_Datum::GetID(), datum) &&
                !datum->GetObject()->GetName().IsNull()) {
                cells.push_back(datum->GetObject()->GetName()->ToCString());
            }
        }
        const VELMString& kindName = kind ? *kind->kind : Node::VELM_VIS_NODE_GEOMTOL_UNKNOWN;
        const Placement placement = PlacementOf(*tolerance, tolerance->HasPointText());
        if (!AddItem(tool, label, facePIDs, Node::VELM_VIS_NODE_GEOMTOLS, kindName, cells,
                     placement, true, branches, counts.polylines)) {
            return false;
        }
        ++counts.tolerances;
    }
    labels.Clear();
    tool->GetDatumLabels(labels);
    for (const TDF_Label& label : labels) {
        Handle(XCAFDoc_Datum) attribute;
        if (!label.FindAttribute(XCAFDoc_Datum::GetID(), attribute)) {
            continue;
        }
        Handle(XCAFDimTolObjects_DatumObject) datum = attribute->GetObject();
        const VELMString& kind = datum->IsDatumTarget() ? Node::VELM_VIS_NODE_DATUM_TARGET
                                                        : Node::VELM_VIS_NODE_DATUM_SIMPLE;
        const Placement placement = PlacementOf(*datum, datum->HasPointText());
        const std::string name = datum->GetName().IsNull() ? "" : datum->GetName()->ToCString();
        if (!AddItem(tool, label, facePIDs, Node::VELM_VIS_NODE_DATUMS, kind, {name}, placement,
                     false, branches, counts.polylines)) {
            return false;
        }
        ++counts.datums;
    }
    error.clear();
    return true;
}

} // namespace step
} // namespace velmscene

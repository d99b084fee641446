#include "readers/StepReader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <tuple>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomLib.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <Quantity_ColorRGBA.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <STEPControl_Reader.hxx>
#include <Standard_Failure.hxx>
#include <StepData_StepModel.hxx>
#include <TColStd_SequenceOfAsciiString.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <XSControl_WorkSession.hxx>

#include "readers/StepBuild.h"
#include "readers/StepPmi.h"
#include "readers/StepTessellated.h"

namespace velmscene {
namespace {

using Node = VELMVisualizationSceneGraphNode;
using step::NewNode;

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Entry(const TDF_Label& label) {
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// Open CASCADE's transforms act on column vectors (p' = R·p + t), the library's on row vectors
// (p' = p·M + t): M is R transposed.
VELMDefaultVisualizationTransformHandle TransformOf(const gp_Trsf& trsf) {
    float matrix[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            matrix[row][column] = static_cast<float>(trsf.Value(column + 1, row + 1));
        }
    }
    const gp_XYZ& t = trsf.TranslationPart();
    const float translation[3] = {static_cast<float>(t.X()), static_cast<float>(t.Y()),
                                  static_cast<float>(t.Z())};
    VELMDefaultVisualizationTransformHandle transform(new (std::nothrow)
                                                          VELMDefaultVisualizationTransform);
    if (transform) {
        transform->SetTransform(matrix, translation);
    }
    return transform;
}

struct LengthUnit {
    const char* stepName;
    const char* name;
    VELMUnit unit;
    double metres;
};

const LengthUnit* FindUnit(const std::string& stepName) {
    static const LengthUnit units[] = {
        {"millimetre", "millimetre", VELM_UNIT_MILLIMETER, 0.001},
        {"metre", "metre", VELM_UNIT_METER, 1.0},
        {"centimetre", "centimetre", VELM_UNIT_CENTIMETER, 0.01},
        {"micrometre", "micrometre", VELM_UNIT_MICROMETER, 1e-6},
        {"micron", "micrometre", VELM_UNIT_MICROMETER, 1e-6},
        {"inch", "inch", VELM_UNIT_INCH, 0.0254},
        {"foot", "foot", VELM_UNIT_FOOT, 0.3048},
        {"feet", "foot", VELM_UNIT_FOOT, 0.3048},
    };
    const std::string name = Lower(stepName);
    for (const LengthUnit& unit : units) {
        if (name == unit.stepName) {
            return &unit;
        }
    }
    return nullptr;
}

// The checks Open CASCADE does not make itself: a missing file, a file of another kind, a
// file cut short (its reader takes what comes before the cut and says nothing).
bool CheckFile(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "no such file";
        return false;
    }
    std::string head(64, '\0');
    file.read(&head[0], static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(file.gcount()));
    const std::size_t start = head.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || head.compare(start, 12, "ISO-10303-21") != 0) {
        error = "not a STEP file (no ISO-10303-21 header)";
        return false;
    }
    file.clear();
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    const std::streamoff tailSize = std::min<std::streamoff>(size, 256);
    std::string tail(static_cast<std::size_t>(tailSize), '\0');
    file.seekg(size - tailSize);
    file.read(&tail[0], tailSize);
    const std::size_t end = tail.find_last_not_of(" \t\r\n");
    const std::string marker = "END-ISO-10303-21;";
    if (end == std::string::npos || end + 1 < marker.size() ||
        tail.compare(end + 1 - marker.size(), marker.size(), marker) != 0) {
        error = "truncated (no END-ISO-10303-21; at the end)";
        return false;
    }
    return true;
}

// Open CASCADE reports its progress and its checks on standard output; the tool's output is
// its own.
void SilenceOpenCascade() {
    static const bool silenced = [] {
        Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
        return true;
    }();
    (void)silenced;
}

class ColorCache {
public:
    VELMVisualizationColor* Get(double r, double g, double b, double a) {
        const auto key = std::make_tuple(r, g, b, a);
        auto found = m_colors.find(key);
        if (found != m_colors.end()) {
            return found->second;
        }
        VELMDefaultVisualizationColorHandle color = step::NewColor(r, g, b, a);
        m_colors[key] = color;
        return color;
    }
    VELMVisualizationColor* Get(const Quantity_ColorRGBA& rgba) {
        double r, g, b;
        rgba.GetRGB().Values(r, g, b, Quantity_TOC_RGB);
        return Get(r, g, b, rgba.Alpha());
    }

private:
    std::map<std::tuple<double, double, double, double>, VELMDefaultVisualizationColorHandle>
        m_colors;
};

// The bodies of one part, built once and shared by every instance of it.
struct Part {
    std::string entry;
    TopTools_IndexedMapOfShape faces;
    VELMDefaultVisualizationMeshBodyHandle mesh;
    VELMDefaultVisualizationWireBodyHandle edges;
};

std::string FacePID(const std::string& partEntry, int index) {
    return partEntry + "/F" + std::to_string(index);
}

class BrepBuilder {
public:
    BrepBuilder(const Handle(TDocStd_Document) & document, StepReport& report, std::string& error)
        : m_shapes(XCAFDoc_DocumentTool::ShapeTool(document->Main())),
          m_colorTool(XCAFDoc_DocumentTool::ColorTool(document->Main())), m_report(report),
          m_error(error) {}

    // One child of geometry per free shape.
    bool Build(const TDF_LabelSequence& freeShapes,
               VELMDefaultVisualizationSceneGraphNode& geometry) {
        for (const TDF_Label& label : freeShapes) {
            VELMDefaultVisualizationSceneGraphNodeHandle node = BuildLabel(label, false);
            if (!node || geometry.AddChild(node).IsFailure()) {
                return Fail("cannot build the node of " + NameOf(label));
            }
        }
        return true;
    }

    // The PIDs of the faces of the shape at a label: a part, an instance or a sub-shape.
    std::vector<std::string> FacePIDs(const TDF_Label& label) const {
        std::vector<std::string> pids;
        TDF_Label partLabel = label;
        if (XCAFDoc_ShapeTool::IsReference(label)) {
            XCAFDoc_ShapeTool::GetReferredShape(label, partLabel);
        } else if (XCAFDoc_ShapeTool::IsSubShape(label)) {
            partLabel = label.Father();
        }
        auto part = m_parts.find(Entry(partLabel));
        if (part == m_parts.end()) {
            return pids;
        }
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        const TopoDS_Shape placed =
            XCAFDoc_ShapeTool::IsReference(label) ? XCAFDoc_ShapeTool::GetShape(partLabel) : shape;
        for (TopExp_Explorer face(placed, TopAbs_FACE); face.More(); face.Next()) {
            const int index = part->second.faces.FindIndex(face.Current());
            if (index > 0) {
                pids.push_back(FacePID(part->second.entry, index));
            }
        }
        return pids;
    }

private:
    bool Fail(const std::string& why) {
        if (m_error.empty()) {
            m_error = why;
        }
        return false;
    }

    static std::string NameOf(const TDF_Label& label) {
        Handle(TDataStd_Name) name;
        if (label.FindAttribute(TDataStd_Name::GetID(), name)) {
            return TCollection_AsciiString(name->Get()).ToCString();
        }
        return Entry(label);
    }

    VELMDefaultVisualizationSceneGraphNodeHandle BuildLabel(const TDF_Label& label,
                                                            bool component) {
        TDF_Label referred = label;
        if (component) {
            XCAFDoc_ShapeTool::GetReferredShape(label, referred);
        }
        VELMDefaultVisualizationSceneGraphNodeHandle node =
            NewNode(VELMString(NameOf(label).c_str()));
        if (!node) {
            return node;
        }
        if (component) {
            const TopLoc_Location location = XCAFDoc_ShapeTool::GetLocation(label);
            if (!location.IsIdentity()) {
                VELMDefaultVisualizationTransformHandle transform =
                    TransformOf(location.Transformation());
                if (!transform) {
                    return VELMDefaultVisualizationSceneGraphNodeHandle();
                }
                node->SetTransform(transform);
            }
        }
        if (XCAFDoc_ShapeTool::IsAssembly(referred)) {
            TDF_LabelSequence components;
            XCAFDoc_ShapeTool::GetComponents(referred, components, Standard_False);
            for (const TDF_Label& child : components) {
                VELMDefaultVisualizationSceneGraphNodeHandle childNode = BuildLabel(child, true);
                if (!childNode || node->AddChild(childNode).IsFailure()) {
                    return VELMDefaultVisualizationSceneGraphNodeHandle();
                }
            }
            return node;
        }
        Part* part = PartOf(referred);
        if (!part || node->SetVisualizationMeshBody(part->mesh).IsFailure() ||
            (part->edges && node->SetVisualizationWireBody(part->edges).IsFailure())) {
            return VELMDefaultVisualizationSceneGraphNodeHandle();
        }
        ++m_report.instances;
        return node;
    }

    bool ColorAt(const TDF_Label& label, Quantity_ColorRGBA& color) const {
        return m_colorTool->GetColor(label, XCAFDoc_ColorSurf, color) ||
               m_colorTool->GetColor(label, XCAFDoc_ColorGen, color);
    }

    Part* PartOf(const TDF_Label& label) {
        const std::string entry = Entry(label);
        auto found = m_parts.find(entry);
        if (found != m_parts.end()) {
            return &found->second;
        }
        Part& part = m_parts[entry];
        part.entry = entry;
        ++m_report.parts;
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        TopExp::MapShapes(shape, TopAbs_FACE, part.faces);

        // Colours: a sub-shape's surface colour applies to its faces; the part's to the rest.
        std::vector<Quantity_ColorRGBA> faceColors(static_cast<std::size_t>(part.faces.Extent()) +
                                                   1);
        std::vector<bool> hasColor(faceColors.size(), false);
        TDF_LabelSequence subShapes;
        XCAFDoc_ShapeTool::GetSubShapes(label, subShapes);
        for (const TDF_Label& sub : subShapes) {
            Quantity_ColorRGBA color;
            if (!ColorAt(sub, color)) {
                continue;
            }
            for (TopExp_Explorer face(XCAFDoc_ShapeTool::GetShape(sub), TopAbs_FACE); face.More();
                 face.Next()) {
                const int index = part.faces.FindIndex(face.Current());
                if (index > 0) {
                    faceColors[static_cast<std::size_t>(index)] = color;
                    hasColor[static_cast<std::size_t>(index)] = true;
                }
            }
        }
        Quantity_ColorRGBA partColor;
        VELMVisualizationColor* fallback =
            ColorAt(label, partColor) ? m_colors.Get(partColor) : nullptr;

        part.mesh = new (std::nothrow) VELMDefaultVisualizationMeshBody;
        const VELMString name(NameOf(label).c_str());
        if (!part.mesh || part.mesh->SetDisplayName(name).IsFailure() ||
            part.mesh->SetPID(VELMString(entry.c_str())).IsFailure() ||
            part.mesh->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_PART).IsFailure()) {
            return nullptr;
        }
        for (int index = 1; index <= part.faces.Extent(); ++index) {
            const std::size_t i = static_cast<std::size_t>(index);
            VELMVisualizationColor* color = hasColor[i] ? m_colors.Get(faceColors[i]) : fallback;
            if (!AddFace(TopoDS::Face(part.faces(index)), color, FacePID(entry, index),
                         *part.mesh)) {
                return nullptr;
            }
        }
        return AddEdges(shape, part) ? &part : nullptr;
    }

    bool AddFace(const TopoDS_Face& face, VELMVisualizationColor* color, const std::string& pid,
                 VELMDefaultVisualizationMeshBody& body) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(face, location);
        if (triangulation.IsNull() || triangulation->NbTriangles() == 0) {
            ++m_report.unmeshedFaces;
            return true;
        }
        const gp_Trsf& placement = location.Transformation();
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        const int nodes = triangulation->NbNodes();
        std::vector<float> xyz, normals;
        xyz.reserve(static_cast<std::size_t>(3 * nodes));
        normals.reserve(static_cast<std::size_t>(3 * nodes));
        TopLoc_Location surfaceLocation;
        const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, surfaceLocation);
        for (int n = 1; n <= nodes; ++n) {
            const gp_Pnt p = triangulation->Node(n).Transformed(placement);
            xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                   static_cast<float>(p.Z())});
            gp_Dir normal(0, 0, 1);
            if (triangulation->HasNormals()) {
                normal = triangulation->Normal(n);
            } else if (!surface.IsNull() && triangulation->HasUVNodes()) {
                GeomLib::NormEstim(surface, triangulation->UVNode(n), 1e-7, normal);
            }
            normal.Transform(surfaceLocation.Transformation());
            if (reversed) {
                normal.Reverse();
            }
            normals.insert(normals.end(),
                           {static_cast<float>(normal.X()), static_cast<float>(normal.Y()),
                            static_cast<float>(normal.Z())});
        }
        std::vector<int> triangles;
        triangles.reserve(static_cast<std::size_t>(3 * triangulation->NbTriangles()));
        for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
            int a, b, c;
            triangulation->Triangle(t).Get(a, b, c);
            if (reversed) {
                std::swap(b, c);
            }
            triangles.insert(triangles.end(), {a - 1, b - 1, c - 1});
        }
        VELMDefaultVisualizationMeshHandle mesh =
            step::NewMesh(xyz, normals, triangles, color, VELMString(pid.c_str()));
        if (!mesh || body.AddFace(mesh).IsFailure()) {
            return Fail("out of memory for face " + pid);
        }
        ++m_report.faces;
        m_report.triangles += triangulation->NbTriangles();
        return true;
    }

    // One polyline per edge, through the nodes the mesh of its first face placed on it.
    bool AddEdges(const TopoDS_Shape& shape, Part& part) {
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        for (int index = 1; index <= edgeFaces.Extent(); ++index) {
            const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(index));
            if (BRep_Tool::Degenerated(edge)) {
                continue;
            }
            std::vector<float> xyz;
            for (const TopoDS_Shape& faceShape : edgeFaces.FindFromIndex(index)) {
                TopLoc_Location location;
                const Handle(Poly_Triangulation)& triangulation =
                    BRep_Tool::Triangulation(TopoDS::Face(faceShape), location);
                if (triangulation.IsNull()) {
                    continue;
                }
                const Handle(Poly_PolygonOnTriangulation)& polygon =
                    BRep_Tool::PolygonOnTriangulation(edge, triangulation, location);
                if (polygon.IsNull()) {
                    continue;
                }
                for (int node : polygon->Nodes()) {
                    const gp_Pnt p =
                        triangulation->Node(node).Transformed(location.Transformation());
                    xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                           static_cast<float>(p.Z())});
                }
                break;
            }
            if (xyz.empty()) {
                continue;
            }
            if (!part.edges) {
                part.edges = new (std::nothrow) VELMDefaultVisualizationWireBody;
                if (!part.edges ||
                    part.edges->SetPID(VELMString((part.entry + "/edges").c_str())).IsFailure()) {
                    return Fail("out of memory for the edges of " + part.entry);
                }
            }
            VELMDefaultVisualizationPolylineHandle polyline = step::NewPolyline(
                xyz, nullptr, VELMString((part.entry + "/E" + std::to_string(index)).c_str()));
            if (!polyline || part.edges->AddWire(polyline).IsFailure()) {
                return Fail("out of memory for the edges of " + part.entry);
            }
        }
        return true;
    }

    Handle(XCAFDoc_ShapeTool) m_shapes;
    Handle(XCAFDoc_ColorTool) m_colorTool;
    StepReport& m_report;
    std::string& m_error;
    std::map<std::string, Part> m_parts;
    ColorCache m_colors;
};

// A PMI item drawn as tessellated curves: its kind from the name the authoring system gave it.
struct DrawnKind {
    const char* prefix;
    const VELMString* branch;
    const VELMString* kind;
};

void KindOfDrawn(const std::string& name, const VELMString*& branch, const VELMString*& kind) {
    static const DrawnKind kinds[] = {
        {"surfacic profile", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE},
        {"position surfacic profile", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE},
        {"profile of surface", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE},
        {"profile of line", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PROFILE_LINE},
        {"flatness", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_FLATNESS},
        {"straightness", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_STRAIGHTNESS},
        {"circularity", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_CIRCULARITY},
        {"cylindricity", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_CYLINDRICITY},
        {"parallelism", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_PARALLELISM},
        {"perpendicularity", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_PERPENDICULARITY},
        {"angularity", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_ANGULARITY},
        {"position", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_POSITION},
        {"concentricity", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_CONCENTRICITY},
        {"symmetry", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_SYMMETRY},
        {"total runout", &Node::VELM_VIS_NODE_GEOMTOLS, &Node::VELM_VIS_NODE_GEOMTOL_RUNOUT_TOTAL},
        {"circular runout", &Node::VELM_VIS_NODE_GEOMTOLS,
         &Node::VELM_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR},
        {"simple datum", &Node::VELM_VIS_NODE_DATUMS, &Node::VELM_VIS_NODE_DATUM_SIMPLE},
        {"datum target", &Node::VELM_VIS_NODE_DATUMS, &Node::VELM_VIS_NODE_DATUM_TARGET},
        {"datum", &Node::VELM_VIS_NODE_DATUMS, &Node::VELM_VIS_NODE_DATUM_UNKNOWN},
        {"linear size", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_LINEAR},
        {"oriented linear", &Node::VELM_VIS_NODE_DIMENSIONS,
         &Node::VELM_VIS_NODE_DIMENSION_ORIENTED_LINEAR},
        {"linear", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_LINEAR},
        {"diameter", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_DIAMETER},
        {"radius", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_RADIUS},
        {"angular", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_ANGLE},
        {"distance", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_DISTANCE},
        {"dimension", &Node::VELM_VIS_NODE_DIMENSIONS, &Node::VELM_VIS_NODE_DIMENSION_UNKNOWN},
        {"text", &Node::VELM_VIS_NODE_NOTES, &Node::VELM_VIS_NODE_NOTE},
        {"note", &Node::VELM_VIS_NODE_NOTES, &Node::VELM_VIS_NODE_NOTE},
    };
    const std::string lower = Lower(name);
    for (const DrawnKind& entry : kinds) {
        if (lower.compare(0, std::strlen(entry.prefix), entry.prefix) == 0) {
            branch = entry.branch;
            kind = entry.kind;
            return;
        }
    }
    branch = &Node::VELM_VIS_NODE_NOTES;
    kind = &Node::VELM_VIS_NODE_UNDEFINED;
}

std::string DrawnPID(int fileId) {
    return "TAO#" + std::to_string(fileId);
}

bool BuildDrawnPmi(const step::TessellatedContent& content, step::PmiBranches& branches,
                   step::PmiCounts& counts, ColorCache& colors) {
    for (const step::TessellatedAnnotation& annotation : content.annotations) {
        const VELMString* branch = nullptr;
        const VELMString* kind = nullptr;
        KindOfDrawn(annotation.name, branch, kind);
        VELMDefaultVisualizationPMIBodyHandle body(new (std::nothrow)
                                                       VELMDefaultVisualizationPMIBody);
        if (!body || body->SetDisplayName(VELMString(annotation.name.c_str())).IsFailure() ||
            body->SetPID(VELMString(DrawnPID(annotation.fileId).c_str())).IsFailure()) {
            return false;
        }
        VELMVisualizationColor* color =
            annotation.hasColor
                ? colors.Get(annotation.rgb[0], annotation.rgb[1], annotation.rgb[2], 1.0)
                : nullptr;
        for (int face : annotation.faces) {
            if (body->AddLinkPID(VELMPersistentID(VELMString(("#" + std::to_string(face)).c_str())))
                    .IsFailure()) {
                return false;
            }
        }
        for (const std::vector<float>& xyz : annotation.polylines) {
            VELMDefaultVisualizationPolylineHandle polyline =
                step::NewPolyline(xyz, color, VELMString());
            if (!polyline || body->AddWire(polyline).IsFailure()) {
                return false;
            }
            ++counts.polylines;
        }
        if (!branches.Add(*branch, *kind, body)) {
            return false;
        }
        if (branch == &Node::VELM_VIS_NODE_DIMENSIONS) {
            ++counts.dimensions;
        } else if (branch == &Node::VELM_VIS_NODE_GEOMTOLS) {
            ++counts.tolerances;
        } else if (branch == &Node::VELM_VIS_NODE_DATUMS) {
            ++counts.datums;
        } else {
            ++counts.notes;
        }
    }
    return true;
}

// The triangulated faces, one leaf per tessellated solid or shell (faces that none lists go to
// one more leaf), below a node of the file's product.
bool BuildTessellatedGeometry(const step::TessellatedContent& content, const std::string& product,
                              VELMDefaultVisualizationSceneGraphNode& geometry, StepReport& report,
                              ColorCache& colors) {
    std::vector<step::TessellatedGroup> groups = content.groups;
    std::vector<bool> listed(content.faces.size(), false);
    for (const step::TessellatedGroup& group : groups) {
        for (int face : group.faces) {
            listed[static_cast<std::size_t>(face)] = true;
        }
    }
    step::TessellatedGroup rest;
    rest.name = "Faces";
    for (std::size_t face = 0; face < listed.size(); ++face) {
        if (!listed[face]) {
            rest.faces.push_back(static_cast<int>(face));
        }
    }
    if (!rest.faces.empty()) {
        groups.push_back(rest);
    }
    VELMDefaultVisualizationSceneGraphNodeHandle top = NewNode(VELMString(product.c_str()));
    if (!top || geometry.AddChild(top).IsFailure()) {
        return false;
    }
    for (const step::TessellatedGroup& group : groups) {
        VELMDefaultVisualizationSceneGraphNodeHandle leaf = NewNode(VELMString(group.name.c_str()));
        VELMDefaultVisualizationMeshBodyHandle body(new (std::nothrow)
                                                        VELMDefaultVisualizationMeshBody);
        if (!leaf || !body || body->SetDisplayName(VELMString(group.name.c_str())).IsFailure() ||
            body->SetPID(VELMString(("#" + std::to_string(group.fileId)).c_str())).IsFailure() ||
            body->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_PART).IsFailure()) {
            return false;
        }
        for (int index : group.faces) {
            const step::TessellatedFace& face = content.faces[static_cast<std::size_t>(index)];
            VELMVisualizationColor* color =
                face.hasColor ? colors.Get(face.rgb[0], face.rgb[1], face.rgb[2], face.alpha)
                              : nullptr;
            VELMDefaultVisualizationMeshHandle mesh =
                step::NewMesh(face.xyz, face.normals, face.triangles, color,
                              VELMString(("#" + std::to_string(face.fileId)).c_str()));
            if (!mesh || body->AddFace(mesh).IsFailure()) {
                return false;
            }
            ++report.faces;
            report.triangles += static_cast<long long>(face.triangles.size() / 3);
        }
        if (leaf->SetVisualizationMeshBody(body).IsFailure() || top->AddChild(leaf).IsFailure()) {
            return false;
        }
        ++report.parts;
        ++report.instances;
    }
    return true;
}

std::unique_ptr<StepScene> Read(const std::string& path, const StepOptions& options,
                                std::string& error, bool& fileFault) {
    // Until the file has been translated, a failure is the file's.
    fileFault = true;
    if (!CheckFile(path, error)) {
        return nullptr;
    }
    SilenceOpenCascade();
    STEPCAFControl_Reader reader;
    ConfigureReader(reader);
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
        error = "Open CASCADE cannot parse it";
        return nullptr;
    }
    std::unique_ptr<StepScene> scene(new (std::nothrow) StepScene);
    if (!scene) {
        fileFault = false;
        error = "out of memory";
        return nullptr;
    }
    StepReport& report = scene->report;

    // The file's length unit is the document's: Open CASCADE then scales nothing.
    TColStd_SequenceOfAsciiString lengthUnits, angleUnits, solidAngleUnits;
    reader.ChangeReader().FileUnits(lengthUnits, angleUnits, solidAngleUnits);
    const LengthUnit* unit =
        lengthUnits.IsEmpty() ? nullptr : FindUnit(lengthUnits.First().ToCString());
    report.unitName =
        unit ? unit->name : (lengthUnits.IsEmpty() ? "none" : lengthUnits.First().ToCString());
    report.unit = unit ? unit->unit : VELM_UNIT_NONE;
    report.metresPerUnit = unit ? unit->metres : 0.0;
    scene->document.SetUnit(report.unit);

    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    if (unit) {
        XCAFDoc_DocumentTool::SetLengthUnit(document, unit->metres);
    }
    if (!reader.Transfer(document)) {
        error = "holds no shapes (Open CASCADE translates nothing from it)";
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    step::TessellatedContent tessellated;
    Handle(StepData_StepModel) model =
        Handle(StepData_StepModel)::DownCast(reader.Reader().WS()->Model());
    if (model.IsNull() || !step::ReadTessellated(model, path, tessellated, error)) {
        error = error.empty() ? "Open CASCADE holds no entity model" : error;
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    TDF_LabelSequence freeShapes;
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(freeShapes);
    const TopoDS_Compound all = FreeShapesOf(document);
    const bool anyFace = TopExp_Explorer(all, TopAbs_FACE).More();
    if (!anyFace && tessellated.faces.empty()) {
        error = "holds no shapes";
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    fileFault = false;
    VELMDefaultVisualizationSceneGraphNodeHandle geometryRoot = NewNode(Node::VELM_VIS_NODE_ROOT);
    VELMDefaultVisualizationSceneGraphNodeHandle geometry = NewNode(Node::VELM_VIS_NODE_GEOMETRY);
    VELMDefaultVisualizationSceneGraphNodeHandle pmiRoot = NewNode(Node::VELM_VIS_NODE_ROOT);
    VELMDefaultVisualizationSceneGraphNodeHandle pmi = NewNode(Node::VELM_VIS_NODE_PMI);
    VELMDefaultVisualizationViewArrayHandle views(new (std::nothrow)
                                                      VELMDefaultVisualizationViewArray);
    VELMDefaultVisualizationCaptureArrayHandle captures(new (std::nothrow)
                                                            VELMDefaultVisualizationCaptureArray);
    if (!geometryRoot || !geometry || !pmiRoot || !pmi || !views || !captures ||
        geometryRoot->AddChild(geometry).IsFailure() || pmiRoot->AddChild(pmi).IsFailure()) {
        error = "out of memory for the root nodes";
        XCAFApp_Application::GetApplication()->Close(document);
        return nullptr;
    }

    ColorCache colors;
    BrepBuilder brep(document, report, error);
    bool built = true;
    if (anyFace) {
        Bnd_Box box;
        BRepBndLib::Add(all, box);
        double xmin, ymin, zmin, xmax, ymax, zmax;
        box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
        const double largest = std::max({xmax - xmin, ymax - ymin, zmax - zmin});
        report.linearDeflection =
            options.linearDeflection > 0 ? options.linearDeflection : 0.001 * largest;
        MeshShapes(all, report.linearDeflection, options);
        built = brep.Build(freeShapes, *geometry);
    } else {
        std::string product = "Part";
        Handle(TDataStd_Name) name;
        if (!freeShapes.IsEmpty() &&
            freeShapes.First().FindAttribute(TDataStd_Name::GetID(), name)) {
            product = TCollection_AsciiString(name->Get()).ToCString();
        }
        built = BuildTessellatedGeometry(tessellated, product, *geometry, report, colors);
    }

    step::PmiBranches branches(*pmi);
    step::PmiCounts counts;
    if (built) {
        built = step::BuildSemanticPmi(
            document, [&brep](const TDF_Label& label) { return brep.FacePIDs(label); }, branches,
            counts, error);
    }
    // Annotations drawn as tessellated curves stand for the PMI only where the GD&T reader
    // delivered none: otherwise they are the same items drawn, and would be counted twice.
    if (built && counts.dimensions + counts.tolerances + counts.datums == 0) {
        built = BuildDrawnPmi(tessellated, branches, counts, colors);
    }
    std::map<std::string, std::vector<std::string>> shownBy;
    for (const auto& view : tessellated.viewAnnotations) {
        for (int fileId : view.second) {
            shownBy[view.first].push_back(DrawnPID(fileId));
        }
    }
    if (built) {
        built = step::BuildViews(document, shownBy, *views, *captures, report.views, error);
    }
    XCAFApp_Application::GetApplication()->Close(document);
    if (!built) {
        error = error.empty() ? "out of memory for the visualization" : error;
        return nullptr;
    }
    report.dimensions = counts.dimensions;
    report.tolerances = counts.tolerances;
    report.datums = counts.datums;
    report.notes = counts.notes;
    report.polylines = counts.polylines;

    scene->geometry.SetSceneRoot(geometryRoot);
    scene->pmi.SetSceneRoot(pmiRoot);
    scene->pmi.SetViews(views);
    scene->pmi.SetCaptures(captures);
    if (scene->merged.PreProcess().IsFailure()) {
        error = "cannot merge the geometry and the PMI";
        return nullptr;
    }
    return scene;
}

} // namespace

void ConfigureReader(STEPCAFControl_Reader& reader) {
    reader.SetColorMode(true);
    reader.SetNameMode(true);
    reader.SetLayerMode(false);
    reader.SetGDTMode(true);
    reader.SetViewMode(true);
}

TopoDS_Compound FreeShapesOf(const Handle(TDocStd_Document) & document) {
    TDF_LabelSequence labels;
    XCAFDoc_DocumentTool::ShapeTool(document->Main())->GetFreeShapes(labels);
    BRep_Builder builder;
    TopoDS_Compound all;
    builder.MakeCompound(all);
    for (const TDF_Label& label : labels) {
        builder.Add(all, XCAFDoc_ShapeTool::GetShape(label));
    }
    return all;
}

void MeshShapes(const TopoDS_Shape& shapes, double linearDeflection, const StepOptions& options) {
    BRepMesh_IncrementalMesh(shapes, linearDeflection, Standard_False, options.angularDeflection,
                             options.parallel);
}

StepScene::StepScene() : geometry(&document), pmi(&document), merged(&document, &geometry, &pmi) {}

bool IsStepPath(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos) {
        return false;
    }
    const std::string extension = Lower(path.substr(dot + 1));
    return extension == "stp" || extension == "step";
}

std::unique_ptr<StepScene> ReadStep(const std::string& path, const StepOptions& options,
                                    std::string& error, bool& fileFault) {
    error.clear();
    fileFault = false;
    try {
        return Read(path, options, error, fileFault);
    } catch (const Standard_Failure& failure) {
        fileFault = true;
        error = std::string("Open CASCADE failed on it: ") + failure.GetMessageString();
    } catch (const std::bad_alloc&) {
        fileFault = false;
        error = "out of memory";
    }
    return nullptr;
}

Outcome ReadStepFile(const std::string& path, const ReadOptions& options, Visualization& into,
                     Report& report) {
    std::string& error = report.error;
    bool fileFault = false;
    std::unique_ptr<StepScene> scene = ReadStep(path, options, error, fileFault);
    if (!scene) {
        return fileFault ? Outcome::kUnreadable : Outcome::kFailed;
    }
    VELMVisualizationExporter& merged = scene->merged;
    VELMVisualizationSceneGraphNode* root = nullptr;
    VELMVisualizationViewArray* views = nullptr;
    VELMVisualizationCaptureArray* captures = nullptr;
    merged.GetSceneRoot(root);
    merged.GetViews(views);
    merged.GetCaptures(captures);
    // The merge's results are default objects made by this reader; the tool's exporter shares
    // them, and they outlive the merge and its sources, which go with scene.
    auto* defaultRoot = dynamic_cast<VELMDefaultVisualizationSceneGraphNode*>(root);
    auto* defaultViews = dynamic_cast<VELMDefaultVisualizationViewArray*>(views);
    auto* defaultCaptures = dynamic_cast<VELMDefaultVisualizationCaptureArray*>(captures);
    if (!defaultRoot || into.exporter.SetSceneRoot(defaultRoot).IsFailure() ||
        (defaultViews && into.exporter.SetViews(defaultViews).IsFailure()) ||
        (defaultCaptures && into.exporter.SetCaptures(defaultCaptures).IsFailure())) {
        error = "the merged exporter holds no scene";
        return Outcome::kFailed;
    }
    into.document.SetUnit(scene->report.unit);
    if (scene->report.unmeshedFaces > 0) {
        report.losses.Add("B-rep faces the mesher left without triangles",
                          scene->report.unmeshedFaces);
    }
    return Outcome::kDone;
}

} // namespace velmscene

// Open CASCADE keeps its sessions, its static tables and its allocator's pools in objects it
// never frees. The leak checker of sanitizer builds leaves allocations made inside its
// libraries (libTK*) to it, so that the tool and its tests are checked for their own leaks
// only, and says nothing of what it left (the tool's messages are its own). Without the leak
// checker these functions are never called.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libTK\n";
}

extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}

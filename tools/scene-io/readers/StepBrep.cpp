// SPDX-License-Identifier: Apache-2.0
#include "readers/StepBrep.h"

#include <map>
#include <new>
#include <unordered_map>
#include <vector>

#include <BRep_Tool.hxx>
#include <GeomLib.hxx>
#include <Poly_PolygonOnTriangulation.hxx>
#include <Poly_Triangulation.hxx>
#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>
#include <TDataStd_Name.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <XCAFDoc_ColorTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>

#include "readers/StepBuild.h"
#include "readers/StepRelease.h"

namespace velmscene {
namespace step {
namespace {

// Turns the product structure of an Open CASCADE document into scene nodes whose leaves carry mesh
// and wire bodies. A listing pass records each part's faces under its label entry and counts the
// uses of each face; a building pass walks the same labels, makes the nodes, and converts a part
// the first time it is met, later instances taking the bodies from the same record. Face
// identifiers rest on the numbers fixed by the listing, so they can be asked for before building.
// The faces must carry their triangulations when building starts, since these are released as soon
// as the last listed user is built.
std::string Entry(const TDF_Label& label) {
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return entry.ToCString();
}

// Open CASCADE's transforms act on column vectors (p' = R·p + t), the library's on row vectors
// (p' = p·M + t): M is R transposed.
VELMDefaultVisualizationTransformHandle TransformOf(const gp_Trsf& trsf) {
    // For a quarter turn about z, R sends (1,0,0) to (0,1,0). Row 0 of the matrix is column 1 of
    // R, which is (0,1,0), and the row vector (1,0,0) times the matrix picks out just that row, so
    // both conventions agree.
    float matrix[3][3];
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // Value counts rows and columns from 1, hence the + 1, and the swapped arguments do
            // the transposing. It includes the scale factor of the transform.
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

// The bodies of one part, built once and shared by every instance of it.
struct Part {
    // Empty until the part is listed or first built; PartOf uses that to tell whether the faces
    // still have to be mapped.
    std::string entry;
    // A face's index here, from 1, is the number in its PID. The map compares shapes by underlying
    // shape and location and ignores orientation, so a face met again reversed keeps its number.
    TopTools_IndexedMapOfShape faces;
    // Null until PartOf builds the part, which is how a listed part is told from a built one.
    VELMDefaultVisualizationMeshBodyHandle mesh;
    // Stays null when no edge of the part gives a polyline, so users must test it before handing
    // it on.
    VELMDefaultVisualizationWireBodyHandle edges;
};

// Face 3 of the part at entry 0:1:1:2 becomes "0:1:1:2/F3". FacePIDs and the mesh building both go
// through here, so the identifiers handed out early match those put on the meshes.
std::string FacePID(const std::string& partEntry, int index) {
    return partEntry + "/F" + std::to_string(index);
}

} // namespace

class BrepBuilder::Impl {
public:
    // The report and the error string are kept by reference and must outlive the builder.
    Impl(const Handle(TDocStd_Document) & document, StepReport& report, std::string& error)
        : m_shapes(XCAFDoc_DocumentTool::ShapeTool(document->Main())),
          m_colorTool(XCAFDoc_DocumentTool::ColorTool(document->Main())), m_report(report),
          m_error(error) {}

    // One child of geometry per free shape.
    bool Build(const TDF_LabelSequence& freeShapes,
               VELMDefaultVisualizationSceneGraphNode& geometry) {
        // Has to come before any part is built: the user counts must cover all the listed parts,
        // or a face shared with a later part would lose its triangulation too soon.
        ListParts(freeShapes);
        for (const TDF_Label& label : freeShapes) {
            VELMDefaultVisualizationSceneGraphNodeHandle node = BuildLabel(label, false);
            if (!node || geometry.AddChild(node).IsFailure()) {
                // When a deeper step has already set a message, Fail keeps that one and this
                // general text is dropped.
                return Fail("cannot build the node of " + NameOf(label));
            }
        }
        return true;
    }

    // Only the first call has an effect; shapes passed in a later call are not listed.
    void ListParts(const TDF_LabelSequence& freeShapes) {
        if (m_listed) {
            return;
        }
        m_listed = true;
        for (const TDF_Label& label : freeShapes) {
            ListParts(label, false);
        }
    }

    // The PIDs of the faces of the shape at a label: a part, an instance or a sub-shape.
    std::vector<std::string> FacePIDs(const TDF_Label& label) const {
        // The result is empty for a label whose part was not listed, which includes an assembly.
        std::vector<std::string> pids;
        TDF_Label partLabel = label;
        if (XCAFDoc_ShapeTool::IsReference(label)) {
            XCAFDoc_ShapeTool::GetReferredShape(label, partLabel);
        } else if (XCAFDoc_ShapeTool::IsSubShape(label)) {
            // A sub-shape's label lies directly under the label of its part, so the father's entry
            // finds the record.
            partLabel = label.Father();
        }
        auto part = m_parts.find(Entry(partLabel));
        if (part == m_parts.end()) {
            return pids;
        }
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);
        // An instance's own shape carries the placement of the instance, and its faces would then
        // differ in location from the recorded ones and not be found. The referred part's shape is
        // searched instead; a sub-shape is searched as it is.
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
    // Keeps the first message, which comes from the innermost failure, and returns false so that a
    // caller can report and leave in one statement.
    bool Fail(const std::string& why) {
        if (m_error.empty()) {
            m_error = why;
        }
        return false;
    }

    static std::string NameOf(const TDF_Label& label) {
        Handle(TDataStd_Name) name;
        if (label.FindAttribute(TDataStd_Name::GetID(), name)) {
            // The converted text is a temporary, and the std::string returned copies it before it
            // goes away.
            return TCollection_AsciiString(name->Get()).ToCString();
        }
        return Entry(label);
    }

    // Recurses through assemblies and stops at parts. A component is a reference: its name and
    // placement come from its own label, its content from the label it refers to. A free shape is
    // used directly. A null node at any depth makes the whole branch null and so ends Build.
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
            // An unplaced instance gets no transform object at all.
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
            // Standard_False asks for the direct components only; the recursion below supplies the
            // deeper levels, which would otherwise be added twice.
            XCAFDoc_ShapeTool::GetComponents(referred, components, Standard_False);
            for (const TDF_Label& child : components) {
                VELMDefaultVisualizationSceneGraphNodeHandle childNode = BuildLabel(child, true);
                if (!childNode || node->AddChild(childNode).IsFailure()) {
                    return VELMDefaultVisualizationSceneGraphNodeHandle();
                }
            }
            return node;
        }
        // Assembly nodes are made anew for each instance, while the bodies of a part are fetched
        // from its record. Three placements of one part give three nodes and one mesh body.
        Part* part = PartOf(referred);
        if (!part || node->SetVisualizationMeshBody(part->mesh).IsFailure() ||
            (part->edges && node->SetVisualizationWireBody(part->edges).IsFailure())) {
            return VELMDefaultVisualizationSceneGraphNodeHandle();
        }
        // Counts nodes that carry a part, a free part included; assembly nodes are not counted.
        ++m_report.instances;
        return node;
    }

    // The surface colour wins, and the general colour is tried only when there is none. False
    // leaves the label without a colour of its own.
    bool ColorAt(const TDF_Label& label, Quantity_ColorRGBA& color) const {
        return m_colorTool->GetColor(label, XCAFDoc_ColorSurf, color) ||
               m_colorTool->GetColor(label, XCAFDoc_ColorGen, color);
    }

    // Every part below a label, with its faces, each face's users counted.
    void ListParts(const TDF_Label& label, bool component) {
        TDF_Label referred = label;
        if (component) {
            XCAFDoc_ShapeTool::GetReferredShape(label, referred);
        }
        if (XCAFDoc_ShapeTool::IsAssembly(referred)) {
            TDF_LabelSequence components;
            XCAFDoc_ShapeTool::GetComponents(referred, components, Standard_False);
            for (const TDF_Label& child : components) {
                ListParts(child, true);
            }
            return;
        }
        const std::string entry = Entry(referred);
        // A part placed many times is listed once, so its faces are counted per part and not per
        // instance, matching the single ReleaseBuilt call made for it.
        if (m_parts.count(entry)) {
            return;
        }
        Part& part = m_parts[entry];
        part.entry = entry;
        TopExp::MapShapes(XCAFDoc_ShapeTool::GetShape(referred), TopAbs_FACE, part.faces);
        for (int index = 1; index <= part.faces.Extent(); ++index) {
            // The key is the underlying shape because the triangulation is stored there, whatever
            // the location. If one face lies at two locations in a part, it has two entries in the
            // map and adds 2 here, and ReleaseBuilt takes the same 2 away.
            ++m_pendingUsers[part.faces(index).TShape().get()];
        }
    }

    // The faces of a part just built whose last user it was: their triangulations go.
    void ReleaseBuilt(const Part& part) {
        TopTools_IndexedMapOfShape done;
        for (int index = 1; index <= part.faces.Extent(); ++index) {
            auto users = m_pendingUsers.find(part.faces(index).TShape().get());
            // With a face used by two parts, the count goes from 2 to 1 after the first and the
            // triangulation stays; after the second it reaches 0 and the face is handed over for
            // release.
            if (users != m_pendingUsers.end() && --users->second == 0) {
                done.Add(part.faces(index));
            }
        }
        ReleaseTriangulations(done);
    }

    // Returns the finished part, building it on first demand, or null on failure. The pointer
    // stays valid while other parts are added, because std::map does not move its elements.
    Part* PartOf(const TDF_Label& label) {
        const std::string entry = Entry(label);
        auto found = m_parts.find(entry);
        if (found != m_parts.end() && found->second.mesh) {
            return &found->second;
        }
        Part& part = m_parts[entry];
        if (part.entry.empty()) { // a part the listing did not reach
            part.entry = entry;
            TopExp::MapShapes(XCAFDoc_ShapeTool::GetShape(label), TopAbs_FACE, part.faces);
        }
        ++m_report.parts;
        const TopoDS_Shape shape = XCAFDoc_ShapeTool::GetShape(label);

        // Colours: a sub-shape's surface colour applies to its faces; the part's to the rest.
        std::vector<Quantity_ColorRGBA> faceColors(static_cast<std::size_t>(part.faces.Extent()) +
                                                   1);
        // Both vectors have one slot more than there are faces, so that the map's indices from 1
        // can be used directly; slot 0 is unused.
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
                    // When several coloured sub-shapes contain the same face, the last in the
                    // sequence decides.
                    faceColors[static_cast<std::size_t>(index)] = color;
                    hasColor[static_cast<std::size_t>(index)] = true;
                }
            }
        }
        Quantity_ColorRGBA partColor;
        // Null when the part has no colour; such faces are then made with a null colour.
        VELMVisualizationColor* fallback =
            ColorAt(label, partColor) ? m_colors.Get(partColor) : nullptr;

        part.mesh = new (std::nothrow) VELMDefaultVisualizationMeshBody;
        const VELMString name(NameOf(label).c_str());
        if (!part.mesh || part.mesh->SetDisplayName(name).IsFailure() ||
            part.mesh->SetPID(VELMString(entry.c_str())).IsFailure() ||
            part.mesh->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_PART).IsFailure()) {
            return nullptr;
        }
        // Follows the index order of the map, so that number, colour slot and PID all refer to the
        // same face.
        for (int index = 1; index <= part.faces.Extent(); ++index) {
            const std::size_t i = static_cast<std::size_t>(index);
            VELMVisualizationColor* color = hasColor[i] ? m_colors.Get(faceColors[i]) : fallback;
            if (!AddFace(TopoDS::Face(part.faces(index)), color, FacePID(entry, index),
                         *part.mesh)) {
                return nullptr;
            }
        }
        if (!AddEdges(shape, part)) {
            return nullptr;
        }
        // Must follow AddEdges, which still reads the nodes of these triangulations.
        ReleaseBuilt(part);
        return &part;
    }

    // The face's nodes and normals go through two buffers reused from face to face, its
    // triangles straight into the list the mesh adopts: each triangulation is copied once into
    // arrays of the model's own layout.
    bool AddFace(const TopoDS_Face& face, VELMVisualizationColor* color, const std::string& pid,
                 VELMDefaultVisualizationMeshBody& body) {
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& triangulation = BRep_Tool::Triangulation(face, location);
        // A face without triangles is counted and passed over with true, so the part goes on
        // without it. The other faces keep their numbers, leaving a gap in the PIDs.
        if (triangulation.IsNull() || triangulation->NbTriangles() == 0) {
            ++m_report.unmeshedFaces;
            return true;
        }
        const gp_Trsf& placement = location.Transformation();
        const bool reversed = face.Orientation() == TopAbs_REVERSED;
        const int nodes = triangulation->NbNodes();
        // Resizing usually keeps the memory of a larger earlier face, so NewMesh gets the node
        // count separately and reads just that much.
        m_xyz.resize(static_cast<std::size_t>(3 * nodes));
        m_normals.resize(static_cast<std::size_t>(3 * nodes));
        TopLoc_Location surfaceLocation;
        const Handle(Geom_Surface)& surface = BRep_Tool::Surface(face, surfaceLocation);
        for (int n = 1; n <= nodes; ++n) {
            // Nodes count from 1 and the buffer from 0: node 4 begins at float 9.
            float* xyz = &m_xyz[static_cast<std::size_t>(3 * (n - 1))];
            float* normalOut = &m_normals[static_cast<std::size_t>(3 * (n - 1))];
            // Nodes are stored in the face's own frame; the face's location brings them into the
            // frame of the part. The instance's placement is left to the node.
            const gp_Pnt p = triangulation->Node(n).Transformed(placement);
            if (!IsFloatPoint(p.XYZ())) {
                m_report.warnings.push_back("face " + pid +
                                            " has a point that is not finite in single "
                                            "precision; left out");
                m_report.losses.emplace_back("B-rep faces with points not finite in single "
                                             "precision",
                                             1);
                // One bad point drops the entire face, with a warning and a loss entry, but does
                // not stop the build. Nothing has been allocated for the face yet, so there is
                // nothing to undo.
                return true;
            }
            xyz[0] = static_cast<float>(p.X());
            xyz[1] = static_cast<float>(p.Y());
            xyz[2] = static_cast<float>(p.Z());
            // Stored normals come first, then an estimate from the surface at the node's UV
            // position. With neither, the normal starts out as the z direction.
            gp_Dir normal(0, 0, 1);
            if (triangulation->HasNormals()) {
                normal = triangulation->Normal(n);
            } else if (!surface.IsNull() && triangulation->HasUVNodes()) {
                GeomLib::NormEstim(surface, triangulation->UVNode(n), 1e-7, normal);
            }
            normal.Transform(surfaceLocation.Transformation());
            // A reversed face has its outside on the other side of the surface. The normals are
            // turned here and the winding below; the two must change together or they would
            // disagree.
            if (reversed) {
                normal.Reverse();
            }
            normalOut[0] = static_cast<float>(normal.X());
            normalOut[1] = static_cast<float>(normal.Y());
            normalOut[2] = static_cast<float>(normal.Z());
        }
        const int triangles = triangulation->NbTriangles();
        auto* offsets = new (std::nothrow) VELMDynamicArray<int>;
        int* out = nullptr;
        if (!offsets || offsets->AppendUninitialized(3 * triangles, out).IsFailure()) {
            delete offsets;
            return Fail("out of memory for face " + pid);
        }
        for (int t = 1; t <= triangles; ++t, out += 3) {
            int a, b, c;
            triangulation->Triangle(t).Get(a, b, c);
            if (reversed) {
                // Triangle (1,2,3) of a reversed face becomes (1,3,2) and is written as offsets 0,
                // 6, 3.
                std::swap(b, c);
            }
            out[0] = 3 * (a - 1);
            out[1] = 3 * (b - 1);
            out[2] = 3 * (c - 1);
        }
        // The list passes to NewMesh here, which also disposes of it on failure, so it must not be
        // deleted below.
        VELMDefaultVisualizationMeshHandle mesh =
            NewMesh(m_xyz.data(), m_normals.data(), nodes, offsets, color, VELMString(pid.c_str()));
        if (!mesh || body.AddFace(mesh).IsFailure()) {
            return Fail("out of memory for face " + pid);
        }
        ++m_report.faces;
        m_report.triangles += triangles;
        return true;
    }

    // One polyline per edge, through the nodes the mesh of its first face placed on it.
    bool AddEdges(const TopoDS_Shape& shape, Part& part) {
        // Maps each edge once with the faces around it. The index goes into the PID, so an edge
        // skipped below leaves a gap and does not shift the others.
        TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
        TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
        for (int index = 1; index <= edgeFaces.Extent(); ++index) {
            const TopoDS_Edge& edge = TopoDS::Edge(edgeFaces.FindKey(index));
            // A degenerated edge, such as the pole of a sphere, is a single point in space and has
            // no line to draw.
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
                // The polygon lists the numbers of the triangulation's nodes along the edge, so
                // the polyline runs exactly through corners of the mesh.
                const Handle(Poly_PolygonOnTriangulation)& polygon =
                    BRep_Tool::PolygonOnTriangulation(edge, triangulation, location);
                if (polygon.IsNull()) {
                    continue;
                }
                for (int node : polygon->Nodes()) {
                    const gp_Pnt p =
                        triangulation->Node(node).Transformed(location.Transformation());
                    if (!IsFloatPoint(p.XYZ())) {
                        // The whole edge is dropped, since leaving out one point would join its
                        // neighbours by a false segment.
                        xyz.clear();
                        break;
                    }
                    xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                           static_cast<float>(p.Z())});
                }
                // Reached once a face has supplied a polygon; going on would append the same edge
                // again from the neighbouring face.
                break;
            }
            // Covers edges with no meshed face as well as those dropped for a point out of range.
            if (xyz.empty()) {
                continue;
            }
            // Created with the first polyline, so that a part without any keeps a null wire body,
            // which BuildLabel allows for.
            if (!part.edges) {
                part.edges = new (std::nothrow) VELMDefaultVisualizationWireBody;
                if (!part.edges ||
                    part.edges->SetPID(VELMString((part.entry + "/edges").c_str())).IsFailure()) {
                    return Fail("out of memory for the edges of " + part.entry);
                }
            }
            VELMDefaultVisualizationPolylineHandle polyline = NewPolyline(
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
    // Keyed by label entry. The faces held here also keep alive the shapes whose addresses are the
    // keys of m_pendingUsers.
    std::map<std::string, Part> m_parts;
    ColorCache m_colors;
    std::vector<float> m_xyz, m_normals; // one face's, reused
    bool m_listed = false;
    // How many parts not yet built have each face (parts may share faces): a face's
    // triangulation is released once the last of them is in the model.
    std::unordered_map<const TopoDS_TShape*, int> m_pendingUsers;
};

BrepBuilder::BrepBuilder(const Handle(TDocStd_Document) & document, StepReport& report,
                         std::string& error)
    : m_impl(new Impl(document, report, error)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
BrepBuilder::~BrepBuilder() = default;

bool BrepBuilder::Build(const TDF_LabelSequence& freeShapes,
                        VELMDefaultVisualizationSceneGraphNode& geometry) {
    return m_impl->Build(freeShapes, geometry);
}

void BrepBuilder::ListParts(const TDF_LabelSequence& freeShapes) {
    m_impl->ListParts(freeShapes);
}

std::vector<std::string> BrepBuilder::FacePIDs(const TDF_Label& label) const {
    return m_impl->FacePIDs(label);
}

} // namespace step
} // namespace velmscene

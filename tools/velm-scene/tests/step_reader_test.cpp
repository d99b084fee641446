// SPDX-License-Identifier: Apache-2.0
// The STEP reader against Open CASCADE's own reading of the same files: B-rep triangles placed
// in world space, the triangulated faces and drawn annotations of the NIST part, semantic
// dimensions and their links, views and captures; and the tool's answer to bad files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <BRep_Tool.hxx>
#include <Poly_Triangulation.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <StepData_StepModel.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <StepVisual_CoordinatesList.hxx>
#include <StepVisual_DraughtingModel.hxx>
#include <StepVisual_TessellatedAnnotationOccurrence.hxx>
#include <StepVisual_TessellatedCurveSet.hxx>
#include <StepVisual_TessellatedGeometricSet.hxx>
#include <TColStd_HSequenceOfInteger.hxx>
#include <TColgp_HArray1OfXYZ.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <TDocStd_Document.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDimTolObjects_DatumObject.hxx>
#include <XCAFDimTolObjects_DimensionObject.hxx>
#include <XCAFDimTolObjects_GeomToleranceObject.hxx>
#include <XCAFDoc_Datum.hxx>
#include <XCAFDoc_DimTolTool.hxx>
#include <XCAFDoc_Dimension.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_GeomTolerance.hxx>
#include <XCAFDoc_View.hxx>
#include <XCAFDoc_ViewTool.hxx>
#include <XCAFView_Object.hxx>
#include <XSControl_WorkSession.hxx>
#include <gtest/gtest.h>

#include "RunTool.h"
#include "SceneExtras.h"
#include "SceneWalk.h"
#include "WorldGeometry.h"
#include "readers/StepReader.h"
#include "readers/StepSemanticPmi.h"
#include "readers/StepTessellated.h"

namespace {

using Node = VELMVisualizationSceneGraphNode;
using velmscene::testing::Triangle;

std::string StepPath(const std::string& name) {
    return std::string(VELM_STEP_DATA) + "/" + name;
}

// A failed read is recorded with EXPECT, because gtest's ASSERT macros return void and can't stand
// in a function with a result. The caller therefore still gets a null pointer after a failure and
// has to check it before using the scene.
std::unique_ptr<velmscene::StepScene> Read(const std::string& name) {
    std::string error;
    bool fileFault = false;
    std::unique_ptr<velmscene::StepScene> scene =
        velmscene::ReadStep(StepPath(name), velmscene::StepOptions(), error, fileFault);
    EXPECT_TRUE(scene) << name << ": " << error;
    return scene;
}

// The status of GetSceneRoot is dropped. If the call fails without setting root, the result is
// null, so a null here means the scene has no usable root.
Node* RootOf(velmscene::StepScene& scene) {
    VELMVisualizationExporter& consumer = scene.merged;
    Node* root = nullptr;
    consumer.GetSceneRoot(root);
    return root;
}

// Every node below node, itself included, in tree order.
void Collect(Node& node, std::vector<Node*>& nodes) {
    // The parent goes in before its children, so nodes[0] is the root of the walk. Nodes are
    // appended to whatever the vector already holds; a caller that reuses one has to clear it
    // first.
    nodes.push_back(&node);
    for (Node* child : velmscene::ChildrenOf(node)) {
        Collect(*child, nodes);
    }
}

// The points of a wire or mesh.
template <class Primitive> std::vector<float> PointsOf(Primitive& primitive) {
    VELMVisualizationPointsArray* array = nullptr;
    const float* xyz = nullptr;
    int count = 0;
    // A failure of either call gives an empty vector, so callers that need points compare the size
    // or check offsets against it before indexing.
    if (primitive.GetPoints(array).IsFailure() || array->GetPoints(xyz, count).IsFailure()) {
        return {};
    }
    // count is in points and each point takes three floats: 2 points copy 6 floats.
    return std::vector<float>(xyz, xyz + 3 * count);
}

// What a read scene holds, by PID: every face mesh of every body, a body shared by several
// leaves counted once (a PID twice is then a fault), and every annotation body.
struct Contents {
    // Keyed by PID. The first mesh with a PID keeps the entry, and later ones add to
    // repeatedFacePIDs.
    std::map<std::string, VELMVisualizationMesh*> faces;
    std::map<std::string, VELMVisualizationPMIBody*> annotations;
    int repeatedFacePIDs = 0;
};

Contents ContentsOf(Node& root) {
    Contents contents;
    std::vector<Node*> nodes;
    Collect(root, nodes);
    // Bodies already visited. Without it, a body held by three leaves would have its faces read
    // three times and its PIDs reported as repeated.
    std::set<VELMVisualizationMeshBody*> seen;
    for (Node* node : nodes) {
        VELMVisualizationMeshBody* body = nullptr;
        // Stays 0 for a node without a body and for a body met before, so the face loop below does
        // nothing for them and body is not dereferenced.
        int count = 0;
        // The order of the two conditions matters: a body enters the set only after the node has
        // been found to have one.
        if (node->GetVisualizationMeshBody(body).IsSuccess() && seen.insert(body).second) {
            body->GetFaceCount(count);
        }
        for (int i = 0; i < count; ++i) {
            VELMVisualizationMesh* mesh = nullptr;
            VELMString pid;
            body->GetFace(i, mesh);
            mesh->GetPID(pid);
            // emplace leaves an existing entry alone and returns false in second. Three different
            // meshes with one PID give one entry and a count of 2.
            contents.repeatedFacePIDs += contents.faces.emplace(pid.toUTF8(), mesh).second ? 0 : 1;
        }
        VELMVisualizationPMIBody* pmi = nullptr;
        if (node->GetVisualizationPMIBody(pmi).IsSuccess()) {
            VELMString pid;
            pmi->GetPID(pid);
            contents.annotations[pid.toUTF8()] = pmi;
        }
    }
    return contents;
}

// The number of links of an annotation, each checked to name a face that exists.
int CheckedLinks(const Contents& contents, const std::string& annotation) {
    const VELMDynamicArray<VELMPersistentID>* links = nullptr;
    const VELMVisualizationPMIBody& body = *contents.annotations.at(annotation);
    // An annotation whose links can't be fetched counts as having none. The lookup above uses
    // at(), so the PID passed in has to be one that ContentsOf collected.
    const int count = body.GetLinkPIDs(links).IsSuccess() ? links->Count() : 0;
    for (int k = 0; k < count; ++k) {
        EXPECT_EQ(contents.faces.count((*links)[k].GetText().toUTF8()), 1u)
            << annotation << " links " << (*links)[k].GetText().toUTF8();
    }
    return count;
}

// The triangles of a mesh as their corners, in the mesh's winding.
void AppendTriangles(VELMVisualizationMesh& mesh, std::vector<Triangle>& triangles) {
    // The ASSERTs below leave just this function, with the triangles found so far already
    // appended. Callers wrap the call in ASSERT_NO_FATAL_FAILURE so that their own test stops as
    // well.
    const std::vector<float> xyz = PointsOf(mesh);
    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    ASSERT_TRUE(mesh.GetMeshDefinition(tessellations, color).IsSuccess());
    int entries = 0;
    tessellations->GetTessellationCount(entries);
    for (int entry = 0; entry < entries; ++entry) {
        VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format;
        const int* data = nullptr;
        int count = 0;
        ASSERT_TRUE(tessellations->GetTessellationData(entry, format, data, count).IsSuccess());
        // The loop below takes the indices three at a time, which is right for a plain triangle
        // list but not for strips or fans.
        ASSERT_EQ(format, velmscene::kTriangleList);
        for (int i = 0; i + 2 < count; i += 3) {
            Triangle triangle;
            for (int k = 0; k < 3; ++k) {
                // The tessellation data holds offsets into the flat float array, not point
                // numbers: the point with index 4 is stored as 12.
                const int offset = data[i + k];
                // An offset has to start a point and leave room for its three floats. With 5
                // points there are 15 floats, so 12 is the last valid offset, and 13 or 15 fail
                // here before anything is copied.
                ASSERT_TRUE(offset >= 0 && offset % 3 == 0 &&
                            offset + 2 < static_cast<int>(xyz.size()))
                    << offset;
                // Corner k fills floats 3k to 3k + 2 of the triangle, so the corners keep the
                // order of the index data and with it the winding.
                std::copy(xyz.begin() + offset, xyz.begin() + offset + 3, triangle.begin() + 3 * k);
            }
            triangles.push_back(triangle);
        }
    }
}

// The reference side of the comparisons: a test file read into an Open CASCADE document of its
// own, which is closed again when the object goes out of scope. Faults in the constructor are
// recorded with EXPECT, since gtest's ASSERT macros can't be used in a constructor.
struct OcctDocument {
    explicit OcctDocument(const std::string& name) {
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
        // Done before ReadFile and Transfer, so that the settings are in place for both.
        velmscene::ConfigureReader(reader);
        EXPECT_EQ(reader.ReadFile(StepPath(name).c_str()), IFSelect_RetDone);
        // The value is in metres per unit. It has to be set before Transfer, which scales the
        // shapes to the document's unit; set afterwards, it would not change coordinates already
        // transferred.
        XCAFDoc_DocumentTool::SetLengthUnit(document, 0.001); // the test files are in mm
        EXPECT_TRUE(reader.Transfer(document));
    }
    ~OcctDocument() { XCAFApp_Application::GetApplication()->Close(document); }
    // The entities of the file as the work session holds them, before their translation into the
    // document. The NIST test needs them for the entity numbers that its annotation PIDs are built
    // from.
    Handle(StepData_StepModel) Model() {
        return Handle(StepData_StepModel)::DownCast(reader.Reader().WS()->Model());
    }
    STEPCAFControl_Reader reader;
    Handle(TDocStd_Document) document;
};

class BrepFiles : public ::testing::TestWithParam<const char*> {};

// Open CASCADE meshes the shapes of its own document with the deflections the read used and
// places each face by its full location; the reader's tree, baked, must hold the same
// triangles.
TEST_P(BrepFiles, WorldTrianglesEqualOpenCascadesOwnMeshing) {
    std::unique_ptr<velmscene::StepScene> scene = Read(GetParam());
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->report.unmeshedFaces, 0);
    EXPECT_EQ(scene->report.unit, VELM_UNIT_MILLIMETER);
    Node* root = RootOf(*scene);
    ASSERT_NE(root, nullptr);

    std::vector<Node*> nodes;
    Collect(*root, nodes);
    // A shared body enters the set once but adds to leaves at each node that holds it. Two leaves
    // with one body give 1 part and 2 instances.
    std::set<VELMVisualizationMeshBody*> bodies;
    int leaves = 0;
    for (Node* node : nodes) {
        VELMVisualizationMeshBody* body = nullptr;
        if (node->GetVisualizationMeshBody(body).IsSuccess()) {
            bodies.insert(body);
            ++leaves;
        }
    }
    EXPECT_EQ(static_cast<int>(bodies.size()), scene->report.parts);
    EXPECT_EQ(leaves, scene->report.instances);

    std::string error;
    // Instances are separated before baking because a body shared by several leaves has room for
    // just one set of world coordinates. The counts above describe the tree as it was read, so
    // they are compared before these calls change it.
    ASSERT_TRUE(velmscene::SeparateInstances(*root, error)) << error;
    ASSERT_TRUE(velmscene::Bake(*root, error)) << error;
    std::vector<Triangle> found;
    // Collected afresh after the tree was changed. Collect appends, so without the clear the
    // earlier pointers would stay in the list.
    nodes.clear();
    Collect(*root, nodes);
    for (Node* node : nodes) {
        VELMVisualizationMeshBody* body = nullptr;
        if (node->GetVisualizationMeshBody(body).IsFailure()) {
            continue;
        }
        int faces = 0;
        body->GetFaceCount(faces);
        for (int i = 0; i < faces; ++i) {
            VELMVisualizationMesh* mesh = nullptr;
            ASSERT_TRUE(body->GetFace(i, mesh).IsSuccess());
            ASSERT_NO_FATAL_FAILURE(AppendTriangles(*mesh, found));
        }
    }

    OcctDocument reference(GetParam());
    const TopoDS_Compound all = velmscene::FreeShapesOf(reference.document);
    // Uses the deflection the read reported. A different one would divide curved faces
    // differently, and the triangles could not be matched one to one.
    velmscene::MeshShapes(all, scene->report.linearDeflection, velmscene::StepOptions());
    std::vector<Triangle> expected;
    // The largest absolute coordinate of the expected triangles, which scales the matching
    // tolerance: a model reaching 200 mm from the origin is compared within 0.002 mm.
    float extent = 0;
    for (TopExp_Explorer explorer(all, TopAbs_FACE); explorer.More(); explorer.Next()) {
        // Filled by Triangulation with the placement of the face. The nodes of the triangulation
        // are in the face's own frame until this is applied.
        TopLoc_Location location;
        const Handle(Poly_Triangulation)& triangulation =
            BRep_Tool::Triangulation(TopoDS::Face(explorer.Current()), location);
        ASSERT_FALSE(triangulation.IsNull());
        // A reversed face is drawn with its triangles turned over, as Open CASCADE's own
        // mesh writers do.
        const bool reversed = explorer.Current().Orientation() == TopAbs_REVERSED;
        // Open CASCADE numbers triangles and their nodes from 1, so the loop includes NbTriangles
        // and the node numbers are passed to Node unchanged.
        for (int t = 1; t <= triangulation->NbTriangles(); ++t) {
            int n[3];
            triangulation->Triangle(t).Get(n[0], n[1], n[2]);
            if (reversed) {
                // Exchanging two corners turns the winding round: (1, 2, 3) becomes (1, 3, 2),
                // with the same points.
                std::swap(n[1], n[2]);
            }
            Triangle triangle;
            for (int k = 0; k < 3; ++k) {
                const gp_Pnt p = triangulation->Node(n[k]).Transformed(location.Transformation());
                triangle[3 * k] = static_cast<float>(p.X());
                triangle[3 * k + 1] = static_cast<float>(p.Y());
                triangle[3 * k + 2] = static_cast<float>(p.Z());
                extent = std::max({extent, std::fabs(triangle[3 * k]),
                                   std::fabs(triangle[3 * k + 1]), std::fabs(triangle[3 * k + 2])});
            }
            expected.push_back(triangle);
        }
    }
    // Same triangles, same winding, within a tolerance of the model's size.
    EXPECT_EQ(velmscene::testing::Unmatched(expected, found, 1e-5f * extent), "");
}

INSTANTIATE_TEST_SUITE_P(Step, BrepFiles,
                         ::testing::Values("as1-oc-214-mat.stp", "screw.step", "linkrods.step"));

TEST(StepReader, AssemblyInstancesShareTheirBodies) {
    std::unique_ptr<velmscene::StepScene> scene = Read("as1-oc-214-mat.stp");
    ASSERT_TRUE(scene);
    EXPECT_GT(scene->report.instances, scene->report.parts);
    std::vector<Node*> nodes;
    Collect(*RootOf(*scene), nodes);
    // The number of leaves that hold each body. A body in three leaves has the value 3 here, but
    // adds 1 to shared below.
    std::map<VELMVisualizationMeshBody*, int> holders;
    for (Node* node : nodes) {
        VELMVisualizationMeshBody* body = nullptr;
        if (node->GetVisualizationMeshBody(body).IsSuccess()) {
            ++holders[body];
            VELMVisualizationTransform* transform = nullptr;
            node->GetTransform(transform); // placements are on the nodes, not in the bodies
        }
    }
    int shared = 0;
    for (const auto& holder : holders) {
        shared += holder.second > 1 ? 1 : 0;
    }
    EXPECT_GT(shared, 0);
}

TEST(StepReader, FacePIDsAreTheSameOnEveryRead) {
    // The PIDs of two separate reads. They come out of a map in sorted order, so the comparison
    // covers which PIDs exist and not the order of the faces in the scene.
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& pids : runs) {
        std::unique_ptr<velmscene::StepScene> scene = Read("as1-oc-214-mat.stp");
        ASSERT_TRUE(scene);
        const Contents contents = ContentsOf(*RootOf(*scene));
        // The map holds a repeated PID once, so the lists alone would not show a repeat; this
        // count does.
        EXPECT_EQ(contents.repeatedFacePIDs, 0);
        for (const auto& face : contents.faces) {
            pids.push_back(face.first);
        }
    }
    // Two reads that both found no faces would compare equal, so an empty list has to fail by
    // itself.
    EXPECT_FALSE(runs[0].empty());
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(StepReader, StripsAndFansBecomeTrianglesFacingOneWay) {
    struct Case {
        // The first two are the inputs, as point numbers, and triangles is the expected list,
        // three numbers to a triangle.
        std::vector<int> strip, fan, triangles;
    };
    // In a strip each point after the second makes a triangle with the two before it, and every
    // second triangle has its first two points exchanged: 1 2 3 4 5 gives 1 2 3, then 3 2 4, then
    // 3 4 5. In the joined strip the triples at positions 1 to 4 repeat a point and are dropped.
    // The one at position 5 is odd, so 4 5 6 comes out as 5 4 6. Two points alone make no
    // triangle.
    const Case cases[] = {
        {{1, 2, 3, 4, 5}, {}, {1, 2, 3, 3, 2, 4, 3, 4, 5}},
        {{}, {1, 2, 3, 4}, {1, 2, 3, 1, 3, 4}},
        // A repeated point joins two strips: its degenerate triangles are dropped, and still
        // count for the alternation.
        {{1, 2, 3, 3, 4, 4, 5, 6}, {}, {1, 2, 3, 5, 4, 6}},
        {{1, 2}, {7, 8}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> triangles;
        // Both functions add to the same vector, strip first, so a case that fills both inputs has
        // to list its strip triangles first.
        velmscene::step::AppendStripTriangles(c.strip, triangles);
        velmscene::step::AppendFanTriangles(c.fan, triangles);
        EXPECT_EQ(triangles, c.triangles);
    }
}

TEST(StepReader, NistPartArrivesWholeWithItsColorsPolylinesAndViews) {
    std::unique_ptr<velmscene::StepScene> scene = Read("nist_ftc_08_asme1_ap242-2.stp");
    ASSERT_TRUE(scene);
    Node* root = RootOf(*scene);
    ASSERT_NE(root, nullptr);
    const Contents contents = ContentsOf(*root);
    EXPECT_EQ(contents.faces.size(), 273u);
    EXPECT_EQ(contents.repeatedFacePIDs, 0);
    int colored = 0;
    for (const auto& face : contents.faces) {
        VELMVisualizationTessellationArray* tessellations = nullptr;
        VELMVisualizationColor* color = nullptr;
        ASSERT_TRUE(face.second->GetMeshDefinition(tessellations, color).IsSuccess());
        // A null color means that the mesh has none of its own. Of the 273 faces, one is expected
        // to be like that.
        colored += color ? 1 : 0;
        std::vector<Triangle> triangles;
        ASSERT_NO_FATAL_FAILURE(AppendTriangles(*face.second, triangles));
        EXPECT_FALSE(triangles.empty()) << face.first;
    }
    EXPECT_EQ(colored, 272); // the file styles 272 of its faces

    // Every link names a face that exists; the flatness and position tolerances all apply to
    // some.
    int linkedTolerances = 0, tolerances = 0;
    for (const auto& annotation : contents.annotations) {
        const int links = CheckedLinks(contents, annotation.first);
        VELMString name;
        annotation.second->GetDisplayName(name);
        // find() == 0 accepts just the names that begin with the word, so a name with it further
        // in is not counted.
        if (name.toUTF8().find("Flatness") == 0 || name.toUTF8().find("Position") == 0) {
            ++tolerances;
            linkedTolerances += links > 0 ? 1 : 0;
        }
    }
    // Keeps the next comparison from passing as 0 == 0 when no name matches.
    EXPECT_GT(tolerances, 0);
    EXPECT_EQ(linkedTolerances, tolerances);
    const std::map<std::string, VELMVisualizationPMIBody*>& annotations = contents.annotations;

    // Every curve of every tessellated annotation occurrence, point for point.
    OcctDocument reference("nist_ftc_08_asme1_ap242-2.stp");
    Handle(StepData_StepModel) model = reference.Model();
    long long curves = 0;
    int occurrences = 0;
    // Camera name to the annotation PIDs of its draughting model, in the order the model lists
    // them. The captures are compared with these lists further down, order included.
    std::map<std::string, std::vector<std::string>> shownBy;
    for (int i = 1; i <= model->NbEntities(); ++i) {
        // DownCast gives a null handle for an entity of another type, and a null handle counts as
        // false, so this block runs for draughting models alone.
        if (Handle(StepVisual_DraughtingModel) drawing =
                Handle(StepVisual_DraughtingModel)::DownCast(model->Value(i))) {
            std::string camera;
            std::vector<std::string> shown;
            for (int k = 1; k <= drawing->NbItems(); ++k) {
                if (auto d3 = Handle(StepVisual_CameraModelD3)::DownCast(drawing->ItemsValue(k))) {
                    camera = d3->Name()->ToCString();
                } else if (drawing->ItemsValue(k)->IsKind(
                               STANDARD_TYPE(StepVisual_TessellatedAnnotationOccurrence))) {
                    // The PID is the entity's number in the file behind a prefix: entity #123
                    // becomes "TAO#123". Items that are neither a camera nor such an occurrence
                    // are passed over.
                    shown.push_back("TAO#" +
                                    std::to_string(model->IdentLabel(drawing->ItemsValue(k))));
                }
            }
            // The camera may come after the annotations in the item list, so the list is stored
            // once all items have been seen. A draughting model without a named camera is left
            // out.
            if (!camera.empty()) {
                shownBy[camera] = shown;
            }
        }
        auto occurrence =
            Handle(StepVisual_TessellatedAnnotationOccurrence)::DownCast(model->Value(i));
        if (occurrence.IsNull()) {
            continue;
        }
        ++occurrences;
        const std::string pid = "TAO#" + std::to_string(model->IdentLabel(occurrence));
        // Stops the test with the missing PID in the message; without it, at() on the next line
        // would throw.
        ASSERT_EQ(annotations.count(pid), 1u) << pid;
        VELMVisualizationPMIBody& body = *annotations.at(pid);
        // Counts on through all curve sets of the occurrence. If the first set has 3 curves, they
        // are wires 0 to 2 and the second set starts at wire 3, so the body has to keep the file's
        // order.
        int wire = 0;
        auto set = Handle(StepVisual_TessellatedGeometricSet)::DownCast(occurrence->Item());
        ASSERT_FALSE(set.IsNull());
        for (const Handle(StepVisual_TessellatedItem) & item : *set->Items()) {
            auto curveSet = Handle(StepVisual_TessellatedCurveSet)::DownCast(item);
            ASSERT_FALSE(curveSet.IsNull());
            // The curves hold positions in this list, counted from 1, and not coordinates of their
            // own.
            const TColgp_HArray1OfXYZ& points = *curveSet->CoordList()->Points();
            for (const Handle(TColStd_HSequenceOfInteger) & curve : *curveSet->Curves()) {
                VELMVisualizationWire* polyline = nullptr;
                ASSERT_TRUE(body.GetWire(wire++, polyline).IsSuccess()) << pid;
                const std::vector<float> xyz = PointsOf(*polyline);
                // Has to stop the test on a mismatch, because the loop below indexes xyz by the
                // length of the curve.
                ASSERT_EQ(xyz.size(), static_cast<std::size_t>(3 * curve->Length())) << pid;
                for (int k = 1; k <= curve->Length(); ++k) {
                    const gp_XYZ& p = points.Value(curve->Value(k));
                    // Compared exactly, without a tolerance: both sides are the file's double
                    // narrowed to float, so any placement or rounding applied on the way would
                    // show.
                    EXPECT_EQ(xyz[3 * (k - 1)], static_cast<float>(p.X()));
                    EXPECT_EQ(xyz[3 * (k - 1) + 1], static_cast<float>(p.Y()));
                    EXPECT_EQ(xyz[3 * (k - 1) + 2], static_cast<float>(p.Z()));
                }
                ++curves;
            }
        }
        int wires = 0;
        body.GetWireCount(wires);
        // wire now equals the number of curves in the file, so this finds wires beyond those
        // compared above.
        EXPECT_EQ(wires, wire) << pid;
    }
    EXPECT_EQ(occurrences, 60);
    EXPECT_EQ(curves, scene->report.polylines);
    // Each occurrence was found under its own PID, so equal counts mean that the scene holds no
    // further annotations.
    EXPECT_EQ(static_cast<std::size_t>(occurrences), annotations.size());

    // The four views, and each capture shows what its view's draughting model lists.
    VELMVisualizationExporter& consumer = scene->merged;
    VELMVisualizationCaptureArray* captures = nullptr;
    ASSERT_TRUE(consumer.GetCaptures(captures).IsSuccess());
    int count = 0;
    captures->GetCaptureCount(count);
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        VELMVisualizationCapture* capture = nullptr;
        ASSERT_TRUE(captures->GetCapture(i, capture).IsSuccess());
        VELMString name;
        capture->GetDisplayName(name);
        VELMVisualizationPIDArray* pids = nullptr;
        ASSERT_TRUE(capture->GetAnnotationPIDs(pids).IsSuccess());
        std::vector<std::string> shown;
        int pidCount = 0;
        pids->GetPIDCount(pidCount);
        for (int k = 0; k < pidCount; ++k) {
            VELMString pid;
            pids->GetPID(k, pid);
            shown.push_back(pid.toUTF8());
            EXPECT_EQ(annotations.count(pid.toUTF8()), 1u) << pid.toUTF8();
        }
        // For a name that is not in shownBy, operator[] below makes an empty list. An empty
        // capture would then compare equal, and this line is what makes it fail.
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(shown, shownBy[name.toUTF8()]) << name.toUTF8();
    }
}

// Views and captures against Open CASCADE's view tool: names, directions, shown annotations.
void ExpectViewsAsOpenCascadeReadsThem(const std::string& file) {
    std::unique_ptr<velmscene::StepScene> scene = Read(file);
    ASSERT_TRUE(scene);
    OcctDocument reference(file);
    Handle(XCAFDoc_ViewTool) tool = XCAFDoc_DocumentTool::ViewTool(reference.document->Main());
    TDF_LabelSequence labels;
    tool->GetViewLabels(labels);
    VELMVisualizationExporter& consumer = scene->merged;
    VELMVisualizationViewArray* views = nullptr;
    VELMVisualizationCaptureArray* captures = nullptr;
    ASSERT_TRUE(consumer.GetViews(views).IsSuccess());
    ASSERT_TRUE(consumer.GetCaptures(captures).IsSuccess());
    int viewCount = 0, captureCount = 0;
    views->GetViewCount(viewCount);
    captures->GetCaptureCount(captureCount);
    // View i and capture i are compared with label i + 1, as label sequences count from 1. The
    // counts have to agree before the loop, and the order has to be the same on both sides.
    ASSERT_EQ(viewCount, labels.Length());
    ASSERT_EQ(captureCount, labels.Length());
    for (int i = 0; i < viewCount; ++i) {
        Handle(XCAFDoc_View) attribute;
        ASSERT_TRUE(labels.Value(i + 1).FindAttribute(XCAFDoc_View::GetID(), attribute));
        Handle(XCAFView_Object) object = attribute->GetObject();
        VELMVisualizationView* view = nullptr;
        VELMVisualizationCapture* capture = nullptr;
        ASSERT_TRUE(views->GetView(i, view).IsSuccess());
        ASSERT_TRUE(captures->GetCapture(i, capture).IsSuccess());
        VELMString name;
        view->GetDisplayName(name);
        EXPECT_EQ(name.toUTF8(), object->Name()->ToCString());
        float origin[3], look[3], up[3];
        ASSERT_TRUE(view->GetViewAxis(origin, look, up).IsSuccess());
        EXPECT_FLOAT_EQ(look[0], static_cast<float>(object->ViewDirection().X()));
        EXPECT_FLOAT_EQ(look[1], static_cast<float>(object->ViewDirection().Y()));
        EXPECT_FLOAT_EQ(look[2], static_cast<float>(object->ViewDirection().Z()));
        VELMVisualizationCamera* camera = nullptr;
        ASSERT_TRUE(capture->GetCamera(camera).IsSuccess());
        float eye[3], target[3], vector[3];
        ASSERT_TRUE(camera->GetOrientation(eye, target, vector).IsSuccess());
        // The view gives a direction and the camera two points, so the difference of the points is
        // divided by its length before the two are compared. If eye and target coincide, the
        // result is not a number and the EXPECT_NEAR fails.
        const float length = std::sqrt((target[0] - eye[0]) * (target[0] - eye[0]) +
                                       (target[1] - eye[1]) * (target[1] - eye[1]) +
                                       (target[2] - eye[2]) * (target[2] - eye[2]));
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR((target[k] - eye[k]) / length, look[k], 1e-5);
            EXPECT_FLOAT_EQ(vector[k], up[k]);
        }
        TDF_LabelSequence clipping;
        tool->GetRefClippingPlaneLabel(labels.Value(i + 1), clipping);
        float a, b, c, d;
        // Success of the call stands for the presence of a clipping plane. Just that is compared
        // with the labels; the four coefficients are not looked at.
        EXPECT_EQ(capture->GetClippingPlaneCoefficients(a, b, c, d).IsSuccess(),
                  !clipping.IsEmpty());
        TDF_LabelSequence annotations;
        tool->GetRefGDTLabel(labels.Value(i + 1), annotations);
        VELMVisualizationPIDArray* pids = nullptr;
        ASSERT_TRUE(capture->GetAnnotationPIDs(pids).IsSuccess());
        int pidCount = 0;
        pids->GetPIDCount(pidCount);
        VELMString first;
        // A capture with no PIDs while the document has annotations does not take this way out: it
        // reaches the count below and fails there. The kind of PID is judged by the first one,
        // where rfind with position 0 tests for the prefix.
        if (annotations.IsEmpty() || (pidCount > 0 && pids->GetPID(0, first).IsSuccess() &&
                                      first.toUTF8().rfind("PMI:", 0) != 0)) {
            continue; // drawn or generated annotations: the NIST and semantic PMI tests check them
        }
        ASSERT_EQ(pidCount, annotations.Length());
        for (int k = 0; k < pidCount; ++k) {
            VELMString pid;
            pids->GetPID(k, pid);
            // The entry is the label's path in the document tree, such as 0:1:4:3, which makes the
            // PID "PMI:0:1:4:3". Both lists have to be in the same order.
            TCollection_AsciiString entry;
            TDF_Tool::Entry(annotations.Value(k + 1), entry);
            EXPECT_EQ(pid.toUTF8(), std::string("PMI:") + entry.ToCString());
        }
    }
}

TEST(StepReader, ViewsAndCapturesEqualWhatOpenCascadeReads) {
    for (const char* file : {"bug32745_pmi1.stp", "nist_ftc_08_asme1_ap242-2.stp"}) {
        // Adds the file name to any failure message. A fatal failure inside the helper ends the
        // helper alone, so the next file is still checked.
        SCOPED_TRACE(file);
        ExpectViewsAsOpenCascadeReadsThem(file);
    }
}

using velmscene::testing::RunTool;

TEST(StepTool, BadFilesGetOneLineNamingFileAndReasonAndWriteNothing) {
    const std::string scratch = std::string(VELM_SCENE_SCRATCH) + "/step";
    std::filesystem::create_directories(scratch);
    // Returns the path, so that the table below can write a file and name it in one expression.
    // The stream is a temporary that closes at the end of its statement, which leaves the file
    // complete before the tool runs.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(scratch + "/" + name, std::ios::binary) << text;
        return scratch + "/" + name;
    };
    std::ifstream screw(StepPath("screw.step"), std::ios::binary);
    // The extra parentheses round the first iterator keep the line from being parsed as a function
    // declaration. The first half of this text becomes cut.step, with its opening intact and its
    // end gone.
    const std::string whole((std::istreambuf_iterator<char>(screw)),
                            std::istreambuf_iterator<char>());
    struct Case {
        std::string path, reason;
    };
    // The cases fail at successive stages: no file at all, a file that is not STEP, a STEP file
    // that stops halfway, and a well-formed one whose DATA section is empty.
    const Case cases[] = {
        {scratch + "/missing.step", "no such file"},
        {write("text.stp", "solid cube\nendsolid\n"), "not a STEP file"},
        {write("cut.step", whole.substr(0, whole.size() / 2)), "truncated"},
        {write("empty.step", "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
                             "FILE_NAME('','',(''),(''),'','','');\n"
                             "FILE_SCHEMA(('AUTOMOTIVE_DESIGN'));\nENDSEC;\nDATA;\nENDSEC;\n"
                             "END-ISO-10303-21;\n"),
         "holds no shapes"},
    };
    const std::string out = scratch + "/out.obj";
    for (const Case& c : cases) {
        // Clears any output of an earlier case or run, so that a file found after the run was
        // written by this one. Removing a file that isn't there is no error.
        std::filesystem::remove(out);
        std::string output;
        EXPECT_EQ(RunTool("import '" + c.path + "' --export '" + out + "'", output), 2) << output;
        // The reason is cut out of the output itself, after the first ": " that follows the path,
        // so this line checks the wording in front of it. The reason is checked on the next line.
        EXPECT_EQ(output, "velm-scene: cannot read " + c.path + ": " +
                              output.substr(output.find(": ", output.find(c.path)) + 2));
        EXPECT_NE(output.find(": " + c.reason), std::string::npos) << output;
        // One newline in all, so a second line of any kind, such as a library's own message, fails
        // the case if it is part of the output.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.path;
    }
}

TEST(StepTool, PrintsTheTreeThePmiTextsAndTheViews) {
    std::string output;
    ASSERT_EQ(RunTool("import '" + StepPath("bug32745_pmi1.stp") + "'", output), 0) << output;
    // rfind with position 0 matches at the start or not at all, so the tree has to be the first
    // thing printed.
    EXPECT_EQ(output.rfind("Root\n  Geometry\n", 0), 0u) << output;
    // The leading spaces are part of the check, as they show the depth in the tree: "
    // Dimensions" is one level below "  PMI". Each piece is searched for in the whole output, so
    // their order is not tested.
    for (const char* expected :
         {"  PMI\n", "    Dimensions\n", "      RadiusDimension (", "== Unit: millimetre",
          "  semantic radius dimension: type radius, value 25", "view 1 \"03\"",
          "capture 1 \"03\": orthographic", "clipped by"}) {
        EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
    }
}

} // namespace

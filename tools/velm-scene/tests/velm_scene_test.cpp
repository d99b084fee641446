// SPDX-License-Identifier: Apache-2.0
// velm-scene on real models: the node tree mirrored, baking against assimp's own world-space
// placement, and exports read back by assimp keeping every vertex and triangle.
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unordered_map>
#include <vector>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <gtest/gtest.h>

#include "RunTool.h"
#include "SceneWalk.h"
#include "TestModels.h"
#include "WorldGeometry.h"
#include "readers/AssimpReader.h"
#include "writers/AssimpWriter.h"

namespace {

using velmscene::ImportFlags;
using velmscene::testing::Tolerance;
using velmscene::testing::Uncovered;
using velmscene::testing::Unmatched;
using velmscene::testing::Vertex;
using velmscene::testing::WorldGeometry;

using velmscene::testing::ExpectSameTree;
using velmscene::testing::kModels;
using velmscene::testing::ModelPath;
using velmscene::testing::ReadWorld;

// Every vertex of every mesh of the visualization, read through the interfaces.
std::vector<Vertex> VisualizationVertices(const VELMVisualizationSceneGraphNode& root) {
    // The tree is walked with an explicit stack, so vertices come out in stack order, last child
    // first, and not in the order of the file's nodes.
    std::vector<Vertex> vertices;
    std::vector<const VELMVisualizationSceneGraphNode*> stack{&root};
    while (!stack.empty()) {
        const VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        int children = 0;
        node->GetChildCount(children);
        for (int i = 0; i < children; ++i) {
            VELMVisualizationSceneGraphNode* child = nullptr;
            node->GetChildAt(i, child);
            stack.push_back(child);
        }
        VELMVisualizationMeshBody* body = nullptr;
        int faces = 0;
        // A node without a mesh body makes the first call fail, and the short circuit then keeps
        // the null body from being used. The children are already on the stack, so skipping here
        // drops nothing below this node.
        if (node->GetVisualizationMeshBody(body).IsFailure() ||
            body->GetFaceCount(faces).IsFailure()) {
            continue;
        }
        for (int i = 0; i < faces; ++i) {
            VELMVisualizationMesh* mesh = nullptr;
            VELMVisualizationPointsArray* points = nullptr;
            const float* floats = nullptr;
            int count = 0;
            body->GetFace(i, mesh);
            mesh->GetPoints(points);
            points->GetPoints(floats, count);
            // The count is in points, not floats: with a count of 4, p ends at 3 and the last
            // float read is floats[11].
            for (int p = 0; p < count; ++p) {
                vertices.push_back({floats[3 * p], floats[3 * p + 1], floats[3 * p + 2]});
            }
        }
    }
    return vertices;
}

// A model read with the tool's flags and mirrored into a visualization.
struct Loaded {
    // The importer owns the scene it reads, so the two are kept together: the scene pointer is
    // valid only as long as this importer lives and reads no other file. The root likewise comes
    // from the exporter inside the visualization held here.
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    velmscene::Visualization visualization;
    velmscene::Losses losses;
    VELMVisualizationSceneGraphNode* root = nullptr;
};

// Fills an out parameter because ASSERT macros return from the enclosing function and so need one
// that returns void. A fatal failure ends only this function, which is why callers wrap the call
// in ASSERT_NO_FATAL_FAILURE before they touch the scene or the root.
void Load(const std::string& model, Loaded& loaded) {
    loaded.scene = loaded.importer.ReadFile(ModelPath(model), ImportFlags());
    ASSERT_NE(loaded.scene, nullptr) << loaded.importer.GetErrorString();
    std::string error;
    ASSERT_TRUE(
        velmscene::BuildVisualization(*loaded.scene, loaded.visualization, loaded.losses, error))
        << error;
    ASSERT_TRUE(loaded.visualization.exporter.GetSceneRoot(loaded.root).IsSuccess());
}

// Decomposes the matrix and accepts it when the scale along each axis is 1 within 1e-4: a factor
// of 1.00005 passes, 1.001 does not. Rotation and translation may have any value.
bool IsRigid(const aiMatrix4x4& m) {
    aiVector3D scaling, position;
    aiQuaternion rotation;
    m.Decompose(scaling, rotation, position);
    return std::fabs(scaling.x - 1) < 1e-4f && std::fabs(scaling.y - 1) < 1e-4f &&
           std::fabs(scaling.z - 1) < 1e-4f;
}

// Compares a file node and a visualization node, then their children pairwise (skipping the
// mesh leaf the import adds), and checks every accumulated transform is rigid.
void ExpectMirrors(const aiNode& source, const VELMVisualizationSceneGraphNode& node,
                   const aiScene& scene, const aiMatrix4x4& parent) {
    // The accumulated matrix serves the rigidity check and the recursion; the transform compared
    // below is the node's own, relative to its parent.
    const aiMatrix4x4 world = parent * source.mTransformation;
    EXPECT_TRUE(IsRigid(world)) << source.mName.C_Str();
    VELMString name;
    node.GetName(name);
    EXPECT_EQ(name.toUTF8(), source.mName.C_Str());
    VELMVisualizationTransform* transform = nullptr;
    ASSERT_TRUE(node.GetTransform(transform).IsSuccess());
    // Both directions of the conversion are plain copies, so the matrix comes back bit for bit.
    EXPECT_TRUE(velmscene::ToAssimpMatrix(*transform) == source.mTransformation)
        << source.mName.C_Str();
    int count = 0;
    node.GetChildCount(count);
    const VELMVisualizationSceneGraphNode* holder = &node;
    int first = 0;
    // A file node with both meshes and children gets its meshes on an extra first child, and the
    // file's children follow from index 1. With 2 meshes and 3 children the visualization node has
    // 4 children, and 4 - 1 gives the 3 expected. A node with meshes alone holds the body itself.
    if (source.mNumMeshes > 0 && source.mNumChildren > 0) {
        VELMVisualizationSceneGraphNode* leaf = nullptr;
        ASSERT_TRUE(node.GetChildAt(0, leaf).IsSuccess());
        leaf->GetName(name);
        EXPECT_TRUE(name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH));
        holder = leaf;
        first = 1;
    }
    // This must be fatal: the recursion at the end uses the file's child count to index the
    // visualization's children.
    ASSERT_EQ(count - first, static_cast<int>(source.mNumChildren)) << source.mName.C_Str();
    VELMVisualizationMeshBody* body = nullptr;
    int faces = 0;
    // Without a mesh body the face count stays 0, so the comparison that follows also checks that
    // a node without meshes in the file has no faces here.
    if (holder->GetVisualizationMeshBody(body).IsSuccess()) {
        body->GetFaceCount(faces);
    }
    ASSERT_EQ(faces, static_cast<int>(source.mNumMeshes)) << source.mName.C_Str();
    for (int i = 0; i < faces; ++i) {
        // Faces are expected in the order of the node's mesh list, whose entries are indices into
        // the scene's meshes, not meshes themselves.
        const aiMesh& mesh = *scene.mMeshes[source.mMeshes[i]];
        VELMVisualizationMesh* face = nullptr;
        VELMVisualizationTessellationArray* tessellations = nullptr;
        VELMVisualizationColor* color = nullptr;
        body->GetFace(i, face);
        ASSERT_TRUE(face->GetMeshDefinition(tessellations, color).IsSuccess());
        VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
        const int* data = nullptr;
        int entries = 0;
        int integers = 0;
        tessellations->GetTessellationCount(entries);
        // A mesh is expected as one single tessellation entry, which is why only entry 0 is read.
        ASSERT_EQ(entries, 1);
        tessellations->GetTessellationData(0, format, data, integers);
        EXPECT_EQ(format, velmscene::kTriangleList);
        // Three integers per triangle. The check is fatal because the loop below reads the data up
        // to that length.
        ASSERT_EQ(integers, static_cast<int>(3 * mesh.mNumFaces));
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
            for (int k = 0; k < 3; ++k) {
                // The visualization stores the offset of a vertex's x coordinate in the flat float
                // array, not the vertex number: vertex 4 is stored as 12.
                ASSERT_EQ(data[3 * f + k], 3 * static_cast<int>(mesh.mFaces[f].mIndices[k]));
            }
        }
        aiColor4D diffuse;
        std::uint16_t rgb[3] = {0, 0, 0};
        // The color is compared only when the material states a diffuse color; otherwise nothing
        // is required of it.
        if (scene.mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) ==
            AI_SUCCESS) {
            ASSERT_NE(color, nullptr);
            ASSERT_TRUE(color->GetRGBColor(rgb).IsSuccess());
            // Channels are clamped to 0..1 and scaled to 0..255, so 1.4 counts as 255. The half
            // step of tolerance allows for rounding to an integer: 0.5 scales to 127.5, for which
            // both 127 and 128 pass.
            EXPECT_NEAR(rgb[0], std::clamp(diffuse.r, 0.0f, 1.0f) * 255.0f, 0.5f);
            EXPECT_NEAR(rgb[2], std::clamp(diffuse.b, 0.0f, 1.0f) * 255.0f, 0.5f);
        }
    }
    // The children are shifted by one where the mesh leaf comes first. A fatal failure in a nested
    // call returns from that call alone, so the siblings are still compared and one run can report
    // several differing branches.
    for (unsigned int i = 0; i < source.mNumChildren; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        ASSERT_TRUE(node.GetChildAt(first + static_cast<int>(i), child).IsSuccess());
        ExpectMirrors(*source.mChildren[i], *child, scene, world);
    }
}

// The parameter is a model's name, which Load and ModelPath turn into a path; each test below runs
// once for every entry of kModels.
class ModelTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ModelTest, MirrorsTheNodeTreeMeshesAndColors) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load(GetParam(), loaded));
    VELMString name;
    loaded.root->GetName(name);
    EXPECT_TRUE(name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_ROOT));
    VELMVisualizationSceneGraphNode* geometry = nullptr;
    VELMVisualizationSceneGraphNode* top = nullptr;
    int count = 0;
    // The visualization puts two nodes of its own, root and geometry, above the file's tree. They
    // are checked here by name, since ExpectMirrors compares nodes that have a counterpart in the
    // file.
    ASSERT_TRUE(loaded.root->GetChildAt(0, geometry).IsSuccess());
    geometry->GetName(name);
    EXPECT_TRUE(name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY));
    geometry->GetChildCount(count);
    // The file's root node is the single child of the geometry node, and the comparison starts
    // from that pair.
    ASSERT_EQ(count, 1);
    geometry->GetChildAt(0, top);
    // A default aiMatrix4x4 is the identity, so the accumulated transform starts with the file
    // root's own matrix.
    ExpectMirrors(*loaded.scene->mRootNode, *top, *loaded.scene, aiMatrix4x4());
}

TEST_P(ModelTest, BakedVerticesAreAssimpsPreTransformedVertices) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load(GetParam(), loaded));
    std::string error;
    // Baking works in place on the loaded tree, so the vertices collected below are the moved
    // ones.
    ASSERT_TRUE(velmscene::Bake(*loaded.root, error)) << error;
    // The reference comes from a second read of the file by path, independent of the visualization
    // under test.
    const WorldGeometry reference = ReadWorld(ModelPath(GetParam()));
    // Guards the comparison: with an empty reference, a model that lost its vertices on both sides
    // could pass as a match.
    ASSERT_FALSE(reference.vertices.empty());
    // The comparison returns a description of what differs, and an empty string stands for a full
    // match, so a failure prints the details.
    EXPECT_EQ(
        Unmatched(reference.vertices, VisualizationVertices(*loaded.root), Tolerance(reference)),
        "");
}

// Exports read back keep every triangle and every vertex. glb (assimp's glTF exporter joins
// identical vertices), obj (shared positions) and stl (triangle corners) do not keep the
// vertex list itself, so there the set of distinct positions is compared; ply keeps the list.
// stl and ply have no node tree: those are written from the baked visualization.
struct ExportCase {
    // The extension ends the output path, and ExportFormatFor derives the format from that path.
    const char* extension;
    // When set, Bake runs before the export, so positions no longer depend on node transforms that
    // the format cannot hold.
    bool baked;
    // Chooses the vertex comparison: the whole list when set, otherwise the distinct positions.
    bool vertexList;
};

TEST_P(ModelTest, ExportsKeepEveryVertexAndTriangle) {
    const ExportCase cases[] = {
        {"glb", false, false}, {"obj", false, false}, {"stl", true, false}, {"ply", true, true}};
    // The reference and its tolerance come from the source model once and serve all four formats,
    // so each export is measured against the same geometry.
    const WorldGeometry reference = ReadWorld(ModelPath(GetParam()));
    const float tolerance = Tolerance(reference);
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.extension);
        // Loaded anew for each format, because baking changes the visualization in place and must
        // not carry over into another case.
        Loaded loaded;
        ASSERT_NO_FATAL_FAILURE(Load(GetParam(), loaded));
        std::string error;
        if (c.baked) {
            ASSERT_TRUE(velmscene::Bake(*loaded.root, error)) << error;
        }
        // The stem drops directories and the old extension: a model parts/wheel.obj exported as
        // glb goes to wheel.glb in the scratch directory.
        const std::string path = std::string(VELM_SCENE_SCRATCH) + "/" +
                                 std::filesystem::path(GetParam()).stem().string() + "." +
                                 c.extension;
        // These losses are the export's own; what was lost while reading the model is in
        // loaded.losses and is not judged here.
        velmscene::Losses losses;
        std::unique_ptr<aiScene> scene = velmscene::ToAssimpScene(
            loaded.visualization.exporter, velmscene::ExportFormatFor(path), losses, error);
        ASSERT_TRUE(scene) << error;
        EXPECT_FALSE(losses.Any());
        Assimp::Exporter exporter;
        // The format is derived from the same path as in the conversion above, so the scene is
        // prepared for the very format it is written in.
        ASSERT_EQ(exporter.Export(scene.get(), velmscene::ExportFormatFor(path), path), AI_SUCCESS)
            << exporter.GetErrorString();
        const WorldGeometry written = ReadWorld(path);
        EXPECT_EQ(Unmatched(reference.triangles, written.triangles, tolerance), "");
        if (c.vertexList) {
            EXPECT_EQ(Unmatched(reference.vertices, written.vertices, tolerance), "");
        } else {
            EXPECT_EQ(Uncovered(reference.vertices, written.vertices, tolerance), "");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Models, ModelTest, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, and the names must differ within the suite. A file
                             // my-part.v2.obj has the stem my-part.v2 and becomes my_part_v2, so
                             // two models must not end up with the same result.
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& c : name) {
                                 // The cast is needed because isalnum is undefined for negative
                                 // values, which a plain char outside ASCII can have.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The glb export keeps the node tree: names and transforms, read back by assimp.
TEST(GlbExport, KeepsTheNodeTree) {
    Loaded loaded;
    // The model is left unbaked on purpose of the check: the transforms have to be on the nodes
    // still for the comparison to say anything about them.
    ASSERT_NO_FATAL_FAILURE(Load(kModels[0], loaded));
    velmscene::Losses losses;
    std::string error;
    std::unique_ptr<aiScene> scene =
        velmscene::ToAssimpScene(loaded.visualization.exporter, "glb2", losses, error);
    ASSERT_TRUE(scene) << error;
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    const std::string path = std::string(VELM_SCENE_SCRATCH) + "/tree.glb";
    Assimp::Exporter exporter;
    ASSERT_EQ(exporter.Export(scene.get(), "glb2", path), AI_SUCCESS);
    // A second importer is needed: reading another file with loaded.importer would free the scene
    // that the comparison still uses.
    Assimp::Importer importer;
    const aiScene* back = importer.ReadFile(path, ImportFlags());
    ASSERT_NE(back, nullptr) << importer.GetErrorString();
    ExpectSameTree(*loaded.scene->mRootNode, *back->mRootNode);
}

// A mesh filled the documented way (triangles as offsets of x coordinates, as fill-scene and
// the README build it) is written whole, and reads back as the same mesh.
TEST(IndexRule, AMeshBuiltAsDocumentedGoesThroughUnchanged) {
    // A 10 by 10 square in the plane z = 0, as four corners of three floats each.
    const float corners[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const float up[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    // Dividing by 3 gives the vertex numbers: 0, 3, 6 are corners 0, 1, 2 and 0, 6, 9 are corners
    // 0, 2, 3, two triangles that share the diagonal.
    const int triangles[] = {0, 3, 6, 0, 6, 9};
    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    VELMDefaultVisualizationNormalsArrayHandle normals(new VELMDefaultVisualizationNormalsArray);
    VELMDefaultVisualizationTessellationArrayHandle facets(
        new VELMDefaultVisualizationTessellationArray);
    // Points and normals are counted in triples, so 12 floats are passed as 4, while the
    // tessellation further down is counted in single integers, 6 for two triangles. The results
    // are gathered with &= and checked once after the tree is complete.
    VELMResult result = points->SetPoints(corners, 4);
    result &= normals->SetNormals(up, 4);
    result &= facets->AddTessellationData(
        VELMVisualizationTessellationArray::VIZ_TESSELLATION_FORMAT_TRIANGLE_LIST, triangles, 6);
    VELMDefaultVisualizationMeshHandle face(new VELMDefaultVisualizationMesh);
    result &= face->SetMeshData(points, normals, facets, nullptr, nullptr);
    VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
    result &= body->AddFace(face);
    using Node = VELMDefaultVisualizationSceneGraphNode;
    VELMDefaultVisualizationSceneGraphNodeHandle root(new Node);
    VELMDefaultVisualizationSceneGraphNodeHandle geometry(new Node);
    VELMDefaultVisualizationSceneGraphNodeHandle plate(new Node);
    // The hand-built tree has the same two upper levels, root and geometry, that
    // MirrorsTheNodeTreeMeshesAndColors expects of an imported one.
    result &= root->SetName(Node::VELM_VIS_NODE_ROOT);
    result &= geometry->SetName(Node::VELM_VIS_NODE_GEOMETRY);
    result &= plate->SetName("Plate");
    result &= plate->SetVisualizationMeshBody(body);
    result &= geometry->AddChild(plate);
    result &= root->AddChild(geometry);
    ASSERT_TRUE(result.IsSuccess());

    velmscene::Visualization visualization;
    ASSERT_TRUE(visualization.exporter.SetSceneRoot(root).IsSuccess());
    velmscene::Losses losses;
    std::string error;
    std::unique_ptr<aiScene> scene =
        velmscene::ToAssimpScene(visualization.exporter, "plyb", losses, error);
    ASSERT_TRUE(scene) << error;
    EXPECT_FALSE(losses.Any());
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    const std::string path = std::string(VELM_SCENE_SCRATCH) + "/plate.ply";
    Assimp::Exporter exporter;
    ASSERT_EQ(exporter.Export(scene.get(), "plyb", path), AI_SUCCESS);
    Assimp::Importer importer;
    const aiScene* back = importer.ReadFile(path, ImportFlags());
    ASSERT_NE(back, nullptr) << importer.GetErrorString();
    // These counts are fatal checks because the loops below index the mesh with them. Four
    // vertices also show that the corners shared by the two triangles were not doubled.
    ASSERT_EQ(back->mNumMeshes, 1u);
    const aiMesh& mesh = *back->mMeshes[0];
    ASSERT_EQ(mesh.mNumVertices, 4u);
    ASSERT_EQ(mesh.mNumFaces, 2u);
    for (unsigned int f = 0; f < 2; ++f) {
        for (unsigned int k = 0; k < 3; ++k) {
            const aiVector3D& p = mesh.mVertices[mesh.mFaces[f].mIndices[k]];
            // The stored offset is added to the float array directly, with no factor of 3: for f =
            // 1 and k = 2 it is 9, which points at the corner (0, 10, 0).
            const float* expected = corners + triangles[3 * f + k];
            // The comparison is exact: the coordinates are small whole numbers that a float holds
            // without rounding, and the file is binary ply.
            EXPECT_EQ(p, aiVector3D(expected[0], expected[1], expected[2])) << f << k;
        }
    }
    // The second half goes the other way: the mesh read back must produce the same offsets it was
    // built from. The losses object is the one used for writing, already checked to be empty.
    velmscene::Visualization reread;
    ASSERT_TRUE(velmscene::BuildVisualization(*back, reread, losses, error)) << error;
    EXPECT_FALSE(losses.Any());
    VELMVisualizationSceneGraphNode* rereadRoot = nullptr;
    ASSERT_TRUE(reread.exporter.GetSceneRoot(rereadRoot).IsSuccess());
    // The whole tree is searched rather than a fixed path, since the test makes no assumption
    // about which node holds the mesh after the round trip.
    std::vector<const VELMVisualizationSceneGraphNode*> stack{rereadRoot};
    int found = 0;
    while (!stack.empty()) {
        const VELMVisualizationSceneGraphNode* node = stack.back();
        stack.pop_back();
        for (VELMVisualizationSceneGraphNode* child : velmscene::ChildrenOf(*node)) {
            stack.push_back(child);
        }
        VELMVisualizationMeshBody* held = nullptr;
        VELMVisualizationMesh* first = nullptr;
        VELMVisualizationTessellationArray* entries = nullptr;
        VELMVisualizationColor* color = nullptr;
        // The order matters: each call uses the pointer the one before it filled in, and the short
        // circuit stops at the first that fails. Children were pushed above, so the walk goes on
        // below a node that has no mesh.
        if (node->GetVisualizationMeshBody(held).IsFailure() || !held ||
            held->GetFace(0, first).IsFailure() ||
            first->GetMeshDefinition(entries, color).IsFailure()) {
            continue;
        }
        VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
        const int* data = nullptr;
        int count = 0;
        ASSERT_TRUE(entries->GetTessellationData(0, format, data, count).IsSuccess());
        EXPECT_EQ(format, velmscene::kTriangleList);
        // Comparing the integers as lists checks their number, their order and the factor of 3
        // together.
        EXPECT_EQ(std::vector<int>(data, data + count), std::vector<int>(triangles, triangles + 6));
        ++found;
    }
    // Without this count the test would pass when no mesh was found, since the checks in the loop
    // would not have run.
    EXPECT_EQ(found, 1);
}

// assimp's matrices act on column vectors, the library's on row vectors: the converted
// transform maps every point as assimp's matrix does, and composing converted transforms
// (child first) matches the product of the matrices.
TEST(TransformConvention, MapsPointsAsAssimpDoes) {
    aiMatrix4x4 rotation;
    // The rotation matrix is built for a unit axis, so the axis is normalized first. An oblique
    // axis and an odd angle leave no symmetry that would hide a transposed matrix.
    aiMatrix4x4::Rotation(0.7f, aiVector3D(1, 2, 3).Normalize(), rotation);
    aiMatrix4x4 shift;
    aiMatrix4x4::Translation(aiVector3D(5, -7, 11), shift);
    aiMatrix4x4 scaling;
    aiMatrix4x4::Scaling(aiVector3D(2, 3, 0.5f), scaling);
    // On column vectors the rightmost factor acts first, so the last matrix shifts, then scales
    // unevenly, then rotates. Its factors do not commute, which makes a wrong order of composition
    // show.
    const aiMatrix4x4 matrices[] = {rotation, shift, shift * rotation, rotation * scaling * shift};
    const aiVector3D points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3.5f, 2.25f, 9}};
    for (const aiMatrix4x4& a : matrices) {
        for (const aiMatrix4x4& b : matrices) {
            // The composed transform is expected to apply b first and a second, as the nested
            // product further down does. All 16 ordered pairs are tried, a matrix with itself
            // included.
            const VELMDefaultVisualizationTransform composed =
                velmscene::ToVisualizationTransform(a) * velmscene::ToVisualizationTransform(b);
            for (const aiVector3D& p : points) {
                const aiVector3D single = a * p;
                const aiVector3D both = a * (b * p);
                float in[3] = {p.x, p.y, p.z};
                float out[3];
                float outBoth[3];
                velmscene::ToVisualizationTransform(a).Transform(in, out, true);
                composed.Transform(in, outBoth, true);
                for (int c = 0; c < 3; ++c) {
                    // The tolerance is part absolute, part relative: an expected 0 allows 1e-5, an
                    // expected 9 allows 1e-4. The composed transform gets ten times as much, as
                    // rounding adds up over two steps.
                    EXPECT_NEAR(out[c], single[c], 1e-5f * (1 + std::fabs(single[c])));
                    EXPECT_NEAR(outBoth[c], both[c], 1e-4f * (1 + std::fabs(both[c])));
                }
            }
        }
    }
}

using velmscene::testing::RunTool;

TEST(Tool, UnreadableFilesGetAnErrorAndExitCodeTwo) {
    // An OFF file with fewer faces than its header announces leaves a face without indices,
    // which reached an assertion (an abort) in assimp's triangulation: validation stops it
    // first. assimp's own invalid/OutOfMemory.off is the same case, but its reader reserves
    // some 16 GB before that.
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    const std::string truncated = std::string(VELM_SCENE_SCRATCH) + "/truncated.off";
    FILE* file = std::fopen(truncated.c_str(), "w");
    ASSERT_NE(file, nullptr);
    // The header announces 3 vertices and 2 faces, but only one face line follows.
    std::fputs("OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", file);
    std::fclose(file);
    const std::string files[] = {truncated, ModelPath("invalid/empty.3ds"),
                                 ModelPath("invalid/malformed.obj"),
                                 ModelPath("invalid/readme.txt"), ModelPath("no/such/file.obj")};
    // Besides the truncated file, the cases cover an empty file, malformed content, a file that is
    // no model and a missing one, which must all end in the same exit code and the same form of
    // message.
    for (const std::string& path : files) {
        std::string output;
        // The path is quoted so that one with spaces stays a single argument.
        EXPECT_EQ(RunTool("import '" + path + "'", output), 2) << path << output;
        EXPECT_NE(output.find("velm-scene: cannot read " + path + ": "), std::string::npos)
            << output;
    }
}

// Returns a path in the scratch directory and deletes any file left there by an earlier run, so
// that a later check for existence tells whether this run wrote it. The file itself is not
// created.
std::string Scratch(const std::string& name) {
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    const std::string path = std::string(VELM_SCENE_SCRATCH) + "/" + name;
    std::filesystem::remove(path);
    return path;
}

// Returns void so that ASSERT_NE can be used; callers wrap it in ASSERT_NO_FATAL_FAILURE to stop
// when the file could not be opened.
void WriteFile(const std::string& path, const char* text) {
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
}

TEST(Tool, PrintsTheTreeWithTheVisualizationsCountsAndWrites) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load(kModels[3], loaded));
    // The counts are taken from an unbaked visualization while the tool is run with --bake, so the
    // totals match only if baking leaves them unchanged.
    const velmscene::SceneCounts counts = velmscene::Count(*loaded.root);
    const std::string out = Scratch("tool.obj");
    std::string output;
    ASSERT_EQ(
        RunTool("import '" + ModelPath(kModels[3]) + "' --bake --allow-loss --export '" + out + "'",
                output),
        0)
        << output;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // output begins with the two upper nodes.
    EXPECT_EQ(output.rfind("Root\n  Geometry\n", 0), 0u) << output;
    const std::string totals = "nodes " + std::to_string(counts.nodes) + ", meshes " +
                               std::to_string(counts.meshes) + ", vertices " +
                               std::to_string(counts.vertices) + ", triangles " +
                               std::to_string(counts.triangles) + "\n";
    EXPECT_NE(output.find(totals), std::string::npos) << output;
    std::int64_t fileNodes = 0;
    std::vector<const aiNode*> stack{loaded.scene->mRootNode};
    while (!stack.empty()) {
        const aiNode* node = stack.back();
        stack.pop_back();
        ++fileNodes;
        // Appends the node's children as a range; for a leaf the range is empty and nothing is
        // added.
        stack.insert(stack.end(), node->mChildren, node->mChildren + node->mNumChildren);
    }
    // The tree also contains the root and geometry nodes, so equality with the file's own node
    // count means that Count leaves out nodes the import added.
    EXPECT_EQ(counts.nodes, fileNodes);
    EXPECT_TRUE(std::filesystem::exists(out));
}

// Losses are counted on stderr by kind. A loss of what the model shows (lines in stl,
// annotations in obj) fails the run with nothing written unless --allow-loss accepts it; what
// the model itself has no slot for (texture coordinates, camera clip planes) is a warning, and
// the file is written.
TEST(Tool, RefusesOnlyTheLossOfWhatTheModelShows) {
    Loaded truck;
    ASSERT_NO_FATAL_FAILURE(Load(kModels[3], truck));
    // The expected number in the warning is computed from the file, so the test does not depend on
    // a fixed count for this model.
    unsigned int uvSets = 0;
    for (unsigned int m = 0; m < truck.scene->mNumMeshes; ++m) {
        uvSets += truck.scene->mMeshes[m]->GetNumUVChannels();
    }
    // With no texture coordinates in the model there would be no warning to look for, and the
    // first case would prove nothing.
    ASSERT_GT(uvSets, 0u);
    const std::string lines = Scratch("lines.obj");
    // One polyline through three vertices is two segments, 1-2 and 2-3, which is where the 2 in
    // the expected message comes from.
    ASSERT_NO_FATAL_FAILURE(WriteFile(lines, "v 0 0 0\nv 1 0 0\nv 1 1 0\nl 1 2 3\n"));
    const struct {
        std::string input;
        std::string output;
        // An exit code of 0 means the file was written, possibly with warnings; 4 means the export
        // was refused because of a loss.
        int code;
        std::vector<std::string> said;
    } cases[] = {
        {ModelPath(kModels[3]),
         "lossy.glb",
         0,
         {"warning: left out " + std::to_string(uvSets) + " texture coordinate sets\n"}},
        {ModelPath(kModels[0]), "engine.glb", 0, {"warning: left out 1 camera clip planes"}},
        {lines, "lines.stl", 4, {"left out 2 line segments (stl has triangles only)"}},
#ifdef VELM_STEP_DATA
        {std::string(VELM_STEP_DATA) + "/nist_ftc_08_asme1_ap242-2.stp",
         "nist.obj",
         4,
         {"left out 60 annotations (PMI bodies)\n", "annotation lines\n"}},
#endif
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input + " to " + c.output);
        const std::string out = Scratch(c.output);
        std::filesystem::remove(out);
        std::string output;
        EXPECT_EQ(RunTool("import '" + c.input + "' --export '" + out + "'", output), c.code)
            << output;
        // The expected texts are searched for as parts of the output, so other lines may stand
        // around them.
        for (const std::string& line : c.said) {
            EXPECT_NE(output.find(line), std::string::npos) << output;
        }
        // Both sides are compared as truth values: the hint about --allow-loss must appear when
        // the export is refused and must be absent otherwise.
        EXPECT_EQ(output.find("--allow-loss accepts it") != std::string::npos, c.code == 4)
            << output;
        // Checked in both directions: a refused export must leave no file, and an accepted one
        // must.
        EXPECT_EQ(std::filesystem::exists(out), c.code == 0);
    }

    // With --allow-loss the refused write goes through; stl keeps no node tree, so an unbaked
    // model with transforms also loses them.
    const std::string model = "'" + ModelPath(kModels[3]) + "'";
    const std::string stl = Scratch("unbaked.stl");
    std::string output;
    EXPECT_EQ(RunTool("import " + model + " --allow-loss --export '" + stl + "'", output), 0)
        << output;
    EXPECT_NE(output.find(stl + ": left out "), std::string::npos) << output;
    // The number of lost transforms is not checked, only that they are reported under the output's
    // path along with the advice to bake.
    EXPECT_NE(output.find("node transforms (stl has no node tree: use --bake)"), std::string::npos)
        << output;
    EXPECT_TRUE(std::filesystem::exists(stl));
    std::filesystem::remove(stl);
}

// The command line is checked before any work: a bad export extension or argument is found
// even when the input does not exist.
TEST(Tool, ChecksTheCommandLineFirstAndDescribesItself) {
    // Each import row that names an input uses one that does not exist. An exit code of 1 instead
    // of 2 therefore shows that the arguments were rejected before the read was tried. The last
    // row has a valid command line, gets as far as reading and ends with 2.
    const struct {
        const char* arguments;
        int code;
    } cases[] = {
        {"import /no/such/file.obj --export out.fbx", 1},
        {"import /no/such/file.obj --export out", 1},
        {"import /no/such/file.obj --frobnicate", 1},
        {"import /no/such/file.obj other.obj", 1},
        {"import", 1},
        {"frobnicate", 1},
        {"", 1},
        {"import /no/such/file.obj --export out.glb", 2},
    };
    std::string output;
    for (const auto& c : cases) {
        EXPECT_EQ(RunTool(c.arguments, output), c.code) << c.arguments << "\n" << output;
    }
    // The three ways to ask for help must all succeed and mention the same commands and options,
    // also when asked after a subcommand.
    for (const char* help : {"--help", "-h", "import --help"}) {
        EXPECT_EQ(RunTool(help, output), 0) << help;
        for (const char* word : {"import FILE", "--bake", "--export OUT", "--allow-loss",
                                 "bench FILE", "--format", "--repeat", "exit codes"}) {
            EXPECT_NE(output.find(word), std::string::npos) << help << ": " << word;
        }
    }
}

// Lines and points go in as wire and point bodies (polylines of joined segments, point sets)
// and come out again, through glb and obj, in the same places.
TEST(Tool, KeepsLinesAndPoints) {
    const std::string source = Scratch("lines-points.obj");
    ASSERT_NO_FATAL_FAILURE(WriteFile(source, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                                              "v 5 5 5\nv 6 6 6\nv 7 7 7\nv 8 8 8\n"
                                              "f 1 2 3\nl 1 2 3 4 1\nl 5 6\np 7\np 8\n"));
    WorldGeometry reference = ReadWorld(source);
    // The reference is checked against these known numbers first, as a reader that dropped lines
    // or points would make the later comparisons meaningless.
    ASSERT_EQ(reference.segments.size(), 5u);
    ASSERT_EQ(reference.points.size(), 2u);
    std::string previous = source;
    std::string output;
    int step = 0;
    // Each run reads the file the run before it wrote, yet is compared with the original, so a
    // loss at one step is not hidden by the next.
    for (const char* extension : {"glb", "obj", "glb"}) {
        // The step number keeps the two glb files apart: the first is lines-points-1.glb, which is
        // read again below, and the last is lines-points-3.glb.
        const std::string out = Scratch("lines-points-" + std::to_string(++step) + "." + extension);
        ASSERT_EQ(RunTool("import '" + previous + "' --bake --export '" + out + "'", output), 0)
            << output;
        EXPECT_EQ(velmscene::testing::Compare(reference, ReadWorld(out)), "") << extension;
        previous = out;
    }
    // The glb keeps each wire as the visualization holds it: read back, the same chains.
    const auto chainsOf = [](const std::string& path, std::vector<std::vector<int>>& chains) {
        // Load cannot be used here because it resolves names through ModelPath, while these files
        // are in the scratch directory. The chains go to an out parameter since the ASSERT macros
        // need a lambda that returns void.
        Loaded loaded;
        loaded.scene = loaded.importer.ReadFile(path, ImportFlags());
        ASSERT_NE(loaded.scene, nullptr);
        std::string error;
        ASSERT_TRUE(velmscene::BuildVisualization(*loaded.scene, loaded.visualization,
                                                  loaded.losses, error));
        EXPECT_FALSE(loaded.losses.Any());
        loaded.visualization.exporter.GetSceneRoot(loaded.root);
        const velmscene::SceneCounts counts = velmscene::Count(*loaded.root);
        // One face, five segments and two points are what the source file contains; both files
        // read through this lambda must give the same.
        EXPECT_EQ(counts.triangles, 1);
        EXPECT_EQ(counts.segments, 5);
        EXPECT_EQ(counts.points, 2);
        std::vector<VELMVisualizationSceneGraphNode*> stack{loaded.root};
        while (!stack.empty()) {
            VELMVisualizationSceneGraphNode* node = stack.back();
            stack.pop_back();
            for (VELMVisualizationSceneGraphNode* child : velmscene::ChildrenOf(*node)) {
                stack.push_back(child);
            }
            VELMVisualizationWireBody* wires = nullptr;
            int count = 0;
            if (node->GetVisualizationWireBody(wires).IsFailure() || !wires) {
                continue;
            }
            wires->GetWireCount(count);
            for (int i = 0; i < count; ++i) {
                VELMVisualizationWire* wire = nullptr;
                VELMVisualizationLineDefinitionArray* definition = nullptr;
                VELMVisualizationColor* color = nullptr;
                VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat format{};
                const int* data = nullptr;
                int integers = 0;
                wires->GetWire(i, wire);
                ASSERT_TRUE(wire->GetLineDefinition(definition, color).IsSuccess());
                definition->GetLineDefinitionData(format, data, integers);
                std::vector<int> chain(data, data + integers);
                // The line format goes in front of the integers, so two chains are equal only if
                // format and data both agree.
                chain.insert(chain.begin(), format);
                chains.push_back(chain);
            }
        }
        // Sorting makes the comparison independent of the order in which the walk meets the wires,
        // which depends on the node tree.
        std::sort(chains.begin(), chains.end());
    };
    std::vector<std::vector<int>> read, reread;
    ASSERT_NO_FATAL_FAILURE(chainsOf(source, read));
    ASSERT_NO_FATAL_FAILURE(
        chainsOf(std::string(VELM_SCENE_SCRATCH) + "/lines-points-1.glb", reread));
    EXPECT_EQ(reread, read);
}

// A camera on a moved and turned node: a view and a capture with the camera in world space,
// and an aiCamera again on the way out, on the node of its name. A file with nothing else is
// read, and said to be empty.
TEST(Tool, KeepsCamerasAsViewsAndReadsAnEmptyScene) {
    const std::string file = Scratch("camera.gltf");
    // A glTF rotation is a quaternion in the order x, y, z, w, so (0, 0, 0.7071, 0.7071) is a
    // quarter turn about z.
    ASSERT_NO_FATAL_FAILURE(
        WriteFile(file, R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
                  "nodes": [{"name": "Eye", "camera": 0, "translation": [10, 0, 0],
                             "rotation": [0, 0, 0.70710678, 0.70710678]}],
                  "cameras": [{"type": "perspective", "perspective": {"yfov": 0.5}}]})"));
    std::string output;
    EXPECT_EQ(RunTool("import '" + file + "' --allow-loss", output), 0) << output;
    EXPECT_NE(output.find("views 1, captures 1\n"), std::string::npos) << output;
    EXPECT_NE(output.find("the scene is empty: nothing to draw\n"), std::string::npos) << output;

    // A glTF camera looks along -z with +y up; the node turns it a quarter about z. Its
    // position is the node's as assimp places it (assimp's glTF reader also copies the node's
    // translation into the camera's own position). The model stands glTF's Y up as Z up.
    const aiMatrix4x4 turn = velmscene::YUpToZUp();
    // The view direction -z is unchanged by the quarter turn about z, and standing Y up as Z up
    // takes it to (0, 1, 0). The up direction +y is turned to -x, which the change of axes leaves
    // alone, giving (-1, 0, 0).
    const aiVector3D look(0, 1, 0), up(-1, 0, 0);
    Loaded loaded;
    loaded.scene = loaded.importer.ReadFile(file, ImportFlags());
    ASSERT_NE(loaded.scene, nullptr);
    ASSERT_EQ(loaded.scene->mNumCameras, 1u);
    const aiNode* eyeNode = loaded.scene->mRootNode->FindNode("Eye");
    ASSERT_NE(eyeNode, nullptr);
    // The expected position is computed from the scene as read instead of being written as a
    // constant, because it depends on the position the reader stored in the camera.
    const aiVector3D eye = turn * (eyeNode->mTransformation * loaded.scene->mCameras[0]->mPosition);
    std::string error;
    ASSERT_TRUE(
        velmscene::BuildVisualization(*loaded.scene, loaded.visualization, loaded.losses, error));
    VELMVisualizationCaptureArray* captures = nullptr;
    VELMVisualizationViewArray* views = nullptr;
    VELMVisualizationCapture* capture = nullptr;
    VELMVisualizationView* view = nullptr;
    VELMVisualizationCamera* held = nullptr;
    ASSERT_TRUE(loaded.visualization.exporter.GetCaptures(captures).IsSuccess());
    ASSERT_TRUE(loaded.visualization.exporter.GetViews(views).IsSuccess());
    ASSERT_TRUE(captures->GetCapture(0, capture).IsSuccess());
    ASSERT_TRUE(views->GetView(0, view).IsSuccess());
    ASSERT_TRUE(capture->GetCamera(held).IsSuccess());
    VELMString name;
    view->GetDisplayName(name);
    EXPECT_EQ(name.toUTF8(), "Eye");
    float angle = 0;
    ASSERT_TRUE(held->GetPerspectiveViewAngle(angle).IsSuccess());
    // The view angle is in degrees and spans the full width, while the scene's value is taken as
    // half of it in radians: 0.25 corresponds to about 28.65 degrees.
    EXPECT_NEAR(angle, 2 * loaded.scene->mCameras[0]->mHorizontalFOV * 180 / M_PI, 1e-3);
    aiVector3D first, second, vector;
    // Each pointer receives three floats; x, y and z lie next to each other in aiVector3D, so the
    // address of x serves as the array. The results are the position, the target and the up
    // vector.
    ASSERT_TRUE(held->GetOrientation(&first.x, &second.x, &vector.x).IsSuccess());
    const auto near = [](const aiVector3D& a, const aiVector3D& b) {
        return (a - b).Length() < 1e-5f;
    };
    EXPECT_TRUE(near(first, eye));
    // Only the direction towards the target is checked, as the distance at which it is placed does
    // not change the view.
    EXPECT_TRUE(near((second - first).Normalize(), look));
    EXPECT_TRUE(near(vector, up));

    velmscene::Losses losses;
    std::unique_ptr<aiScene> written =
        velmscene::ToAssimpScene(loaded.visualization.exporter, "", losses, error);
    ASSERT_TRUE(written) << error;
    EXPECT_FALSE(losses.Any());
    ASSERT_EQ(written->mNumCameras, 1u);
    const aiCamera& again = *written->mCameras[0];
    EXPECT_STREQ(again.mName.C_Str(), "Eye");
    aiMatrix4x4 world;
    // Climbs from the camera's node to the root and puts each parent's matrix on the left, so the
    // result is the root's matrix times those below it down to the node's own.
    for (const aiNode* node = written->mRootNode->FindNode(again.mName); node;
         node = node->mParent) {
        world = node->mTransformation * world;
    }
    EXPECT_TRUE(near(world * again.mPosition, eye));
    // Directions use only the upper 3x3 part, so the translation does not shift them. The look
    // direction is normalized before comparing, while the up vector must come out at unit length
    // by itself.
    EXPECT_TRUE(near((aiMatrix3x3(world) * again.mLookAt).Normalize(), look));
    EXPECT_TRUE(near(aiMatrix3x3(world) * again.mUp, up));
    EXPECT_NEAR(again.mHorizontalFOV, loaded.scene->mCameras[0]->mHorizontalFOV, 1e-6);
}

} // namespace

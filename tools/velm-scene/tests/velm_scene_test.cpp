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

#include "SceneWalk.h"
#include "readers/AssimpReader.h"
#include "writers/AssimpWriter.h"

namespace {

using velmscene::ImportFlags;
using Vertex = std::array<float, 3>;
using Triangle = std::array<float, 9>;

// Models with node hierarchies whose accumulated transforms are rigid, small to medium.
const char* const kModels[] = {
    "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
    "X/BCN_Epileptic.X",
    "3DS/cubes_with_alpha.3DS",
    "glTF/CesiumMilkTruck/CesiumMilkTruck.gltf",
    "Collada/anims_with_full_rotations_between_keys.DAE",
};

std::string ModelPath(const std::string& model) {
    return std::string(VELM_ASSIMP_MODELS) + "/" + model;
}

// World-space geometry as assimp places it itself (aiProcess_PreTransformVertices).
struct WorldGeometry {
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    float extent = 0.0f;
};

WorldGeometry FromScene(const aiScene& scene) {
    WorldGeometry world;
    for (unsigned int m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        for (unsigned int v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D& p = mesh.mVertices[v];
            world.vertices.push_back({p.x, p.y, p.z});
            world.extent = std::max({world.extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
            if (mesh.mFaces[f].mNumIndices != 3) {
                continue;
            }
            Triangle triangle;
            for (int k = 0; k < 3; ++k) {
                const aiVector3D& p = mesh.mVertices[mesh.mFaces[f].mIndices[k]];
                triangle[3 * k] = p.x;
                triangle[3 * k + 1] = p.y;
                triangle[3 * k + 2] = p.z;
            }
            world.triangles.push_back(triangle);
        }
    }
    return world;
}

WorldGeometry ReadWorld(const std::string& path) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, ImportFlags() | aiProcess_PreTransformVertices);
    EXPECT_NE(scene, nullptr) << path << ": " << importer.GetErrorString();
    return scene ? FromScene(*scene) : WorldGeometry();
}

// Every vertex of every mesh of the visualization, read through the interfaces.
std::vector<Vertex> VisualizationVertices(const VELMVisualizationSceneGraphNode& root) {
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
            for (int p = 0; p < count; ++p) {
                vertices.push_back({floats[3 * p], floats[3 * p + 1], floats[3 * p + 2]});
            }
        }
    }
    return vertices;
}

// Matches two multisets of float tuples within tolerance, every component: each item of
// actual takes one unused item of expected. Items are found through a grid of cells twice the
// tolerance wide on their first three floats (the centroid for triangles), so a neighbour
// across a cell border is still found. Triangles also match in any cyclic order of corners.
template <std::size_t N>
std::string Unmatched(const std::vector<std::array<float, N>>& expected,
                      const std::vector<std::array<float, N>>& actual, float tolerance) {
    if (expected.size() != actual.size()) {
        return "count " + std::to_string(actual.size()) + ", expected " +
               std::to_string(expected.size());
    }
    const double cell = 2.0 * tolerance;
    auto anchor = [](const std::array<float, N>& item) {
        std::array<double, 3> a{0, 0, 0};
        for (std::size_t k = 0; k < N; ++k) {
            a[k % 3] += item[k] / static_cast<double>(N / 3);
        }
        return a;
    };
    auto key = [cell](double x, double y, double z) {
        const auto i = [cell](double v) { return static_cast<std::int64_t>(std::floor(v / cell)); };
        return (i(x) * 73856093) ^ (i(y) * 19349663) ^ (i(z) * 83492791);
    };
    std::unordered_multimap<std::int64_t, std::size_t> grid;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto a = anchor(expected[i]);
        grid.emplace(key(a[0], a[1], a[2]), i);
    }
    std::vector<bool> used(expected.size(), false);
    auto same = [tolerance](const std::array<float, N>& x, const std::array<float, N>& y) {
        for (std::size_t rotation = 0; rotation < N; rotation += 3) {
            bool all = true;
            for (std::size_t k = 0; k < N && all; ++k) {
                all = std::fabs(x[k] - y[(k + rotation) % N]) <= tolerance;
            }
            if (all) {
                return true;
            }
        }
        return false;
    };
    for (const auto& item : actual) {
        const auto a = anchor(item);
        bool found = false;
        for (int dx = -1; dx <= 1 && !found; ++dx) {
            for (int dy = -1; dy <= 1 && !found; ++dy) {
                for (int dz = -1; dz <= 1 && !found; ++dz) {
                    const auto range =
                        grid.equal_range(key(a[0] + dx * cell, a[1] + dy * cell, a[2] + dz * cell));
                    for (auto it = range.first; it != range.second && !found; ++it) {
                        if (!used[it->second] && same(expected[it->second], item)) {
                            used[it->second] = found = true;
                        }
                    }
                }
            }
        }
        if (!found) {
            return "no match for (" + std::to_string(item[0]) + ", " + std::to_string(item[1]) +
                   ", " + std::to_string(item[2]) + ", ...)";
        }
    }
    return std::string();
}

// Every position of each set lies within tolerance of one of the other: the same positions,
// however often each occurs and whichever rounding made two of them equal or not.
std::string Uncovered(const std::vector<Vertex>& expected, const std::vector<Vertex>& actual,
                      float tolerance) {
    const double cell = 2.0 * tolerance;
    auto key = [cell](const Vertex& v, int dx, int dy, int dz) {
        const auto i = [cell](double x, int d) {
            return static_cast<std::int64_t>(std::floor(x / cell)) + d;
        };
        return (i(v[0], dx) * 73856093) ^ (i(v[1], dy) * 19349663) ^ (i(v[2], dz) * 83492791);
    };
    auto covered = [&](const std::vector<Vertex>& from, const std::vector<Vertex>& by) {
        std::unordered_multimap<std::int64_t, std::size_t> grid;
        for (std::size_t i = 0; i < by.size(); ++i) {
            grid.emplace(key(by[i], 0, 0, 0), i);
        }
        for (const Vertex& v : from) {
            bool found = false;
            for (int d = 0; d < 27 && !found; ++d) {
                const auto range = grid.equal_range(key(v, d % 3 - 1, d / 3 % 3 - 1, d / 9 - 1));
                for (auto it = range.first; it != range.second && !found; ++it) {
                    const Vertex& w = by[it->second];
                    found = std::fabs(v[0] - w[0]) <= tolerance &&
                            std::fabs(v[1] - w[1]) <= tolerance &&
                            std::fabs(v[2] - w[2]) <= tolerance;
                }
            }
            if (!found) {
                return "(" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " +
                       std::to_string(v[2]) + ")";
            }
        }
        return std::string();
    };
    const std::string missing = covered(expected, actual);
    if (!missing.empty()) {
        return "lost " + missing;
    }
    const std::string extra = covered(actual, expected);
    return extra.empty() ? extra : "new " + extra;
}

float Tolerance(const WorldGeometry& reference) {
    return 1e-5f * std::max(reference.extent, 1e-3f);
}

// A model read with the tool's flags and mirrored into a visualization.
struct Loaded {
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    VELMDefaultVisualizationSceneGraphNodeHandle root;
};

void Load(const std::string& model, Loaded& loaded) {
    loaded.scene = loaded.importer.ReadFile(ModelPath(model), ImportFlags());
    ASSERT_NE(loaded.scene, nullptr) << loaded.importer.GetErrorString();
    velmscene::ImportReport report;
    std::string error;
    loaded.root = velmscene::BuildVisualization(*loaded.scene, report, error);
    ASSERT_TRUE(loaded.root) << error;
    ASSERT_EQ(report.skippedFaces, 0);
}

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
    if (source.mNumMeshes > 0 && source.mNumChildren > 0) {
        VELMVisualizationSceneGraphNode* leaf = nullptr;
        ASSERT_TRUE(node.GetChildAt(0, leaf).IsSuccess());
        leaf->GetName(name);
        EXPECT_TRUE(name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_MESH));
        holder = leaf;
        first = 1;
    }
    ASSERT_EQ(count - first, static_cast<int>(source.mNumChildren)) << source.mName.C_Str();
    VELMVisualizationMeshBody* body = nullptr;
    int faces = 0;
    if (holder->GetVisualizationMeshBody(body).IsSuccess()) {
        body->GetFaceCount(faces);
    }
    ASSERT_EQ(faces, static_cast<int>(source.mNumMeshes)) << source.mName.C_Str();
    for (int i = 0; i < faces; ++i) {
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
        ASSERT_EQ(entries, 1);
        tessellations->GetTessellationData(0, format, data, integers);
        EXPECT_EQ(static_cast<int>(format), velmscene::kTriangleListFormat);
        ASSERT_EQ(integers, static_cast<int>(3 * mesh.mNumFaces));
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(data[3 * f + k], static_cast<int>(mesh.mFaces[f].mIndices[k]));
            }
        }
        aiColor4D diffuse;
        std::uint16_t rgb[3] = {0, 0, 0};
        if (scene.mMaterials[mesh.mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) ==
            AI_SUCCESS) {
            ASSERT_NE(color, nullptr);
            ASSERT_TRUE(color->GetRGBColor(rgb).IsSuccess());
            EXPECT_NEAR(rgb[0], std::clamp(diffuse.r, 0.0f, 1.0f) * 255.0f, 0.5f);
            EXPECT_NEAR(rgb[2], std::clamp(diffuse.b, 0.0f, 1.0f) * 255.0f, 0.5f);
        }
    }
    for (unsigned int i = 0; i < source.mNumChildren; ++i) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        ASSERT_TRUE(node.GetChildAt(first + static_cast<int>(i), child).IsSuccess());
        ExpectMirrors(*source.mChildren[i], *child, scene, world);
    }
}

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
    ASSERT_TRUE(loaded.root->GetChildAt(0, geometry).IsSuccess());
    geometry->GetName(name);
    EXPECT_TRUE(name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY));
    geometry->GetChildCount(count);
    ASSERT_EQ(count, 1);
    geometry->GetChildAt(0, top);
    ExpectMirrors(*loaded.scene->mRootNode, *top, *loaded.scene, aiMatrix4x4());
}

TEST_P(ModelTest, BakedVerticesAreAssimpsPreTransformedVertices) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load(GetParam(), loaded));
    std::string error;
    ASSERT_TRUE(velmscene::Bake(*loaded.root, error)) << error;
    const WorldGeometry reference = ReadWorld(ModelPath(GetParam()));
    ASSERT_FALSE(reference.vertices.empty());
    EXPECT_EQ(
        Unmatched(reference.vertices, VisualizationVertices(*loaded.root), Tolerance(reference)),
        "");
}

// Exports read back keep every triangle and every vertex. glb (assimp's glTF exporter joins
// identical vertices), obj (shared positions) and stl (triangle corners) do not keep the
// vertex list itself, so there the set of distinct positions is compared; ply keeps the list.
// stl and ply have no node tree: those are written from the baked visualization.
struct ExportCase {
    const char* extension;
    bool baked;
    bool vertexList;
};

TEST_P(ModelTest, ExportsKeepEveryVertexAndTriangle) {
    const ExportCase cases[] = {
        {"glb", false, false}, {"obj", false, false}, {"stl", true, false}, {"ply", true, true}};
    const WorldGeometry reference = ReadWorld(ModelPath(GetParam()));
    const float tolerance = Tolerance(reference);
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    for (const ExportCase& c : cases) {
        SCOPED_TRACE(c.extension);
        Loaded loaded;
        ASSERT_NO_FATAL_FAILURE(Load(GetParam(), loaded));
        std::string error;
        if (c.baked) {
            ASSERT_TRUE(velmscene::Bake(*loaded.root, error)) << error;
        }
        velmscene::ExportReport report;
        std::unique_ptr<aiScene> scene = velmscene::ToAssimpScene(*loaded.root, report, error);
        ASSERT_TRUE(scene) << error;
        EXPECT_EQ(report.skippedEntries + report.skippedTriangles + report.skippedMeshes, 0);
        const std::string path = std::string(VELM_SCENE_SCRATCH) + "/" +
                                 std::filesystem::path(GetParam()).stem().string() + "." +
                                 c.extension;
        Assimp::Exporter exporter;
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
                             std::string name = std::filesystem::path(info.param).stem().string();
                             for (char& c : name) {
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// The glb export keeps the node tree: names and transforms, read back by assimp.
TEST(GlbExport, KeepsTheNodeTree) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load(kModels[0], loaded));
    velmscene::ExportReport report;
    std::string error;
    std::unique_ptr<aiScene> scene = velmscene::ToAssimpScene(*loaded.root, report, error);
    ASSERT_TRUE(scene) << error;
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    const std::string path = std::string(VELM_SCENE_SCRATCH) + "/tree.glb";
    Assimp::Exporter exporter;
    ASSERT_EQ(exporter.Export(scene.get(), "glb2", path), AI_SUCCESS);
    Assimp::Importer importer;
    const aiScene* back = importer.ReadFile(path, ImportFlags());
    ASSERT_NE(back, nullptr) << importer.GetErrorString();
    std::vector<std::pair<const aiNode*, const aiNode*>> stack{
        {loaded.scene->mRootNode, back->mRootNode}};
    while (!stack.empty()) {
        const auto [original, reread] = stack.back();
        stack.pop_back();
        EXPECT_STREQ(reread->mName.C_Str(), original->mName.C_Str());
        for (int r = 0; r < 4; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(reread->mTransformation[r][c], original->mTransformation[r][c], 1e-5f);
            }
        }
        ASSERT_EQ(reread->mNumChildren, original->mNumChildren) << original->mName.C_Str();
        ASSERT_EQ(reread->mNumMeshes, original->mNumMeshes) << original->mName.C_Str();
        for (unsigned int i = 0; i < original->mNumChildren; ++i) {
            stack.emplace_back(original->mChildren[i], reread->mChildren[i]);
        }
    }
}

// assimp's matrices act on column vectors, the library's on row vectors: the converted
// transform maps every point as assimp's matrix does, and composing converted transforms
// (child first) matches the product of the matrices.
TEST(TransformConvention, MapsPointsAsAssimpDoes) {
    aiMatrix4x4 rotation;
    aiMatrix4x4::Rotation(0.7f, aiVector3D(1, 2, 3).Normalize(), rotation);
    aiMatrix4x4 shift;
    aiMatrix4x4::Translation(aiVector3D(5, -7, 11), shift);
    aiMatrix4x4 scaling;
    aiMatrix4x4::Scaling(aiVector3D(2, 3, 0.5f), scaling);
    const aiMatrix4x4 matrices[] = {rotation, shift, shift * rotation, rotation * scaling * shift};
    const aiVector3D points[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-3.5f, 2.25f, 9}};
    for (const aiMatrix4x4& a : matrices) {
        for (const aiMatrix4x4& b : matrices) {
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
                    EXPECT_NEAR(out[c], single[c], 1e-5f * (1 + std::fabs(single[c])));
                    EXPECT_NEAR(outBoth[c], both[c], 1e-4f * (1 + std::fabs(both[c])));
                }
            }
        }
    }
}

// Runs the tool, returns its exit code and what it wrote on both streams.
int RunTool(const std::string& arguments, std::string& output) {
    const std::string command = std::string("'") + VELM_SCENE_TOOL + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    std::size_t read = 0;
    output.clear();
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Tool, UnreadableFilesGetAnErrorAndExitCodeTwo) {
    // An OFF file with fewer faces than its header announces leaves a face without indices,
    // which reached an assertion (an abort) in assimp's triangulation: validation stops it
    // first. assimp's own invalid/OutOfMemory.off is the same case, but its reader reserves
    // some 16 GB before that.
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    const std::string truncated = std::string(VELM_SCENE_SCRATCH) + "/truncated.off";
    FILE* file = std::fopen(truncated.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", file);
    std::fclose(file);
    const std::string files[] = {truncated, ModelPath("invalid/empty.3ds"),
                                 ModelPath("invalid/malformed.obj"),
                                 ModelPath("invalid/readme.txt"), ModelPath("no/such/file.obj")};
    for (const std::string& path : files) {
        std::string output;
        EXPECT_EQ(RunTool("import '" + path + "'", output), 2) << path << output;
        EXPECT_NE(output.find("velm-scene: cannot read " + path + ": "), std::string::npos)
            << output;
    }
}

TEST(Tool, PrintsTheTreeWithTheVisualizationsCountsAndWrites) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load(kModels[3], loaded));
    const velmscene::SceneCounts counts = velmscene::Count(*loaded.root);
    std::filesystem::create_directories(VELM_SCENE_SCRATCH);
    const std::string out = std::string(VELM_SCENE_SCRATCH) + "/tool.obj";
    std::filesystem::remove(out);
    std::string output;
    ASSERT_EQ(
        RunTool("import '" + ModelPath(kModels[3]) + "' --bake --export '" + out + "'", output), 0)
        << output;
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
        stack.insert(stack.end(), node->mChildren, node->mChildren + node->mNumChildren);
    }
    EXPECT_EQ(counts.nodes, fileNodes);
    EXPECT_TRUE(std::filesystem::exists(out));
    EXPECT_EQ(RunTool("import '" + ModelPath(kModels[3]) + "' --export out.fbx", output), 1);
    EXPECT_EQ(RunTool("import", output), 1);
}

} // namespace

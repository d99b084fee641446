// SPDX-License-Identifier: Apache-2.0
// The glTF writer: every file it makes passes the Khronos validator, and read back (by assimp,
// and as JSON) holds the model's triangles in world space, its node tree, its sharing, its
// annotations drawn where they belong, a camera per view and a scene per capture. Malformed
// models are refused with what and where, and nothing is written.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <gtest/gtest.h>
#include <meshoptimizer.h>
#include <nlohmann/json.hpp>

#include "DemoScene.h"
#include "RunTool.h"
#include "SceneWalk.h"
#include "TestModels.h"
#include "WorldGeometry.h"
#include "readers/AssimpReader.h"
#ifdef VELM_STEP_DATA
#include "readers/StepReader.h"
#endif
#include "writers/GltfWriter.h"

namespace {

using json = nlohmann::json;
using velmscene::ImportFlags;
using velmscene::testing::FromScene;
using velmscene::testing::Triangle;
using velmscene::testing::Unmatched;
using velmscene::testing::Vertex;
using velmscene::testing::WorldGeometry;

using velmscene::testing::ExpectSameTree;
using velmscene::testing::kModels;
using velmscene::testing::ModelPath;
using velmscene::testing::ReadWorld;

// A model read by the tool's assimp reader, and the file as assimp reads it with the same flags.
struct Loaded {
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    velmscene::Visualization visualization;
};

void Load(const std::string& model, Loaded& loaded) {
    loaded.scene = loaded.importer.ReadFile(ModelPath(model), ImportFlags());
    ASSERT_NE(loaded.scene, nullptr) << loaded.importer.GetErrorString();
    velmscene::Report report;
    ASSERT_EQ(velmscene::ReadWithAssimp(ModelPath(model), velmscene::ReadOptions(),
                                        loaded.visualization, report),
              velmscene::Outcome::kDone)
        << report.error;
}

std::string Scratch(const std::string& name) {
    const std::string folder = std::string(VELM_SCENE_SCRATCH) + "/gltf";
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

// Runs the validator on the files; its report, and whether every file is free of errors and
// warnings.
bool Validate(const std::vector<std::string>& paths, std::string& report) {
    if (!std::filesystem::exists(VELM_GLTF_VALIDATOR_MODULE)) {
        report = "the validator is not installed: npm ci in " VELM_GLTF_VALIDATOR_DIR;
        return false;
    }
    std::string command = "'" VELM_NODE "' '" VELM_GLTF_VALIDATOR_DIR "/validate.js'";
    for (const std::string& path : paths) {
        command += " '" + path + "'";
    }
    return velmscene::testing::RunCommand(command, report) == 0;
}

#define EXPECT_VALID(...)                                                                          \
    do {                                                                                           \
        std::string report;                                                                        \
        EXPECT_TRUE(Validate({__VA_ARGS__}, report)) << report;                                    \
    } while (false)

// A written file read back as JSON and its binary buffer.
struct Gltf {
    json doc;
    std::vector<unsigned char> bin;
    // The buffer views EXT_meshopt_compression keeps in bin, decoded into the fallback buffer.
    std::vector<unsigned char> decoded;

    void Decode() {
        if (doc.value("buffers", json::array()).size() < 2) {
            return;
        }
        decoded.assign(doc["buffers"][1]["byteLength"].get<std::size_t>(), 0);
        for (const json& view : doc["bufferViews"]) {
            const json& meshopt = view["extensions"]["EXT_meshopt_compression"];
            unsigned char* into = decoded.data() + view["byteOffset"].get<std::size_t>();
            const unsigned char* from = bin.data() + meshopt["byteOffset"].get<std::size_t>();
            const std::size_t count = meshopt["count"], stride = meshopt["byteStride"],
                              size = meshopt["byteLength"];
            const int failed = meshopt["mode"] == "ATTRIBUTES"
                                   ? meshopt_decodeVertexBuffer(into, count, stride, from, size)
                               : meshopt["mode"] == "TRIANGLES"
                                   ? meshopt_decodeIndexBuffer(into, count, stride, from, size)
                                   : meshopt_decodeIndexSequence(into, count, stride, from, size);
            EXPECT_EQ(failed, 0) << view;
            if (meshopt.value("filter", "") == "OCTAHEDRAL") {
                meshopt_decodeFilterOct(into, count, stride);
            }
        }
    }
    // The triangles scene 0 draws, in glTF's world: every node's matrix composed with its
    // ancestors' (the writer places model nodes by matrices, a quantized mesh's node by a
    // translation and a scale).
    std::vector<Triangle> WorldTriangles() const {
        std::vector<Triangle> triangles;
        using Matrix = std::array<double, 16>;
        const Matrix identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::vector<std::pair<std::size_t, Matrix>> stack;
        for (const json& root : doc["scenes"][0]["nodes"]) {
            stack.emplace_back(root.get<std::size_t>(), identity);
        }
        while (!stack.empty()) {
            const auto [index, parent] = stack.back();
            stack.pop_back();
            const json& node = doc["nodes"][index];
            Matrix world = parent;
            if (node.contains("matrix") || node.contains("scale")) {
                Matrix local = identity;
                for (int k = 0; k < 16 && node.contains("matrix"); ++k) {
                    local[k] = node["matrix"][k].get<double>();
                }
                for (int k = 0; k < 3 && node.contains("scale"); ++k) {
                    local[5 * k] = node["scale"][k].get<double>();
                    local[12 + k] = node["translation"][k].get<double>();
                }
                for (int c = 0; c < 4; ++c) {
                    for (int r = 0; r < 4; ++r) {
                        double sum = 0;
                        for (int k = 0; k < 4; ++k) {
                            sum += parent[4 * k + r] * local[4 * c + k];
                        }
                        world[4 * c + r] = sum;
                    }
                }
            }
            for (const json& child : node.value("children", json::array())) {
                stack.emplace_back(child.get<std::size_t>(), world);
            }
            if (!node.contains("mesh")) {
                continue;
            }
            for (const json& primitive :
                 doc["meshes"][node["mesh"].get<std::size_t>()]["primitives"]) {
                if (primitive.value("mode", 4) != 4) {
                    continue;
                }
                const std::vector<Vertex> drawn = Drawn(primitive);
                for (std::size_t i = 0; i + 2 < drawn.size(); i += 3) {
                    Triangle triangle;
                    for (int corner = 0; corner < 3; ++corner) {
                        for (int r = 0; r < 3; ++r) {
                            const Vertex& v = drawn[i + std::size_t(corner)];
                            triangle[3 * corner + r] =
                                static_cast<float>(world[r] * v[0] + world[4 + r] * v[1] +
                                                   world[8 + r] * v[2] + world[12 + r]);
                        }
                    }
                    triangles.push_back(triangle);
                }
            }
        }
        return triangles;
    }

    // An accessor's components as numbers, whatever their type (float, or integers as stored).
    template <typename T> std::vector<T> Read(std::size_t accessor) const {
        const json& a = doc["accessors"][accessor];
        const json& view = doc["bufferViews"][a["bufferView"].get<std::size_t>()];
        const std::size_t components = a["type"] == "VEC3" ? 3 : 1;
        const int type = a["componentType"].get<int>();
        const std::size_t size = type == 5126 || type == 5125   ? 4
                                 : type == 5123 || type == 5122 ? 2
                                                                : 1;
        const std::size_t stride = view.value("byteStride", components * size);
        const std::size_t start =
            view.value("byteOffset", std::size_t(0)) + a.value("byteOffset", std::size_t(0));
        const std::vector<unsigned char>& data = view.value("buffer", 0) == 1 ? decoded : bin;
        std::vector<T> values;
        for (std::size_t e = 0; e < a["count"].get<std::size_t>(); ++e) {
            for (std::size_t c = 0; c < components; ++c) {
                const unsigned char* at = data.data() + start + e * stride + c * size;
                if (type == 5126) {
                    float f;
                    std::memcpy(&f, at, 4);
                    values.push_back(static_cast<T>(f));
                } else if (type == 5125) {
                    std::uint32_t u;
                    std::memcpy(&u, at, 4);
                    values.push_back(static_cast<T>(u));
                } else if (type == 5123) {
                    std::uint16_t u;
                    std::memcpy(&u, at, 2);
                    values.push_back(static_cast<T>(u));
                } else if (type == 5122) {
                    std::int16_t i;
                    std::memcpy(&i, at, 2);
                    values.push_back(static_cast<T>(i));
                } else {
                    values.push_back(static_cast<T>(static_cast<std::int8_t>(*at)));
                }
            }
        }
        return values;
    }
    // The vertices a primitive draws, in order (through its indices when it has them), as the
    // position accessor holds them.
    std::vector<Vertex> Drawn(const json& primitive) const {
        const std::vector<float> xyz =
            Read<float>(primitive["attributes"]["POSITION"].get<std::size_t>());
        std::vector<std::uint32_t> order;
        if (primitive.contains("indices")) {
            order = Read<std::uint32_t>(primitive["indices"].get<std::size_t>());
        } else {
            for (std::uint32_t i = 0; i < xyz.size() / 3; ++i) {
                order.push_back(i);
            }
        }
        std::vector<Vertex> drawn;
        for (std::uint32_t i : order) {
            drawn.push_back({xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]});
        }
        return drawn;
    }
    const json* NodeNamed(const std::string& name) const {
        for (const json& node : doc["nodes"]) {
            if (node.value("name", "") == name) {
                return &node;
            }
        }
        return nullptr;
    }
    // The names of the nodes a scene reaches.
    std::multiset<std::string> SceneNames(std::size_t scene) const {
        std::multiset<std::string> names;
        std::vector<std::size_t> stack;
        for (const json& root : doc["scenes"][scene]["nodes"]) {
            stack.push_back(root.get<std::size_t>());
        }
        while (!stack.empty()) {
            const json& node = doc["nodes"][stack.back()];
            stack.pop_back();
            names.insert(node.value("name", ""));
            for (const json& child : node.value("children", json::array())) {
                stack.push_back(child.get<std::size_t>());
            }
        }
        return names;
    }
};

std::vector<unsigned char> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

Gltf ReadGltf(const std::string& path) {
    Gltf gltf;
    const std::vector<unsigned char> bytes = Bytes(path);
    if (std::filesystem::path(path).extension() == ".gltf") {
        gltf.doc = json::parse(bytes.begin(), bytes.end());
        if (gltf.doc.contains("buffers")) {
            gltf.bin = Bytes((std::filesystem::path(path).parent_path() /
                              gltf.doc["buffers"][0]["uri"].get<std::string>())
                                 .string());
        }
        return gltf;
    }
    const auto word = [&bytes](std::size_t at) {
        return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
               std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    const std::uint32_t jsonLength = word(12);
    gltf.doc = json::parse(bytes.begin() + 20, bytes.begin() + 20 + jsonLength);
    if (bytes.size() > 20 + jsonLength) {
        const std::size_t binStart = 20 + jsonLength + 8;
        gltf.bin.assign(bytes.begin() + binStart, bytes.begin() + binStart + word(20 + jsonLength));
    }
    gltf.Decode();
    return gltf;
}

// The demo's reader's scene, in an exporter of its own.
struct Demo {
    VELMDocument document;
    VELMDefaultVisualizationExporter exporter{&document};
    Demo() { EXPECT_TRUE(demo::ReadPart(exporter).IsSuccess()); }
    VELMVisualizationSceneGraphNode& Root() {
        VELMVisualizationSceneGraphNode* root = nullptr;
        exporter.GetSceneRoot(root);
        return *root;
    }
};

bool Write(VELMVisualizationExporter& exporter, const std::string& path, std::string& error) {
    velmscene::GltfCounts counts;
    return velmscene::WriteGltfFile(exporter, path, counts, error);
}

// The model's triangles in world space, read through the interfaces as a writer would: each
// node's transform (row vectors) composed with its ancestors', tessellation indices naming
// points by the offset of their x coordinates; scaled to metres by scale.
std::vector<Triangle> ModelTriangles(const VELMVisualizationSceneGraphNode& root,
                                     float scale = 1.0f) {
    std::vector<Triangle> triangles;
    std::vector<
        std::pair<const VELMVisualizationSceneGraphNode*, VELMDefaultVisualizationTransform>>
        stack{{&root, VELMDefaultVisualizationTransform()}};
    while (!stack.empty()) {
        auto [node, parent] = stack.back();
        stack.pop_back();
        VELMVisualizationTransform* local = nullptr;
        node->GetTransform(local);
        const VELMDefaultVisualizationTransform world = local ? parent * *local : parent;
        for (VELMVisualizationSceneGraphNode* child : velmscene::ChildrenOf(*node)) {
            stack.emplace_back(child, world);
        }
        VELMVisualizationMeshBody* body = nullptr;
        int faces = 0;
        if (node->GetVisualizationMeshBody(body).IsFailure() || !body) {
            continue;
        }
        body->GetFaceCount(faces);
        for (int f = 0; f < faces; ++f) {
            VELMVisualizationMesh* mesh = nullptr;
            VELMVisualizationPointsArray* points = nullptr;
            VELMVisualizationTessellationArray* tessellations = nullptr;
            VELMVisualizationColor* color = nullptr;
            const float* xyz = nullptr;
            int count = 0;
            body->GetFace(f, mesh);
            mesh->GetPoints(points);
            points->GetPoints(xyz, count);
            mesh->GetMeshDefinition(tessellations, color);
            int entries = 0;
            tessellations->GetTessellationCount(entries);
            for (int e = 0; e < entries; ++e) {
                VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
                const int* data = nullptr;
                int integers = 0;
                tessellations->GetTessellationData(e, format, data, integers);
                for (int t = 0; t + 2 < integers; t += 3) {
                    Triangle triangle;
                    for (int k = 0; k < 3; ++k) {
                        float in[3] = {xyz[data[t + k]], xyz[data[t + k] + 1],
                                       xyz[data[t + k] + 2]};
                        world.Transform(in, &triangle[3 * k], true);
                        for (int c = 0; c < 3; ++c) {
                            triangle[3 * k + c] *= scale;
                        }
                    }
                    triangles.push_back(triangle);
                }
            }
        }
    }
    return triangles;
}

// A test name for a parameter that is a file path: its stem, in letters, digits and _.
std::string FileStem(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = std::filesystem::path(info.param).stem().string();
    for (char& c : name) {
        c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

class DemoFiles : public ::testing::TestWithParam<const char*> {};

// Both containers: valid, and read back by assimp in world space with the model's triangles
// and one camera for the one view.
TEST_P(DemoFiles, AreValidAndHoldTheModelsTriangles) {
    Demo scene;
    const std::string path = Scratch(std::string("demo.") + GetParam());
    std::string error;
    ASSERT_TRUE(Write(scene.exporter, path, error)) << error;
    EXPECT_VALID(path);
    Assimp::Importer importer;
    const aiScene* back = importer.ReadFile(path, ImportFlags() | aiProcess_PreTransformVertices);
    ASSERT_NE(back, nullptr) << importer.GetErrorString();
    const WorldGeometry written = FromScene(*back);
    EXPECT_EQ(Unmatched(ModelTriangles(scene.Root()), written.triangles, 1e-4f), "");
    EXPECT_EQ(back->mNumCameras, 1u);
}

INSTANTIATE_TEST_SUITE_P(Containers, DemoFiles, ::testing::Values("glb", "gltf"));

// The flatness tolerance: its frame and leader as the model draws them, its texts laid out
// into the cells, each drawn in its plane with its first glyph starting at its anchor.
TEST(GltfAnnotation, DrawsTheFrameAndEachLaidOutTextAtItsAnchor) {
    Demo scene;
    const std::string path = Scratch("annotation.glb");
    std::string error;
    ASSERT_TRUE(Write(scene.exporter, path, error)) << error;
    const Gltf gltf = ReadGltf(path);
    const json* node = gltf.NodeNamed("FlatnessGeomTol");
    ASSERT_NE(node, nullptr);
    const json& velm = (*node)["extras"]["velm"];
    EXPECT_EQ(velm["kind"], "annotation");
    EXPECT_EQ(velm["pid"], demo::kTolerancePID);
    EXPECT_EQ(velm["links"], json::array({demo::kTopFacePID}));
    const json& mesh = gltf.doc["meshes"][(*node)["mesh"].get<std::size_t>()];

    // Every line of the frame, the leader and the arrowhead, as segments in either direction.
    using Segment = std::array<float, 6>;
    const auto segment = [](const Vertex& a, const Vertex& b) {
        return std::min(Segment{a[0], a[1], a[2], b[0], b[1], b[2]},
                        Segment{b[0], b[1], b[2], a[0], a[1], a[2]});
    };
    // One primitive of lines: the wires' segments, then each text's strokes as its range.
    ASSERT_EQ(mesh["primitives"].size(), 1u);
    const json& primitive = mesh["primitives"][0];
    EXPECT_EQ(gltf.doc["materials"][primitive["material"].get<std::size_t>()]["name"],
              "VELM annotation");
    ASSERT_EQ(primitive["mode"], 1); // LINES
    const std::vector<Vertex> vertices = gltf.Drawn(primitive);
    std::vector<bool> stroke(vertices.size() / 2, false);
    std::map<int, std::vector<Vertex>> glyphs;
    for (std::size_t t = 0; t < velm["texts"].size(); ++t) {
        const json& range = velm["texts"][t]["strokes"];
        for (std::size_t k = range[0];
             k < range[0].get<std::size_t>() + range[1].get<std::size_t>(); ++k) {
            ASSERT_LT(k, stroke.size());
            stroke[k] = true;
            glyphs[static_cast<int>(t)].push_back(vertices[2 * k]);
            glyphs[static_cast<int>(t)].push_back(vertices[2 * k + 1]);
        }
    }
    std::multiset<Segment> drawn;
    for (std::size_t k = 0; k < stroke.size(); ++k) {
        if (!stroke[k]) {
            drawn.insert(segment(vertices[2 * k], vertices[2 * k + 1]));
        }
    }
    const float z = demo::kFramePlaneZ;
    const float left = demo::kFrameBorderX[0];
    const float right = demo::kFrameBorderX[demo::kFrameCellCount];
    const float bottom = demo::kFrameBottomY, top = demo::kFrameTopY;
    std::vector<Segment> frame = {
        segment({left, bottom, z}, {right, bottom, z}),
        segment({right, bottom, z}, {right, top, z}), segment({right, top, z}, {left, top, z}),
        segment({left, top, z}, {left, bottom, z}),
        segment({left, (bottom + top) / 2, z}, {demo::kLeaderTip[0], demo::kLeaderTip[1], z})};
    for (int border = 1; border < demo::kFrameCellCount; ++border) {
        const float x = demo::kFrameBorderX[border];
        frame.push_back(segment({x, bottom, z}, {x, top, z}));
    }
    for (const Segment& line : frame) {
        EXPECT_EQ(drawn.count(line), 1u)
            << line[0] << " " << line[1] << " to " << line[3] << " " << line[4];
    }

    // One text per cell after the layout, at the same offset from its cell's left border.
    const json& texts = velm["texts"];
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(demo::kFrameCellCount));
    for (int cell = 0; cell < demo::kFrameCellCount; ++cell) {
        SCOPED_TRACE(cell);
        const json& text = texts[cell];
        EXPECT_EQ(text["string"], demo::kCellContents[cell]);
        const float anchor[3] = {demo::kFrameBorderX[cell] + demo::kTextAnchor[0] -
                                     demo::kFrameBorderX[0],
                                 demo::kTextAnchor[1], demo::kTextAnchor[2]};
        for (int k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(text["anchor"][k].get<float>(), anchor[k]);
        }
        const double height = text["height"].get<double>();
        EXPECT_DOUBLE_EQ(height, demo::kTextHeight);
        ASSERT_FALSE(glyphs[cell].empty());
        // In the text's own frame: along the direction, up in its plane, off the plane.
        double first = 1e30, lowest = 1e30, highest = -1e30, off = 0.0;
        for (const Vertex& v : glyphs[cell]) {
            const double along = v[0] - anchor[0], up = v[1] - anchor[1];
            first = std::min(first, along);
            lowest = std::min(lowest, up);
            highest = std::max(highest, up);
            off = std::max(off, std::fabs(double(v[2]) - anchor[2]));
        }
        EXPECT_GE(first, 0.0);
        EXPECT_LE(first, 0.25 * height);
        EXPECT_GE(lowest, -0.05 * height);
        EXPECT_GT(highest, 0.3 * height);
        EXPECT_LE(highest, 1.05 * height);
        EXPECT_LE(off, 1e-5);
    }
}

// The semantic content the model has no slot for, handed over in the write's options, goes into
// its annotation's node; an annotation without any gets none, and a PID of no annotation
// adds nothing.
TEST(GltfAnnotation, CarriesTheSemanticContentOfItsPid) {
    Demo scene;
    velmscene::ModelExtras extras;
    velmscene::SemanticPmi& flatness = extras.semantic[demo::kTolerancePID];
    flatness.kind = "flatness tolerance";
    flatness.fields = {{"tolerance", "0.05"}, {"datum", "A"}, {"datum", "B"}};
    flatness.appliesTo = {demo::kTopFacePID, "another face"};
    extras.semantic["no such annotation"].kind = "note";
    velmscene::WriteOptions options;
    options.extras = &extras;
    const std::string path = Scratch("semantic.glb");
    velmscene::GltfCounts counts;
    std::string error;
    ASSERT_TRUE(velmscene::WriteGltfFile(scene.exporter, path, counts, error, options)) << error;
    EXPECT_VALID(path);
    const Gltf gltf = ReadGltf(path);
    const json* node = gltf.NodeNamed("FlatnessGeomTol");
    ASSERT_NE(node, nullptr);
    const json expected = {
        {"kind", "flatness tolerance"},
        {"fields", json::array({json::array({"tolerance", "0.05"}), json::array({"datum", "A"}),
                                json::array({"datum", "B"})})},
        {"appliesTo", {demo::kTopFacePID, "another face"}}};
    EXPECT_EQ((*node)["extras"]["velm"]["semantic"], expected);
    EXPECT_EQ(gltf.doc.dump().find("no such annotation"), std::string::npos);

    extras.semantic.erase(demo::kTolerancePID);
    ASSERT_TRUE(velmscene::WriteGltfFile(scene.exporter, path, counts, error, options)) << error;
    EXPECT_FALSE(
        ReadGltf(path).NodeNamed("FlatnessGeomTol")->at("extras").at("velm").contains("semantic"));
}

// The view and the capture of the demo, and two captures of a copy: one showing the tolerance,
// one showing nothing. Each capture is a scene of its own with the geometry, only its
// annotations and a camera; scene 0 holds everything and the view's camera.
TEST(GltfViews, EachViewIsACameraAndEachCaptureAScene) {
    Demo scene;
    VELMDefaultVisualizationCaptureArrayHandle captures(new VELMDefaultVisualizationCaptureArray);
    VELMVisualizationCaptureArray* demoCaptures = nullptr;
    VELMVisualizationCapture* shown = nullptr;
    ASSERT_TRUE(scene.exporter.GetCaptures(demoCaptures).IsSuccess());
    ASSERT_TRUE(demoCaptures->GetCapture(0, shown).IsSuccess());
    VELMVisualizationCamera* camera = nullptr;
    ASSERT_TRUE(shown->GetCamera(camera).IsSuccess());
    captures->AddCapture(shown);
    VELMDefaultVisualizationCaptureHandle none(new VELMDefaultVisualizationCapture);
    VELMDefaultVisualizationPIDArrayHandle other(new VELMDefaultVisualizationPIDArray);
    other->AddPID("Another annotation");
    none->SetDisplayName("Nothing shown");
    none->SetAnnotationPIDs(other);
    VELMDefaultVisualizationCameraHandle perspective(new VELMDefaultVisualizationCamera);
    const float eye[3] = {100, -80, 60}, target[3] = {20, 15, 5}, up[3] = {0, 0, 1};
    perspective->SetPerspectiveCamera(40.0f);
    perspective->SetOrientation(eye, target, up);
    none->SetCamera(perspective);
    captures->AddCapture(none);
    ASSERT_TRUE(scene.exporter.SetCaptures(captures).IsSuccess());

    const std::string path = Scratch("captures.glb");
    std::string error;
    ASSERT_TRUE(Write(scene.exporter, path, error)) << error;
    EXPECT_VALID(path);
    const Gltf gltf = ReadGltf(path);
    const json& scenes = gltf.doc["scenes"];
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0]["name"], "All");
    EXPECT_EQ(gltf.doc["scene"], 0);

    // The view takes the camera of its capture (the one showing the same annotations).
    const json& views = scenes[0]["extras"]["velm"]["views"];
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0]["name"], "Top face");
    const json& viewNode = gltf.doc["nodes"][views[0]["node"].get<std::size_t>()];
    EXPECT_EQ(viewNode["extras"]["velm"]["kind"], "view");
    float demoEye[3], demoTarget[3], demoUp[3];
    camera->GetOrientation(demoEye, demoTarget, demoUp);
    // glTF is Y up: the model's (x, y, z) is glTF's (x, z, -y).
    const double turnedEye[3] = {demoEye[0], demoEye[2], -demoEye[1]};
    for (int k = 0; k < 3; ++k) {
        EXPECT_DOUBLE_EQ(viewNode["translation"][k].get<double>(), turnedEye[k]);
    }
    // The node's rotation turns the camera's -z into the view direction (the model's -z,
    // glTF's -y) and its +y into up (the model's +y, glTF's -z).
    const json& q = viewNode["rotation"];
    const double x = q[0], y = q[1], zq = q[2], w = q[3];
    const double forward[3] = {-(2 * (x * zq + w * y)), -(2 * (y * zq - w * x)),
                               -(1 - 2 * (x * x + y * y))};
    const double upward[3] = {2 * (x * y - w * zq), 1 - 2 * (x * x + zq * zq),
                              2 * (y * zq + w * x)};
    EXPECT_NEAR(forward[1], -1.0, 1e-9);
    EXPECT_NEAR(upward[2], -1.0, 1e-9);
    const json& viewCamera = gltf.doc["cameras"][viewNode["camera"].get<std::size_t>()];
    EXPECT_EQ(viewCamera["type"], "orthographic");

    const std::multiset<std::string> all = gltf.SceneNames(0);
    EXPECT_EQ(all.count("FlatnessGeomTol"), 1u);
    EXPECT_EQ(all.count("Block"), 1u);
    for (std::size_t s = 1; s < 3; ++s) {
        SCOPED_TRACE(s);
        const json& velm = scenes[s]["extras"]["velm"];
        EXPECT_EQ(velm["kind"], "capture");
        const std::multiset<std::string> names = gltf.SceneNames(s);
        EXPECT_EQ(names.count("Block"), 1u);
        EXPECT_EQ(names.count("FlatnessGeomTol"), s == 1 ? 1u : 0u);
        const json& cameraNode = gltf.doc["nodes"][velm["camera"].get<std::size_t>()];
        ASSERT_TRUE(cameraNode.contains("camera"));
        EXPECT_TRUE(std::find(scenes[s]["nodes"].begin(), scenes[s]["nodes"].end(),
                              velm["camera"]) != scenes[s]["nodes"].end());
    }
    // The first capture shares the view's camera node; the second has a perspective of its own.
    EXPECT_EQ(scenes[1]["extras"]["velm"]["camera"], views[0]["node"]);
    EXPECT_EQ(scenes[1]["extras"]["velm"]["view"], "Top face");
    const json& own = gltf.doc["nodes"][scenes[2]["extras"]["velm"]["camera"].get<std::size_t>()];
    EXPECT_EQ(gltf.doc["cameras"][own["camera"].get<std::size_t>()]["type"], "perspective");
    EXPECT_NEAR(
        gltf.doc["cameras"][own["camera"].get<std::size_t>()]["perspective"]["yfov"].get<double>(),
        40.0 * M_PI / 180.0, 1e-9);
    // Meshes are shared between the scenes' copies of the tree, never copied.
    EXPECT_EQ(gltf.doc["meshes"].size(), 2u);
}

// A view no capture pairs with looks straight down at its axis' plane from outside the model.
TEST(GltfViews, AViewWithoutACaptureLooksAtItsAxisPlane) {
    Demo scene;
    scene.exporter.SetCaptures(
        VELMDefaultVisualizationCaptureArrayHandle(new VELMDefaultVisualizationCaptureArray));
    const std::string path = Scratch("axis.glb");
    std::string error;
    ASSERT_TRUE(Write(scene.exporter, path, error)) << error;
    EXPECT_VALID(path);
    const Gltf gltf = ReadGltf(path);
    const json& views = gltf.doc["scenes"][0]["extras"]["velm"]["views"];
    ASSERT_EQ(views.size(), 1u);
    const json& node = gltf.doc["nodes"][views[0]["node"].get<std::size_t>()];
    // The demo's axis: origin (37, 20, 10), directions x and y: the camera above, looking down
    // (glTF's -y), the model's y up in the picture (glTF's -z): a quarter turn about x.
    EXPECT_DOUBLE_EQ(node["translation"][0].get<double>(), 37.0);
    EXPECT_GT(node["translation"][1].get<double>(), 2 * demo::kBlockHalfSize[2]);
    EXPECT_DOUBLE_EQ(node["translation"][2].get<double>(), -20.0);
    const json& q = node["rotation"];
    EXPECT_NEAR(q[0].get<double>(), -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(q[1].get<double>(), 0.0, 1e-12);
    EXPECT_NEAR(q[2].get<double>(), 0.0, 1e-12);
    EXPECT_NEAR(q[3].get<double>(), std::sqrt(0.5), 1e-12);
    const json& camera = gltf.doc["cameras"][node["camera"].get<std::size_t>()];
    EXPECT_EQ(camera["type"], "orthographic");
    EXPECT_GT(camera["orthographic"]["ymag"].get<double>(), demo::kBlockHalfSize[0]);
}

// A drawing of annotations alone (no geometry) and an empty tree are files of their own.
TEST(GltfViews, AnnotationsAloneAndAnEmptyTreeAreValidFiles) {
    VELMDocument document;
    VELMDefaultVisualizationExporter annotations(&document);
    ASSERT_TRUE(demo::ReadAnnotationsOnly(annotations).IsSuccess());
    VELMDefaultVisualizationExporter empty(&document);
    VELMDefaultVisualizationSceneGraphNodeHandle root(new VELMDefaultVisualizationSceneGraphNode);
    root->SetName(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_ROOT);
    empty.SetSceneRoot(root);
    const std::string drawing = Scratch("annotations-only.glb");
    const std::string nothing = Scratch("empty.glb");
    std::string error;
    ASSERT_TRUE(Write(annotations, drawing, error)) << error;
    ASSERT_TRUE(Write(empty, nothing, error)) << error;
    EXPECT_VALID(drawing, nothing);
    const Gltf gltf = ReadGltf(drawing);
    EXPECT_EQ(gltf.SceneNames(1).count("FlatnessGeomTol"), 1u);
    EXPECT_EQ(gltf.doc["cameras"].size(), 1u);
    const json turn = {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0, 0.0,
                       0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0,  1.0};
    EXPECT_EQ(ReadGltf(nothing).doc["nodes"], json::array({{{"name", "Root"}, {"matrix", turn}}}));
}

// A length unit is applied once, on Root, with the turn from the model's Z up to glTF's Y up,
// and cameras (outside Root) are placed in metres, Y up.
TEST(GltfUnits, TheRootCarriesTheScaleToMetresAndTheTurnToYUp) {
    Demo scene;
    scene.document.SetUnit(VELM_UNIT_MILLIMETER);
    const std::string path = Scratch("millimetres.glb");
    std::string error;
    ASSERT_TRUE(Write(scene.exporter, path, error)) << error;
    EXPECT_VALID(path);
    const Gltf gltf = ReadGltf(path);
    const json& root = gltf.doc["nodes"][gltf.doc["scenes"][0]["nodes"][0].get<std::size_t>()];
    EXPECT_EQ(root["name"], "Root");
    const json expected = {0.001, 0.0,   0.0, 0.0, 0.0, 0.0, -0.001, 0.0,
                           0.0,   0.001, 0.0, 0.0, 0.0, 0.0, 0.0,    1.0};
    EXPECT_EQ(root["matrix"], expected);
    const json* block = gltf.NodeNamed("Block");
    ASSERT_NE(block, nullptr);
    // The block's own placement, a translation alone, is written as one.
    EXPECT_FALSE(block->contains("matrix"));
    EXPECT_EQ((*block)["translation"], json(demo::kBlockPlacement));
    const json& views = gltf.doc["scenes"][0]["extras"]["velm"]["views"];
    const json& viewNode = gltf.doc["nodes"][views[0]["node"].get<std::size_t>()];
    EXPECT_NEAR(viewNode["translation"][1].get<double>(), 0.120, 1e-12);
}

// Files of assimp's test models: valid, and read back by assimp in world space with the same
// triangles and positions and the file's node tree.
class GltfModel : public ::testing::TestWithParam<const char*> {};

TEST_P(GltfModel, IsValidAndKeepsTrianglesPositionsAndTree) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load(GetParam(), loaded));
    const std::string path = Scratch(std::filesystem::path(GetParam()).stem().string() + ".glb");
    std::string error;
    ASSERT_TRUE(Write(loaded.visualization.exporter, path, error)) << error;
    EXPECT_VALID(path);
    const WorldGeometry reference = ReadWorld(ModelPath(GetParam()));
    const WorldGeometry written = ReadWorld(path);
    EXPECT_EQ(velmscene::testing::Compare(reference, written), "");
    EXPECT_EQ(velmscene::testing::Uncovered(reference.vertices, written.vertices,
                                            velmscene::testing::Tolerance(reference)),
              "");

    Assimp::Importer importer;
    const aiScene* back = importer.ReadFile(path, ImportFlags());
    ASSERT_NE(back, nullptr) << importer.GetErrorString();
    // One camera per view; Root is the scene's root, or beside the camera nodes below the
    // root assimp makes for several.
    VELMVisualizationViewArray* views = nullptr;
    int viewCount = 0;
    if (loaded.visualization.exporter.GetViews(views).IsSuccess()) {
        views->GetViewCount(viewCount);
    }
    EXPECT_EQ(back->mNumCameras, static_cast<unsigned int>(viewCount));
    const aiNode* root = back->mRootNode->FindNode("Root");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->mNumChildren, 1u);
    const aiNode* geometry = root->mChildren[0];
    ASSERT_STREQ(geometry->mName.C_Str(), "Geometry");
    ASSERT_EQ(geometry->mNumChildren, 1u);
    // A body's faces of one material are one primitive, so assimp's count of meshes per node
    // may be smaller.
    ExpectSameTree(*loaded.scene->mRootNode, *geometry->mChildren[0], false);
}

INSTANTIATE_TEST_SUITE_P(Models, GltfModel, ::testing::ValuesIn(kModels), FileStem);

// A mesh referenced by several nodes goes out once: the 2CylinderEngine file's own count of
// meshes, each on one array of positions, with all of its triangles.
TEST(GltfSharing, TheEngineKeepsItsOwnCountOfMeshes) {
    Loaded loaded;
    ASSERT_NO_FATAL_FAILURE(Load(kModels[0], loaded));
    velmscene::GltfFile file;
    std::string error;
    ASSERT_TRUE(velmscene::BuildGltf(loaded.visualization.exporter, "", file, error)) << error;
    const json written = json::parse(file.json);
    const Gltf original = ReadGltf(ModelPath(kModels[0]));
    EXPECT_EQ(written["meshes"].size(), original.doc["meshes"].size());
    std::set<std::size_t> positions;
    const auto triangles = [](const json& document, const json& mesh) {
        std::size_t count = 0;
        for (const json& primitive : mesh["primitives"]) {
            if (primitive.value("mode", 4) == 4) {
                count += document["accessors"][primitive["indices"].get<std::size_t>()]["count"]
                             .get<std::size_t>() /
                         3;
            }
        }
        return count;
    };
    std::size_t writtenTriangles = 0, originalTriangles = 0;
    for (const json& mesh : written["meshes"]) {
        std::set<std::size_t> own;
        for (const json& primitive : mesh["primitives"]) {
            own.insert(primitive["attributes"]["POSITION"].get<std::size_t>());
        }
        EXPECT_EQ(own.size(), 1u);
        positions.insert(own.begin(), own.end());
        writtenTriangles += triangles(written, mesh);
    }
    for (const json& mesh : original.doc["meshes"]) {
        originalTriangles += triangles(original.doc, mesh);
    }
    EXPECT_EQ(positions.size(), written["meshes"].size());
    EXPECT_EQ(writtenTriangles, originalTriangles);
}

VELMDefaultVisualizationSceneGraphNode& DefaultNode(VELMVisualizationSceneGraphNode& node) {
    return dynamic_cast<VELMDefaultVisualizationSceneGraphNode&>(node);
}

VELMVisualizationSceneGraphNode& Child(VELMVisualizationSceneGraphNode& node, int index) {
    VELMVisualizationSceneGraphNode* child = nullptr;
    node.GetChildAt(index, child);
    return *child;
}

// Two bodies of one face under their own names share a mesh, which names the first; the node
// of the second names its own body, and the first's node repeats nothing.
TEST(GltfSharing, ABodyOfAnotherBodysContentIsNamedByItsNode) {
    Demo scene;
    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    const float xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    points->SetPoints(xyz, 3);
    VELMDefaultVisualizationTessellationArrayHandle tessellation(
        new VELMDefaultVisualizationTessellationArray);
    const int triangle[3] = {0, 3, 6};
    tessellation->AddTessellationData(velmscene::kTriangleList, triangle, 3);
    VELMDefaultVisualizationNormalsArrayHandle normals(new VELMDefaultVisualizationNormalsArray);
    const float up[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    normals->SetNormals(up, 3);
    VELMDefaultVisualizationMeshHandle face(new VELMDefaultVisualizationMesh);
    face->SetMeshData(points, normals, tessellation, nullptr, nullptr);
    face->SetPID("face");
    for (const char* name : {"first", "second"}) {
        VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
        body->AddFace(face);
        body->SetPID((std::string(name) + " body").c_str());
        body->SetDisplayName((std::string(name) + " name").c_str());
        VELMDefaultVisualizationSceneGraphNodeHandle leaf(
            new VELMDefaultVisualizationSceneGraphNode);
        leaf->SetName(name);
        leaf->SetVisualizationMeshBody(body);
        DefaultNode(Child(scene.Root(), 0)).AddChild(leaf);
    }
    const std::string path = Scratch("shared-content.glb");
    std::string error;
    ASSERT_TRUE(Write(scene.exporter, path, error)) << error;
    EXPECT_VALID(path);
    const Gltf gltf = ReadGltf(path);
    const json* first = gltf.NodeNamed("first");
    const json* second = gltf.NodeNamed("second");
    ASSERT_TRUE(first && second);
    ASSERT_EQ((*first)["mesh"], (*second)["mesh"]);
    const json& mesh = gltf.doc["meshes"][(*first)["mesh"].get<std::size_t>()];
    EXPECT_EQ(mesh["name"], "first name");
    EXPECT_EQ(mesh["extras"]["pid"], "first body");
    EXPECT_FALSE(mesh["extras"].contains("displayName"));
    EXPECT_FALSE(first->contains("extras"));
    EXPECT_EQ((*second)["extras"]["velm"],
              json({{"kind", "body"}, {"pid", "second body"}, {"displayName", "second name"}}));
}

// Compressed files (positions and normals quantized, buffers through meshoptimizer) are valid,
// their binary less than half the plain file's, and, decoded, draw the triangles of the plain
// file within the quantization's step.
TEST(GltfCompressed, DrawsWhatThePlainFileDrawsInAFractionOfItsSize) {
    struct Model {
        std::string name;
        std::function<void(velmscene::Visualization&)> read;
    };
    const auto assimp = [](const char* model) {
        return [model](velmscene::Visualization& into) {
            velmscene::Report report;
            ASSERT_EQ(
                velmscene::ReadWithAssimp(ModelPath(model), velmscene::ReadOptions(), into, report),
                velmscene::Outcome::kDone);
        };
    };
    std::vector<Model> models = {{"engine", assimp(kModels[0])}, {"truck", assimp(kModels[3])}};
#ifdef VELM_STEP_DATA
    models.push_back(
        {"pmi", [](velmscene::Visualization& into) {
             velmscene::Report report;
             ASSERT_EQ(velmscene::ReadStepFile(std::string(VELM_STEP_DATA) + "/bug32745_pmi1.stp",
                                               velmscene::ReadOptions(), into, report),
                       velmscene::Outcome::kDone);
         }});
#endif
    for (const Model& model : models) {
        SCOPED_TRACE(model.name);
        velmscene::Visualization visualization;
        ASSERT_NO_FATAL_FAILURE(model.read(visualization));
        velmscene::WriteOptions options;
        velmscene::GltfCounts counts;
        std::string error;
        const std::string plain = Scratch(model.name + "-plain.glb");
        const std::string compressed = Scratch(model.name + "-compressed.glb");
        ASSERT_TRUE(velmscene::WriteGltfFile(visualization.exporter, plain, counts, error, options))
            << error;
        options.compress = true;
        ASSERT_TRUE(
            velmscene::WriteGltfFile(visualization.exporter, compressed, counts, error, options))
            << error;
        EXPECT_VALID(compressed);
        const Gltf expected = ReadGltf(plain);
        const Gltf actual = ReadGltf(compressed);
        EXPECT_EQ(actual.doc["extensionsRequired"],
                  json::array({"KHR_mesh_quantization", "EXT_meshopt_compression"}));
        EXPECT_LT(actual.bin.size(), expected.bin.size() / 2);
        const std::vector<Triangle> triangles = expected.WorldTriangles();
        ASSERT_FALSE(triangles.empty());
        float extent = 0.0f;
        for (const Triangle& t : triangles) {
            for (float c : t) {
                extent = std::max(extent, std::fabs(c));
            }
        }
        // 14 bits across each mesh's box, the step a power of two: half a step is at most
        // 1/16380 of the box, which is at most twice the model's extent.
        EXPECT_EQ(Unmatched(triangles, actual.WorldTriangles(), 1.25e-4f * extent), "");
        // An annotation's texts are placed in its node's frame, which quantization leaves be.
        const auto annotationFrames = [](const Gltf& gltf) {
            std::map<std::string, json> frames;
            for (const json& node : gltf.doc["nodes"]) {
                const json velm = node.value("extras", json::object()).value("velm", json());
                if (velm.is_object() && velm.value("kind", "") == "annotation") {
                    json frame = json::object();
                    for (const char* key : {"matrix", "translation", "rotation", "scale"}) {
                        if (node.contains(key)) {
                            frame[key] = node[key];
                        }
                    }
                    frames[velm["pid"].get<std::string>()] = frame;
                }
            }
            return frames;
        };
        EXPECT_EQ(annotationFrames(actual), annotationFrames(expected));
    }
}

// Malformed models: the writer says what and where, and writes nothing, not even over a file
// that was there.
struct MalformedCase {
    const char* name;
    std::function<void(Demo&)> spoil;
    const char* message;
};

// A leaf "Bad" under Geometry with one mesh of three points and the given triangle list.
void AddBadMesh(Demo& scene, std::vector<int> triangles) {
    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    const float xyz[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    points->SetPoints(xyz, 3);
    VELMDefaultVisualizationNormalsArrayHandle normals(new VELMDefaultVisualizationNormalsArray);
    const float up[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    normals->SetNormals(up, 3);
    VELMDefaultVisualizationTessellationArrayHandle tessellation(
        new VELMDefaultVisualizationTessellationArray);
    tessellation->AddTessellationData(velmscene::kTriangleList, triangles.data(),
                                      static_cast<int>(triangles.size()));
    VELMDefaultVisualizationMeshHandle mesh(new VELMDefaultVisualizationMesh);
    mesh->SetMeshData(points, normals, tessellation, nullptr, nullptr);
    VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
    body->AddFace(mesh);
    VELMDefaultVisualizationSceneGraphNodeHandle leaf(new VELMDefaultVisualizationSceneGraphNode);
    leaf->SetName("Bad");
    leaf->SetVisualizationMeshBody(body);
    DefaultNode(Child(scene.Root(), 0)).AddChild(leaf);
}

TEST(GltfMalformed, IsReportedWithWhatAndWhereAndNothingIsWritten) {
    const MalformedCase cases[] = {
        {"index past the points",
         [](Demo& s) {
             AddBadMesh(s, {0, 3, 9});
         },
         "node 'Root/Geometry/Bad', mesh body, face 0, tessellation entry 0, integer 2: 9 names "
         "no point of its 3 points"},
        {"vertex numbers, not offsets",
         [](Demo& s) {
             AddBadMesh(s, {0, 1, 2});
         },
         "integer 1: 1 names no point of its 3 points"},
        {"text without properties",
         [](Demo& s) {
             VELMVisualizationPMIBody* body = nullptr;
             Child(Child(s.Root(), 1), 0).GetVisualizationPMIBody(body);
             auto* pmi = dynamic_cast<VELMDefaultVisualizationPMIBody*>(body);
             pmi->AddText(VELMDefaultVisualizationTextHandle(new VELMDefaultVisualizationText));
         },
         "node 'Root/PMI/FlatnessGeomTol', PMI body, text 1 has no text properties"},
        {"view without camera",
         [](Demo& s) {
             VELMDefaultVisualizationViewArrayHandle views(new VELMDefaultVisualizationViewArray);
             VELMDefaultVisualizationViewHandle view(new VELMDefaultVisualizationView);
             view->SetDisplayName("Nowhere");
             views->AddView(view);
             s.exporter.SetViews(views);
         },
         "view 0 ('Nowhere') has no camera"},
        {"capture without camera or view",
         [](Demo& s) {
             VELMDefaultVisualizationCaptureArrayHandle captures(
                 new VELMDefaultVisualizationCaptureArray);
             VELMDefaultVisualizationCaptureHandle capture(new VELMDefaultVisualizationCapture);
             capture->SetDisplayName("Blind");
             captures->AddCapture(capture);
             s.exporter.SetCaptures(captures);
         },
         "capture 0 ('Blind') has no camera"},
    };
    for (const char* extension : {"glb", "gltf"}) {
        for (const MalformedCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + extension);
            const std::string folder = Scratch(std::string("malformed-") + extension);
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            const std::string path = folder + "/out." + extension;
            { std::ofstream(path) << "earlier"; }
            Demo scene;
            c.spoil(scene);
            std::string error;
            EXPECT_FALSE(Write(scene.exporter, path, error));
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                left.push_back(entry.path().filename().string());
            }
            EXPECT_EQ(left, std::vector<std::string>{"out." + std::string(extension)});
            std::ifstream in(path);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "earlier");
        }
    }
}

#ifdef VELM_STEP_DATA
// The STEP files as the tool reads them: valid files, the model's triangles in world space (in
// metres), a camera per view, a scene per capture.
class GltfStep : public ::testing::TestWithParam<const char*> {};

TEST_P(GltfStep, IsValidAndHoldsTheTrianglesViewsAndCaptures) {
    velmscene::Visualization visualization;
    velmscene::Report report;
    ASSERT_EQ(velmscene::ReadStepFile(std::string(VELM_STEP_DATA) + "/" + GetParam(),
                                      velmscene::ReadOptions(), visualization, report),
              velmscene::Outcome::kDone)
        << report.error;
    std::string error;
    VELMVisualizationExporter& exporter = visualization.exporter;
    const std::string path = Scratch(std::filesystem::path(GetParam()).stem().string() + ".glb");
    ASSERT_TRUE(Write(exporter, path, error)) << error;
    EXPECT_VALID(path);
    const Gltf gltf = ReadGltf(path);
    const float metres = gltf.doc["scenes"][0]["extras"]["velm"]["metresPerUnit"].get<float>();
    EXPECT_EQ(metres, 0.001f); // the files are in millimetres
    VELMVisualizationSceneGraphNode* root = nullptr;
    ASSERT_TRUE(exporter.GetSceneRoot(root).IsSuccess());
    const std::vector<Triangle> expected = ModelTriangles(*root, metres);
    const WorldGeometry written = ReadWorld(path);
    EXPECT_EQ(Unmatched(expected, written.triangles, 1e-5f * std::max(written.extent, 1e-3f)), "");

    int views = 0, captures = 0;
    VELMVisualizationViewArray* viewArray = nullptr;
    VELMVisualizationCaptureArray* captureArray = nullptr;
    if (exporter.GetViews(viewArray).IsSuccess()) {
        viewArray->GetViewCount(views);
    }
    if (exporter.GetCaptures(captureArray).IsSuccess()) {
        captureArray->GetCaptureCount(captures);
    }
    Assimp::Importer importer;
    const aiScene* back = importer.ReadFile(path, ImportFlags());
    ASSERT_NE(back, nullptr) << importer.GetErrorString();
    EXPECT_EQ(back->mNumCameras, static_cast<unsigned int>(views));
    EXPECT_EQ(gltf.doc["scenes"].size(), static_cast<std::size_t>(1 + captures));
}

INSTANTIATE_TEST_SUITE_P(Files, GltfStep,
                         ::testing::Values("nist_ftc_08_asme1_ap242-2.stp", "bug32745_pmi1.stp",
                                           "as1-oc-214-mat.stp", "screw.step", "linkrods.step"),
                         FileStem);
#endif

} // namespace

#pragma once

// What the tests of velm-scene share: assimp's test models, world-space geometry as assimp
// places it itself, the multiset matches of vertices and triangles, and a model loaded into a
// visualization.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <gtest/gtest.h>

#include "readers/AssimpReader.h"

namespace velmtest {

using velmscene::ImportFlags;
using Vertex = std::array<float, 3>;
using Triangle = std::array<float, 9>;

// Models with node hierarchies whose accumulated transforms are rigid, small to medium.
inline const char* const kModels[] = {
    "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb",
    "X/BCN_Epileptic.X",
    "3DS/cubes_with_alpha.3DS",
    "glTF/CesiumMilkTruck/CesiumMilkTruck.gltf",
    "Collada/anims_with_full_rotations_between_keys.DAE",
};

inline std::string ModelPath(const std::string& model) {
    return std::string(VELM_ASSIMP_MODELS) + "/" + model;
}

// World-space geometry as assimp places it itself (aiProcess_PreTransformVertices).
struct WorldGeometry {
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    float extent = 0.0f;
};

inline WorldGeometry FromScene(const aiScene& scene) {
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

inline WorldGeometry ReadWorld(const std::string& path) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, ImportFlags() | aiProcess_PreTransformVertices);
    EXPECT_NE(scene, nullptr) << path << ": " << importer.GetErrorString();
    return scene ? FromScene(*scene) : WorldGeometry();
}

// Matches two multisets of float tuples within tolerance, every component: each item of
// actual takes one unused item of expected. Items are found through a grid of cells twice the
// tolerance wide on their first three floats (the centroid for triangles), so a neighbour
// across a cell border is still found. Triangles also match in any cyclic order of corners.
template <std::size_t N>
inline std::string Unmatched(const std::vector<std::array<float, N>>& expected,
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
inline std::string Uncovered(const std::vector<Vertex>& expected, const std::vector<Vertex>& actual,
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

inline float Tolerance(const WorldGeometry& reference) {
    return 1e-5f * std::max(reference.extent, 1e-3f);
}

// A model read with the tool's flags and mirrored into a visualization.
struct Loaded {
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
    VELMDefaultVisualizationSceneGraphNodeHandle root;
};

inline void Load(const std::string& model, Loaded& loaded) {
    loaded.scene = loaded.importer.ReadFile(ModelPath(model), ImportFlags());
    ASSERT_NE(loaded.scene, nullptr) << loaded.importer.GetErrorString();
    velmscene::ImportReport report;
    std::string error;
    loaded.root = velmscene::BuildVisualization(*loaded.scene, report, error);
    ASSERT_TRUE(loaded.root) << error;
    ASSERT_EQ(report.skippedFaces, 0);
}

} // namespace velmtest

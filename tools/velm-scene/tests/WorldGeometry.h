// SPDX-License-Identifier: Apache-2.0
#pragma once

// World-space geometry of a model as assimp places it itself (aiProcess_PreTransformVertices),
// stood up Z up as the tool's reader stands a scene assimp hands over Y up, and multiset
// comparisons within a tolerance: what the tests and the survey compare.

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

#include "readers/AssimpReader.h"

namespace velmscene::testing {

using Vertex = std::array<float, 3>;
using Segment = std::array<float, 6>;
using Triangle = std::array<float, 9>;

struct WorldGeometry {
    std::vector<Vertex> vertices;
    std::vector<Triangle> triangles;
    std::vector<Segment> segments;
    std::vector<Vertex> points; // point primitives
    float extent = 0.0f;
};

inline WorldGeometry FromScene(const aiScene& scene) {
    WorldGeometry world;
    const aiMatrix4x4 turn = HandsOverYUp(scene) ? YUpToZUp() : aiMatrix4x4();
    for (unsigned int m = 0; m < scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *scene.mMeshes[m];
        std::vector<aiVector3D> placed(mesh.mVertices, mesh.mVertices + mesh.mNumVertices);
        for (aiVector3D& p : placed) {
            p = turn * p;
        }
        for (const aiVector3D& p : placed) {
            world.vertices.push_back({p.x, p.y, p.z});
            world.extent = std::max({world.extent, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
        }
        for (unsigned int f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace& face = mesh.mFaces[f];
            float corners[9];
            for (unsigned int k = 0; k < face.mNumIndices && k < 3; ++k) {
                const aiVector3D& p = placed[face.mIndices[k]];
                corners[3 * k] = p.x;
                corners[3 * k + 1] = p.y;
                corners[3 * k + 2] = p.z;
            }
            if (face.mNumIndices == 3) {
                Triangle triangle;
                std::copy(corners, corners + 9, triangle.begin());
                world.triangles.push_back(triangle);
            } else if (face.mNumIndices == 2) {
                Segment segment;
                std::copy(corners, corners + 6, segment.begin());
                world.segments.push_back(segment);
            } else if (face.mNumIndices == 1) {
                world.points.push_back({corners[0], corners[1], corners[2]});
            }
        }
    }
    return world;
}

// Reads path with the tool's flags, placed by assimp; false, with error, when assimp cannot.
inline bool ReadWorld(const std::string& path, WorldGeometry& world, std::string& error) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(path, ImportFlags() | aiProcess_PreTransformVertices);
    if (!scene) {
        error = importer.GetErrorString();
        return false;
    }
    world = FromScene(*scene);
    return true;
}

// The grid cell of a coordinate; coordinates beyond any cell number (or not finite) share
// cell 0.
inline std::int64_t CellOf(double value, double cell) {
    const double index = std::floor(value / cell);
    return std::fabs(index) < 1e18 ? static_cast<std::int64_t>(index) : 0;
}

inline std::uint64_t CellKey(std::int64_t x, std::int64_t y, std::int64_t z) {
    return (static_cast<std::uint64_t>(x) * 73856093u) ^
           (static_cast<std::uint64_t>(y) * 19349663u) ^
           (static_cast<std::uint64_t>(z) * 83492791u);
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
        return CellKey(CellOf(x, cell), CellOf(y, cell), CellOf(z, cell));
    };
    std::unordered_multimap<std::uint64_t, std::size_t> grid;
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
        return CellKey(CellOf(v[0], cell) + dx, CellOf(v[1], cell) + dy, CellOf(v[2], cell) + dz);
    };
    auto covered = [&](const std::vector<Vertex>& from, const std::vector<Vertex>& by) {
        std::unordered_multimap<std::uint64_t, std::size_t> grid;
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

// Every primitive of expected in actual, and no other: "" or what differs.
inline std::string Compare(const WorldGeometry& expected, const WorldGeometry& actual) {
    const float tolerance = Tolerance(expected);
    std::string why = Unmatched(expected.triangles, actual.triangles, tolerance);
    if (!why.empty()) {
        return "triangles: " + why;
    }
    why = Unmatched(expected.segments, actual.segments, tolerance);
    if (!why.empty()) {
        return "line segments: " + why;
    }
    why = Unmatched(expected.points, actual.points, tolerance);
    return why.empty() ? why : "points: " + why;
}

} // namespace velmscene::testing

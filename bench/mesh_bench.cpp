// SPDX-License-Identifier: Apache-2.0
// Placing a mesh whose 8,000,000 points and normals are shared with others: the mesh writes
// transformed copies of both in one pass each. Bounded by memcpy of the same bytes (into
// buffers written before, and into new ones as the mesh gets) and compared with Eigen making
// the same transformed points and normalised normals into new buffers.
#include <benchmark/benchmark.h>

#include <Eigen/Core>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "VELMVisualizationRep.h"

namespace {
constexpr int kCount = 8000000;
constexpr std::int64_t kBytes = std::int64_t{kCount} * 12 * 2; // points and normals

std::vector<float> Coordinates(std::uint32_t state, bool unit) {
    std::vector<float> values(static_cast<std::size_t>(kCount) * 3);
    for (float& value : values) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<float>(state >> 8) / 16384.0f - 512.0f;
    }
    if (unit) {
        for (std::size_t i = 0; i < values.size(); i += 3) {
            const float length = std::sqrt(values[i] * values[i] + values[i + 1] * values[i + 1] +
                                           values[i + 2] * values[i + 2]);
            for (std::size_t c = 0; c < 3; ++c) {
                values[i + c] = length > 0.0f ? values[i + c] / length : 1.0f;
            }
        }
    }
    return values;
}

const std::vector<float>& Points() {
    static const std::vector<float> points = Coordinates(1, false);
    return points;
}
const std::vector<float>& Normals() {
    static const std::vector<float> normals = Coordinates(2, true);
    return normals;
}

const float kMatrix[3][3] = {{0.36f, 0.48f, -0.8f}, {-0.8f, 0.6f, 0.0f}, {0.48f, 0.64f, 0.6f}};
const float kTranslation[3] = {10.0f, -20.0f, 5.0f};

void BM_MeshApplyTransformation(benchmark::State& state) {
    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    VELMDefaultVisualizationNormalsArrayHandle normals(new VELMDefaultVisualizationNormalsArray);
    points->SetPoints(Points().data(), kCount);
    normals->SetNormals(Normals().data(), kCount);
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(kMatrix, kTranslation);
    for (auto _ : state) {
        // a placed mesh is not placed again: time a fresh one's only placement
        state.PauseTiming();
        VELMDefaultVisualizationMeshHandle mesh(new VELMDefaultVisualizationMesh);
        mesh->SetPoints(points);
        mesh->SetNormals(normals);
        state.ResumeTiming();
        if (mesh->ApplyTransformation(transform).IsFailure()) {
            state.SkipWithError("ApplyTransformation failed");
            return;
        }
        state.PauseTiming();
        VELMVisualizationNormalsArray* placed = nullptr;
        mesh->GetNormals(placed);
        benchmark::DoNotOptimize(placed);
        mesh = VELMDefaultVisualizationMeshHandle(); // freeing the copies is not placing
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MeshApplyTransformation)->Unit(benchmark::kMillisecond);

// The arithmetic alone, on memory already written: arrays of their own, transformed in place.
// Against BM_MeshMemcpy it is the floor of the mesh's ratio: what the double-precision sums
// and the normalising cost before any new page is touched.
void BM_MeshArraysInPlace(benchmark::State& state) {
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(kMatrix, kTranslation);
    for (auto _ : state) {
        state.PauseTiming(); // an array is transformed once: fill new ones
        VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
        VELMDefaultVisualizationNormalsArrayHandle normals(
            new VELMDefaultVisualizationNormalsArray);
        points->SetPoints(Points().data(), kCount);
        normals->SetNormals(Normals().data(), kCount);
        state.ResumeTiming();
        if (points->ApplyTransformation(transform).IsFailure() ||
            normals->ApplyTransformation(transform).IsFailure()) {
            state.SkipWithError("ApplyTransformation failed");
            return;
        }
        benchmark::ClobberMemory();
        state.PauseTiming();
        points = VELMDefaultVisualizationPointsArrayHandle();
        normals = VELMDefaultVisualizationNormalsArrayHandle();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MeshArraysInPlace)->Unit(benchmark::kMillisecond);

void BM_MeshMemcpy(benchmark::State& state) {
    const std::vector<float>& points = Points();
    const std::vector<float>& normals = Normals();
    std::vector<float> pointsCopy(points.size(), 0.0f);
    std::vector<float> normalsCopy(normals.size(), 0.0f);
    for (auto _ : state) {
        std::memcpy(pointsCopy.data(), points.data(), points.size() * sizeof(float));
        std::memcpy(normalsCopy.data(), normals.data(), normals.size() * sizeof(float));
        benchmark::DoNotOptimize(pointsCopy.data());
        benchmark::DoNotOptimize(normalsCopy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MeshMemcpy)->Unit(benchmark::kMillisecond);

// As the mesh does: the copies go to memory just allocated, whose pages are first touched here.
void BM_MeshMemcpyIntoNewBuffers(benchmark::State& state) {
    const std::vector<float>& points = Points();
    const std::vector<float>& normals = Normals();
    const std::size_t bytes = points.size() * sizeof(float);
    for (auto _ : state) {
        void* pointsCopy = std::malloc(bytes);
        void* normalsCopy = std::malloc(bytes);
        if (!pointsCopy || !normalsCopy) {
            state.SkipWithError("out of memory");
            std::free(pointsCopy);
            std::free(normalsCopy);
            return;
        }
        std::memcpy(pointsCopy, points.data(), bytes);
        std::memcpy(normalsCopy, normals.data(), bytes);
        benchmark::DoNotOptimize(pointsCopy);
        benchmark::DoNotOptimize(normalsCopy);
        benchmark::ClobberMemory();
        state.PauseTiming();
        std::free(pointsCopy);
        std::free(normalsCopy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MeshMemcpyIntoNewBuffers)->Unit(benchmark::kMillisecond);

// The same new memory the mesh writes to: the library's arrays, allocated the way the mesh's
// copies are (huge pages hinted for large blocks), filled by memcpy.
void BM_MeshMemcpyIntoNewArrays(benchmark::State& state) {
    const std::vector<float>& points = Points();
    const std::vector<float>& normals = Normals();
    const int floats = static_cast<int>(points.size());
    for (auto _ : state) {
        VELMDynamicArray<float> pointsCopy;
        VELMDynamicArray<float> normalsCopy;
        float* pointsTarget = nullptr;
        float* normalsTarget = nullptr;
        if (pointsCopy.AppendUninitialized(floats, pointsTarget).IsFailure() ||
            normalsCopy.AppendUninitialized(floats, normalsTarget).IsFailure()) {
            state.SkipWithError("out of memory");
            return;
        }
        std::memcpy(pointsTarget, points.data(), points.size() * sizeof(float));
        std::memcpy(normalsTarget, normals.data(), normals.size() * sizeof(float));
        benchmark::DoNotOptimize(pointsTarget);
        benchmark::DoNotOptimize(normalsTarget);
        benchmark::ClobberMemory();
        state.PauseTiming(); // freeing is not copying
        pointsCopy = VELMDynamicArray<float>();
        normalsCopy = VELMDynamicArray<float>();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MeshMemcpyIntoNewArrays)->Unit(benchmark::kMillisecond);

void BM_MeshEigen(benchmark::State& state) {
    Eigen::Map<const Eigen::Matrix3Xf> points(Points().data(), 3, kCount);
    Eigen::Map<const Eigen::Matrix3Xf> normals(Normals().data(), 3, kCount);
    // column vectors: R is the transpose of the row-vector matrix
    Eigen::Matrix3f rotation;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            rotation(r, c) = kMatrix[c][r];
        }
    }
    const Eigen::Vector3f translation(kTranslation[0], kTranslation[1], kTranslation[2]);
    for (auto _ : state) {
        Eigen::Matrix3Xf placedPoints = (rotation * points).colwise() + translation;
        Eigen::Matrix3Xf placedNormals = (rotation * normals).colwise().normalized();
        benchmark::DoNotOptimize(placedPoints.data());
        benchmark::DoNotOptimize(placedNormals.data());
        benchmark::ClobberMemory();
        state.PauseTiming();
        placedPoints.resize(3, 0);
        placedNormals.resize(3, 0);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_MeshEigen)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();

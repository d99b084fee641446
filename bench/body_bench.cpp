// SPDX-License-Identifier: Apache-2.0
// A mesh body of many small meshes placed through the body, against the arithmetic alone: the
// same points and normals transformed into new arrays in two large passes. The difference is
// what the body, the meshes and the many small arrays cost on top of the arithmetic.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "VELMVisualizationRep.h"

namespace {
constexpr int kMeshes = 100000;
constexpr int kPointsPerMesh = 24;
constexpr int kPoints = kMeshes * kPointsPerMesh;

const std::vector<float>& Coordinates() {
    static const std::vector<float> floats = [] {
        std::vector<float> values(static_cast<std::size_t>(kPoints) * 3);
        std::uint32_t state = 7;
        for (float& value : values) {
            state = state * 1664525u + 1013904223u;
            value = static_cast<float>(state >> 8) / 16384.0f - 512.0f;
        }
        return values;
    }();
    return floats;
}

VELMDefaultVisualizationTransform Placement() {
    const float matrix[3][3] = {{0.36f, 0.48f, -0.8f}, {-0.8f, 0.6f, 0.0f}, {0.48f, 0.64f, 0.6f}};
    const float translation[3] = {10.0f, -20.0f, 5.0f};
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(matrix, translation);
    return transform;
}

// A body of kMeshes meshes, each with its own 24 points and 24 normals and 8 triangles.
VELMDefaultVisualizationMeshBodyHandle BuildBody() {
    VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
    const float* floats = Coordinates().data();
    int triangles[kPointsPerMesh];
    for (int i = 0; i < kPointsPerMesh; ++i) {
        triangles[i] = 3 * i;
    }
    for (int m = 0; m < kMeshes; ++m) {
        const float* first = floats + static_cast<std::size_t>(m) * kPointsPerMesh * 3;
        VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
        VELMDefaultVisualizationNormalsArrayHandle normals(
            new VELMDefaultVisualizationNormalsArray);
        points->SetPoints(first, kPointsPerMesh);
        normals->SetNormals(first, kPointsPerMesh);
        VELMDefaultVisualizationTessellationArrayHandle tessellations(
            new VELMDefaultVisualizationTessellationArray);
        tessellations->AddTessellationData(
            static_cast<VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat>(1),
            triangles, kPointsPerMesh);
        VELMDefaultVisualizationMeshHandle mesh(new VELMDefaultVisualizationMesh);
        if (mesh->SetMeshData(points, normals, tessellations, nullptr, nullptr).IsFailure() ||
            body->AddFace(mesh).IsFailure()) {
            return VELMDefaultVisualizationMeshBodyHandle();
        }
    }
    return body;
}

void BM_MeshBodyOfSmallMeshes(benchmark::State& state) {
    const VELMDefaultVisualizationTransform transform = Placement();
    for (auto _ : state) {
        state.PauseTiming();
        VELMDefaultVisualizationMeshBodyHandle body = BuildBody();
        if (!body.IsValid()) {
            state.SkipWithError("the body could not be built");
            break;
        }
        state.ResumeTiming();
        body->ApplyTransformation(transform);
        state.PauseTiming();
        body = VELMDefaultVisualizationMeshBodyHandle(); // release outside the timing
        state.ResumeTiming();
    }
    state.counters["ns_per_mesh"] = benchmark::Counter(
        static_cast<double>(kMeshes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MeshBodyOfSmallMeshes)->Unit(benchmark::kMillisecond);

// The same floats as two large arrays, each transformed into a new array in one pass.
void BM_ArithmeticAlone(benchmark::State& state) {
    const VELMDefaultVisualizationTransform transform = Placement();
    VELMDefaultVisualizationPointsArray points;
    VELMDefaultVisualizationNormalsArray normals;
    points.SetPoints(Coordinates().data(), kPoints);
    normals.SetNormals(Coordinates().data(), kPoints);
    for (auto _ : state) {
        VELMDefaultVisualizationPointsArray placedPoints(points, transform);
        VELMDefaultVisualizationNormalsArray placedNormals(normals, transform);
        benchmark::DoNotOptimize(&placedPoints);
        benchmark::DoNotOptimize(&placedNormals);
    }
    state.counters["ns_per_mesh"] = benchmark::Counter(
        static_cast<double>(kMeshes),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ArithmeticAlone)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();

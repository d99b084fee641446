// SPDX-License-Identifier: Apache-2.0
// The points array against the baselines that bound it: std::vector for appending, memcpy of
// the same bytes and Eigen for transforming. Compare each pair's times as a ratio.
#include <benchmark/benchmark.h>

#include <Eigen/Core>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "VELMVisualizationRep.h"

namespace {
// Must not exceed kBulkPoints: the appending loops read this many points from Source(), which
// holds kBulkPoints of them.
constexpr int kAddedPoints = 2000000;
// At 12 bytes a point this is 96 MB. The float count, 24,000,000, still fits the int loop counters
// and the products 3 * i used below.
constexpr int kBulkPoints = 8000000;

// Coordinates of a fixed sequence, enough for the largest array.
const std::vector<float>& Source() {
    // Filled on the first call and kept for the rest of the run. Callers fetch it before their
    // timed loops, so that the generation is not measured.
    static const std::vector<float> floats = [] {
        std::vector<float> values(static_cast<std::size_t>(kBulkPoints) * 3);
        std::uint32_t state = 1;
        for (float& value : values) {
            // Unsigned arithmetic wraps modulo 2^32, so the sequence is the same on every run. The
            // shift keeps 24 bits, which a float holds exactly, and the scaling maps them to
            // [-512, 512): from state 1 the next state is 1015568748, shifted 3967065, which gives
            // about -269.87.
            state = state * 1664525u + 1013904223u;
            value = static_cast<float>(state >> 8) / 16384.0f - 512.0f;
        }
        return values;
    }();
    return floats;
}

// The rows are orthonormal, so this is a pure rotation. Points are row vectors: (1, 0, 0) becomes
// the first row plus the translation, (10.36, -19.52, 4.2).
const float kMatrix[3][3] = {{0.36f, 0.48f, -0.8f}, {-0.8f, 0.6f, 0.0f}, {0.48f, 0.64f, 0.6f}};
const float kTranslation[3] = {10.0f, -20.0f, 5.0f};

VELMDefaultVisualizationTransform Placement() {
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(kMatrix, kTranslation);
    return transform;
}

// appending one point at a time

void BM_AddPoint(benchmark::State& state) {
    const float* source = Source().data();
    for (auto _ : state) {
        // Made anew in each iteration, so growth from empty and the release are both part of the
        // time.
        VELMDefaultVisualizationPointsArray array;
        for (int i = 0; i < kAddedPoints; ++i) {
            array.AddPoint(source + 3 * i);
        }
        const float* points = nullptr;
        int count = 0;
        array.GetPoints(points, count);
        benchmark::DoNotOptimize(points);
    }
    state.SetBytesProcessed(state.iterations() * kAddedPoints * 12);
}
BENCHMARK(BM_AddPoint)->Unit(benchmark::kMillisecond);

void BM_VectorPushBack(benchmark::State& state) {
    const float* source = Source().data();
    for (auto _ : state) {
        std::vector<float> floats;
        // Three pushes a point and no reserve: the vector's reallocations and the copies they
        // cause are meant to be timed.
        for (int i = 0; i < 3 * kAddedPoints; ++i) {
            floats.push_back(source[i]);
        }
        benchmark::DoNotOptimize(floats.data());
    }
    state.SetBytesProcessed(state.iterations() * kAddedPoints * 12);
}
BENCHMARK(BM_VectorPushBack)->Unit(benchmark::kMillisecond);

// appending all points in one call

void BM_SetPoints(benchmark::State& state) {
    const float* source = Source().data();
    for (auto _ : state) {
        VELMDefaultVisualizationPointsArray array;
        array.SetPoints(source, kBulkPoints);
        const float* points = nullptr;
        int count = 0;
        array.GetPoints(points, count);
        benchmark::DoNotOptimize(points);
    }
    // The 64-bit factor keeps the byte count from overflowing an int, since one iteration alone is
    // 96,000,000 bytes.
    state.SetBytesProcessed(state.iterations() * int64_t{kBulkPoints} * 12);
}
BENCHMARK(BM_SetPoints)->Unit(benchmark::kMillisecond);

void BM_VectorInsert(benchmark::State& state) {
    const std::vector<float>& source = Source();
    for (auto _ : state) {
        std::vector<float> floats;
        // The iterators are random access, so the vector knows the length beforehand and allocates
        // once.
        floats.insert(floats.end(), source.begin(), source.end());
        benchmark::DoNotOptimize(floats.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBulkPoints} * 12);
}
BENCHMARK(BM_VectorInsert)->Unit(benchmark::kMillisecond);

// transforming 8,000,000 points (96 MB)

void BM_ApplyTransformation(benchmark::State& state) {
    VELMDefaultVisualizationPointsArray original;
    original.SetPoints(Source().data(), kBulkPoints);
    const VELMDefaultVisualizationTransform transform = Placement();
    for (auto _ : state) {
        // a transformed array refuses a second transform: time a fresh copy's only one
        VELMDefaultVisualizationPointsArray copy(original);
        // Only the span between the two clock readings is reported; making, reading and releasing
        // the copy stay outside it.
        auto start = std::chrono::steady_clock::now();
        copy.ApplyTransformation(transform);
        auto stop = std::chrono::steady_clock::now();
        const float* points = nullptr;
        int count = 0;
        copy.GetPoints(points, count);
        benchmark::DoNotOptimize(points);
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBulkPoints} * 12);
}
// UseManualTime belongs with the SetIterationTime call above: without it the measured time would
// take in the copy as well.
BENCHMARK(BM_ApplyTransformation)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_Memcpy(benchmark::State& state) {
    const std::vector<float>& source = Source();
    // Zero-filled here so that the target's pages are already touched when the timing starts.
    std::vector<float> target(source.size(), 0.0f);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), source.size() * sizeof(float));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBulkPoints} * 12);
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);

void BM_EigenTransform(benchmark::State& state) {
    const std::vector<float>& source = Source();
    // A view without a copy: the matrix is column-major, so column i is the point at floats 3 * i
    // to 3 * i + 2.
    Eigen::Map<const Eigen::Matrix3Xf> points(source.data(), 3, kBulkPoints);
    // column vectors: R is the transpose of the row-vector matrix
    Eigen::Matrix3f rotation;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            rotation(r, c) = kMatrix[c][r];
        }
    }
    const Eigen::Vector3f translation(kTranslation[0], kTranslation[1], kTranslation[2]);
    // Sized and written before the loop, so the assignments inside reuse its memory, as the memcpy
    // target does.
    Eigen::Matrix3Xf result = Eigen::Matrix3Xf::Zero(3, kBulkPoints);
    for (auto _ : state) {
        result = (rotation * points).colwise() + translation;
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kBulkPoints} * 12);
}
BENCHMARK(BM_EigenTransform)->Unit(benchmark::kMillisecond);

// peak resident size of an array grown one point at a time

#if defined(__linux__)
long StatusKilobytes(const char* key) {
    // Reads the file word by word, so the key must carry its colon, as in "VmHWM:"; the next word
    // is the figure in kB. Gives -1 if the key is not found or the file cannot be opened.
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long kilobytes = -1;
            status >> kilobytes;
            return kilobytes;
        }
    }
    return -1;
}

// Resets the high-water mark to the present resident size; false where the kernel refuses.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The stream buffers the write, so a refusal by the kernel shows in the stream's state only
    // after the flush.
    clear.flush();
    return static_cast<bool>(clear);
}

template <class Build> void MeasurePeak(benchmark::State& state, Build build) {
    // Builds the coordinates first; otherwise their 96 MB would be counted in the peak of
    // whichever build runs first.
    Source();
    for (auto _ : state) {
        if (!ResetPeak()) {
            state.SkipWithError("cannot reset VmHWM");
            return;
        }
        // Just after the reset the high-water mark equals the resident size, so this is the
        // starting level. The mark does not fall when build() releases its array, so it can be
        // read afterwards.
        const long before = StatusKilobytes("VmHWM:");
        build();
        const long after = StatusKilobytes("VmHWM:");
        // A growth of 93,750 kB gives 12 bytes a point, the bare coordinates; anything above that
        // is spare capacity or old and new blocks alive together. Each iteration overwrites the
        // counter.
        state.counters["peak_bytes_per_point"] =
            static_cast<double>(after - before) * 1024.0 / kBulkPoints;
    }
}

void BM_PeakResidentAddPoint(benchmark::State& state) {
    MeasurePeak(state, [] {
        VELMDefaultVisualizationPointsArray array;
        const float* source = Source().data();
        for (int i = 0; i < kBulkPoints; ++i) {
            array.AddPoint(source + 3 * i);
        }
        const float* points = nullptr;
        int count = 0;
        array.GetPoints(points, count);
        benchmark::DoNotOptimize(points);
    });
}
// One iteration only: memory the allocator keeps from an earlier one would raise the starting
// level and hide part of the growth.
BENCHMARK(BM_PeakResidentAddPoint)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PeakResidentVectorPushBack(benchmark::State& state) {
    MeasurePeak(state, [] {
        std::vector<float> floats;
        const float* source = Source().data();
        // Same floats and same count as the points array above, so the two peak counters compare
        // directly.
        for (int i = 0; i < 3 * kBulkPoints; ++i) {
            floats.push_back(source[i]);
        }
        benchmark::DoNotOptimize(floats.data());
    });
}
BENCHMARK(BM_PeakResidentVectorPushBack)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK_MAIN();

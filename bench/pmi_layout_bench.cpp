// SPDX-License-Identifier: Apache-2.0
// The first reading of an annotation's texts, which lays a frame text out into its cells, over
// many annotations: each a 4-cell frame (5 cross lines, 2 along the text) and one text of 4
// substrings. The baseline copies the frame coordinates of the same annotations with memcpy.
// Compare the per-body times of 40,000 and 20,000 bodies: a linear layout gives about the same.
//
// The layout allocates the texts it makes, and where they land weighs as much as the layout's
// own work: the first touch of a page costs the system a few microseconds, and a 4-cell body's
// new texts fill about a quarter of one. So the heap is stated, the same for every iteration:
// BM_FirstGetTextCount runs on a fresh heap (every free page handed back to the system before
// the bodies are built, as in a process that has just started), BM_FirstGetTextCountReusedHeap
// on the pages of an earlier layout of as many bodies (freed memory kept by the process, as in
// a translator that has loaded models before). Left alone, the allocator gives back the top of
// the heap when an iteration's bodies are released, and so which iterations paid for fresh
// pages depended on the run. Only glibc's allocator is steered; elsewhere both run alike.
//
// BM_IdenticalFrameLines lays out one annotation whose N frame lines all lie at the same
// position (a corrupt or hostile frame) and a two-cell text: the time of 4N lines over that of
// N is about 4 when ordering the lines stays O(N log N), 16 when it turns quadratic.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif

#include "VELMVisualizationRep.h"

namespace {
constexpr float kCell = 10.0f;
constexpr float kHeight = 5.0f;
constexpr int kCrossLines = 5;
constexpr int kFloatsPerLine = 6;
constexpr int kFrameFloats = (kCrossLines + 2) * kFloatsPerLine;

VELMDefaultVisualizationPolyline* NewLine(float x0, float y0, float x1, float y1) {
    const float floats[kFloatsPerLine] = {x0, y0, 0.0f, x1, y1, 0.0f};
    auto* points = new VELMDefaultVisualizationPointsArray;
    points->SetPoints(floats, 2);
    auto* definition = new VELMDefaultVisualizationLineDefinitionArray;
    const int indices[2] = {0, 3};
    definition->SetLineDefinitionData(
        static_cast<VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat>(1), indices,
        2);
    auto* line = new VELMDefaultVisualizationPolyline;
    line->SetPoints(points);
    line->SetLineDefinition(definition);
    return line;
}

// A text along x in the plane z = 0, anchored at (x, 1, 0).
void AddText(VELMDefaultVisualizationPMIBody* body, float x, const char* string) {
    float anchor[3] = {x, 1.0f, 0.0f};
    float direction[3] = {1.0f, 0.0f, 0.0f};
    float normal[3] = {0.0f, 0.0f, 1.0f};
    auto* properties = new VELMDefaultVisualizationTextProperties;
    properties->SetTextProperties(anchor, direction, normal);
    auto* text = new VELMDefaultVisualizationText;
    text->SetText(string, properties, nullptr, nullptr);
    body->AddText(text);
}

// One annotation, its frame shifted by offset so that no two bodies share coordinates.
VELMDefaultVisualizationPMIBody* NewAnnotation(float offset) {
    auto* body = new VELMDefaultVisualizationPMIBody;
    for (int i = 0; i < kCrossLines; ++i) {
        const float x = offset + kCell * static_cast<float>(i);
        body->AddWire(NewLine(x, 0.0f, x, kHeight));
    }
    const float end = offset + kCell * (kCrossLines - 1);
    body->AddWire(NewLine(offset, 0.0f, end, 0.0f));
    body->AddWire(NewLine(offset, kHeight, end, kHeight));

    AddText(body, offset + 1.0f, "A\u25C6B\u25C6C\u25C6D");
    return body;
}

std::vector<VELMDefaultVisualizationPMIBodyHandle> NewAnnotations(int count) {
    std::vector<VELMDefaultVisualizationPMIBodyHandle> bodies;
    bodies.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        bodies.emplace_back(NewAnnotation(static_cast<float>(i % 1000) * 50.0f));
    }
    return bodies;
}

enum class Heap { kFresh, kReused };

// Before the bodies are built: on a fresh heap, the free pages go back to the system and the
// allocator keeps giving back the top of the heap as it did; on a reused heap it keeps every page.
void PrepareHeap(Heap heap) {
#if defined(__GLIBC__)
    if (heap == Heap::kFresh) {
        mallopt(M_TRIM_THRESHOLD, 128 * 1024); // the allocator's default
        malloc_trim(0);
    } else {
        mallopt(M_TRIM_THRESHOLD, INT_MAX);
    }
#else
    (void)heap;
#endif
}

// Pages the system has handed this process on first touch so far (0 where it does not say): on
// a fresh heap every new page of the layout's texts is one, and each costs microseconds.
long PageFaults() {
#if defined(__unix__)
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
#else
    return 0;
#endif
}

// Bytes in use on the heap (0 where glibc's figures are not at hand).
long long HeapBytesInUse() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

// The first GetTextCount of every body, timed; the number of texts it reported.
int LayOut(std::vector<VELMDefaultVisualizationPMIBodyHandle>& bodies) {
    int texts = 0;
    for (auto& body : bodies) {
        int n = 0;
        body->GetTextCount(n);
        texts += n;
    }
    return texts;
}

void FirstGetTextCount(benchmark::State& state, Heap heap) {
    const int count = static_cast<int>(state.range(0));
    if (heap == Heap::kReused) {
        PrepareHeap(heap);
        std::vector<VELMDefaultVisualizationPMIBodyHandle> earlier = NewAnnotations(count);
        LayOut(earlier); // untimed: leaves the pages a layout of as many bodies takes
    }
    long faults = 0;
    long long kept = 0;
    for (auto _ : state) {
        PrepareHeap(heap);
        std::vector<VELMDefaultVisualizationPMIBodyHandle> bodies = NewAnnotations(count);
        const long long bytesBefore = HeapBytesInUse();
        const long faultsBefore = PageFaults();
        auto start = std::chrono::steady_clock::now();
        const int texts = LayOut(bodies);
        auto stop = std::chrono::steady_clock::now();
        faults += PageFaults() - faultsBefore;
        kept += HeapBytesInUse() - bytesBefore;
        benchmark::DoNotOptimize(texts);
        if (texts != 4 * count) {
            state.SkipWithError("a frame text was not laid out");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.counters["per_body"] = benchmark::Counter(static_cast<double>(count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
    // What the layout leaves with each body (its new texts and their parts), in bytes.
    state.counters["bytes_kept_per_body"] =
        static_cast<double>(kept) /
        (static_cast<double>(count) * static_cast<double>(state.iterations()));
    state.counters["page_faults_per_body"] =
        static_cast<double>(faults) /
        (static_cast<double>(count) * static_cast<double>(state.iterations()));
}

// 20,000 and 40,000 bodies, the layout timed on its own.
void BodyCounts(benchmark::internal::Benchmark* family) {
    family->Arg(20000)->Arg(40000)->UseManualTime()->Unit(benchmark::kMillisecond);
}

void BM_FirstGetTextCount(benchmark::State& state) {
    FirstGetTextCount(state, Heap::kFresh);
}
BENCHMARK(BM_FirstGetTextCount)->Apply(BodyCounts);

void BM_FirstGetTextCountReusedHeap(benchmark::State& state) {
    FirstGetTextCount(state, Heap::kReused);
}
BENCHMARK(BM_FirstGetTextCountReusedHeap)->Apply(BodyCounts);

// One annotation of lineCount identical cross lines and the text "A◆B"; the lines are too many
// for the two cells, so the text stays whole.
VELMDefaultVisualizationPMIBody* NewIdenticalLinesAnnotation(int lineCount) {
    auto* body = new VELMDefaultVisualizationPMIBody;
    for (int i = 0; i < lineCount; ++i) {
        body->AddWire(NewLine(0.0f, 0.0f, 0.0f, kHeight));
    }
    AddText(body, 1.0f, "A\u25C6B");
    return body;
}

void BM_IdenticalFrameLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        VELMDefaultVisualizationPMIBodyHandle body(NewIdenticalLinesAnnotation(lines));
        auto start = std::chrono::steady_clock::now();
        int texts = 0;
        body->GetTextCount(texts);
        auto stop = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(texts);
        if (texts != 1) {
            state.SkipWithError("the text was split among identical lines");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
}
BENCHMARK(BM_IdenticalFrameLines)
    ->Arg(4000)
    ->Arg(16000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// baseline: copying every annotation's frame coordinates once

void BM_MemcpyFrameCoordinates(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::size_t floats = static_cast<std::size_t>(count) * kFrameFloats;
    std::vector<float> source(floats, 1.0f);
    std::vector<float> target(floats);
    for (auto _ : state) {
        std::memcpy(target.data(), source.data(), floats * sizeof(float));
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_body"] = benchmark::Counter(static_cast<double>(count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_MemcpyFrameCoordinates)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond);

#if defined(__unix__)
// baseline of the fresh heap: the first touch of a page, one byte written to each page of
// 16 MB just mapped from the system. The fresh heap's layout costs about the used heap's plus
// its page_faults_per_body times this.
void BM_FirstTouchOfAPage(benchmark::State& state) {
    constexpr std::size_t kBytes = std::size_t{16} << 20;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    for (auto _ : state) {
        state.PauseTiming();
        void* mapped =
            mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            state.SkipWithError("no memory");
            break;
        }
        state.ResumeTiming();
        auto* bytes = static_cast<volatile char*>(mapped);
        for (std::size_t i = 0; i < kBytes; i += page) {
            bytes[i] = 1;
        }
        state.PauseTiming();
        munmap(mapped, kBytes);
        state.ResumeTiming();
    }
    state.counters["per_page"] = benchmark::Counter(static_cast<double>(kBytes / page),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}
BENCHMARK(BM_FirstTouchOfAPage)->Unit(benchmark::kMillisecond);
#endif
} // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: Apache-2.0
// Sequences of API calls from any bytes, on small pools of objects of every kind, the host's own
// subclasses of the interfaces among them: create, set, add, add child (cycles included), set
// body, copy-assign, transform, read through every getter, build deep and wide trees, ask the
// scene queries through exporters on a document, release the merged exporter's sources once it
// has been pre-processed, and release handles in any order. Any operation, or the whole
// sequence, may run with one of its allocations failed on purpose (where the process's
// allocator can be replaced); every object must then still be sound and nothing leaked.
//
// The harness keeps to the ownership rules a host must keep: every object it creates is held by
// a handle in a fixed-size pool, lent pointers are read only while their holder is alive, the
// colors array is handed only fresh colors, and entity identifiers given to a point set (which
// does not count them) stay alive until the end of the sequence. At the end every cycle of
// nodes is broken, every handle is released in an order the input chooses, and the sanitizer's
// leak check sees whether anything stayed behind.
//
// The input's decoding is FuzzInput.h, shared with the other harnesses. The parts live in api/:
// the pools (World.h), the host's classes (HostClasses.h), the readers (Readers.cpp) and the
// operations by subsystem
// (*Operations.cpp). This file is the driver.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "HostClasses.h"
#include "Operations.h"
#include "Readers.h"
#include "World.h"

namespace api_fuzz {
namespace {
constexpr int kMaxOperations = 400;
// The byte that has the next operation run with one of its allocations failed.
constexpr std::uint8_t kFailNextAllocation = 0xFE;
// The first byte that has one allocation of the whole sequence failed.
constexpr std::uint8_t kFailInTheRun = 0xFD;
constexpr std::uint8_t kEndOfSequence = 0xFF;

World* g_world = nullptr;
bool g_failedOnPurpose = false;

int RegisteredNodes(const Node* node) {
    int held = 0;
    for (int i = 0; i < g_world->nodeCount; ++i) {
        held += static_cast<const Node*>(g_world->allNodes[i]) == node ? 1 : 0;
    }
    return held;
}

const Operation kOperations[] = {
    ColorOperation,          IDOperation,           AttributesOperation,  FontOperation,
    LineTypeOperation,       TransformOperation,    VolumeOperation,      PointsArrayOperation,
    NormalsOperation,        TessellationOperation, DefinitionOperation,  PIDOperation,
    ColorsArrayOperation,    PointSetOperation,     WireOperation,        MeshOperation,
    TextPropertiesOperation, TextOperation,         PointBodyOperation,   WireBodyOperation,
    MeshBodyOperation,       PMIBodyOperation,      LineSegmentOperation, NodeOperation,
    NodeOperation,           NodeOperation,         TreeOperation,        HostOperation,
    ViewOperation,           CaptureOperation,      ExporterOperation,    ExporterOperation,
    FrameworkOperation,
};
constexpr int kOperationCount = static_cast<int>(sizeof kOperations / sizeof kOperations[0]);

// Opens a window in which the failAt-th allocation fails, where the allocator can be replaced.
void OpenFailureWindow(long failAt) {
#if defined(VELM_FUZZ_FAILING_ALLOCATOR)
    failing_allocator::Begin(failAt);
#else
    (void)failAt;
#endif
}

void CloseFailureWindow() {
#if defined(VELM_FUZZ_FAILING_ALLOCATOR)
    failing_allocator::End();
#endif
    g_failedOnPurpose = false;
}

// Runs one operation inside a failure window. What the harness itself allocates may then throw;
// the operation stops there, as a host's would.
void RunCaught(World& w, FuzzInput& in, Operation operation) {
    try {
        operation(w, in);
    } catch (const std::bad_alloc&) {
        VELM_FUZZ_CHECK(AllocationFailed());
    }
}

void CheckPools(World& w) {
    w.ForEachPool([](const auto& pool) { pool.Check(); });
}

void ReleaseEverything(World& w, FuzzInput& in) {
    // A cycle of counted references never frees itself: detach every registered node that can
    // reach itself. Every cycle passes through one (the host nodes take registered nodes as
    // children, and the nodes the exporters and the tree operations create are given their
    // children once, at creation), and detaching only removes edges.
    for (int i = 0; i < w.nodeCount; ++i) {
        if (OnCycle(w.allNodes[i])) {
            DetachAndRelease(w.allNodes[i]);
        }
    }
    for (int i = 0; i < w.nodeCount; ++i) {
        VELM_FUZZ_CHECK(!OnCycle(w.allNodes[i]));
    }

    std::vector<VELMReferenceHandle*> handles;
    w.ForEachPool([&](auto& pool) {
        for (auto& slot : pool.slots) {
            handles.push_back(&slot);
        }
    });
    for (int i = 0; i < w.nodeCount; ++i) {
        handles.push_back(&w.allNodes[i]);
    }
    handles.push_back(&w.merged);
    handles.push_back(&w.exporters[0]);
    handles.push_back(&w.exporters[1]);
    // The input orders the release: each byte takes one of the handles left.
    while (!handles.empty()) {
        const std::size_t pick = in.Next() % handles.size();
        *handles[pick] = VELMReferenceHandle();
        handles[pick] = handles.back();
        handles.pop_back();
    }
    // Last, the identifiers point sets referred to without counting them.
    for (int i = 0; i < w.keptIDCount; ++i) {
        w.keptIDs[i] = VELMDefaultVisualizationEntityIDHandle();
    }
}
} // namespace

bool AllocationFailed() {
#if defined(VELM_FUZZ_FAILING_ALLOCATOR)
    g_failedOnPurpose = g_failedOnPurpose || failing_allocator::Failed();
#endif
    return g_failedOnPurpose;
}

} // namespace api_fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace api_fuzz;
    FuzzInput in(data, size);
    World* world = new World;
    g_world = world;
    world->nodes.alsoHeld = RegisteredNodes;
    world->exporters[0] = ExporterHandle(new VELMDefaultVisualizationExporter(world->document));
    world->exporters[1] = ExporterHandle(new VELMDefaultVisualizationExporter(&world->document));
    world->merged = MergedExporterHandle(new VELMPMIGeneratedBRepVizExporter(
        &world->document, world->exporters[0], world->exporters[1]));
    // An input that starts with kFailInTheRun has one allocation of its whole sequence failed,
    // the one its next two bytes count to.
    const bool failInTheRun = size > 0 && data[0] == kFailInTheRun;
    if (failInTheRun) {
        in.Next();
        const long high = in.Next();
        OpenFailureWindow(1 + (high << 8 | in.Next()));
    }
    // The stretch before the first end byte of the input is the sequence; what follows orders
    // the release.
    for (int n = 0; n < kMaxOperations && !in.Done(); ++n) {
        const std::uint8_t code = in.Next();
        if (code == kEndOfSequence) {
            break;
        }
        if (failInTheRun) {
            RunCaught(*world, in, kOperations[code % kOperationCount]);
        } else if (code == kFailNextAllocation) {
            OpenFailureWindow(1 + in.Next() % 64);
            RunCaught(*world, in, kOperations[in.Next() % kOperationCount]);
            CloseFailureWindow();
        } else {
            kOperations[code % kOperationCount](*world, in);
        }
        CheckPools(*world);
    }
    if (failInTheRun) {
        CloseFailureWindow();
    }
    ReleaseEverything(*world, in);
    g_world = nullptr;
    delete world;
    return 0;
}

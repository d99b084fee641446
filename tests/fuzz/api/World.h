// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <cstring>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "VELMDocument.h"
#include "VELMRepType.h"
#include "VELMVisualizationRep.h"

#if defined(VELM_FUZZ_FAILING_ALLOCATOR)
#include "FailingAllocator.h"
#endif

// The objects of one fuzz run and the rules the harness keeps (see api_fuzz.cpp).
namespace api_fuzz {

using velm_fuzz::FuzzInput;

constexpr int kSlots = 4;
// Nodes are also kept here, one handle per node created, so that the cycles the sequence builds
// can be found and broken before the end; entity identifiers lent to point sets likewise.
constexpr int kMaxNodes = 24;
constexpr int kMaxKeptIDs = 16;
constexpr int kMaxWalk = 64;
// Nodes the tree operations may make in one run, deep and wide trees together.
constexpr int kMaxTreeNodes = 40000;

// True while an allocation has been failed on purpose inside the current operation.
bool AllocationFailed();

// Lives around a host class's own work: nothing allocated inside is failed on purpose, since a
// host's failure is not the library's to survive.
#if defined(VELM_FUZZ_FAILING_ALLOCATOR)
using HostWork = failing_allocator::Pause;
#else
struct HostWork {
    HostWork() {}
};
#endif

// A property of a successful call: it must hold unless an allocation was failed on purpose in
// the operation, which may leave a call refused. Crashes, leaks and the sanitizers' findings
// are never excused.
#define VELM_API_CHECK(condition) VELM_FUZZ_CHECK((condition) || ::api_fuzz::AllocationFailed())

inline bool SameBits(const float* a, const float* b, int count) {
    return count <= 0 || std::memcmp(a, b, sizeof(float) * static_cast<std::size_t>(count)) == 0;
}

// A fixed number of handles on objects of one class.
template <class T> struct Pool {
    VELMHandle<T> slots[kSlots];
    // References on the pool's objects held elsewhere by the harness, when there are some.
    int (*alsoHeld)(const T*) = nullptr;

    VELMHandle<T>& Slot(FuzzInput& in) { return slots[in.Small(kSlots)]; }
    // The object of a slot the input chooses: null when that slot is empty.
    T* Pick(FuzzInput& in) { return Slot(in); }

    // A slot holds a reference, so an object several slots hold counts at least that many.
    void Check() const {
        for (int i = 0; i < kSlots; ++i) {
            const T* object = slots[i];
            if (!object) {
                continue;
            }
            std::uint64_t holders = 0;
            for (int j = 0; j < kSlots; ++j) {
                holders += static_cast<const T*>(slots[j]) == object ? 1 : 0;
            }
            if (alsoHeld) {
                holders += static_cast<std::uint64_t>(alsoHeld(object));
            }
            VELM_FUZZ_CHECK(object->GetReferenceCount() >= holders);
        }
    }
};

using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;
// The colors array has no handle alias of its own; it is counted all the same.
using ColorsArrayHandle = VELMHandle<VELMDefaultVisualizationColorsArray>;
using ExporterHandle = VELMHandle<VELMDefaultVisualizationExporter>;
using MergedExporterHandle = VELMHandle<VELMPMIGeneratedBRepVizExporter>;

class HostNode;
class HostPointsArray;
class HostWireBody;
class HostColor;

struct World {
    Pool<VELMDefaultVisualizationColor> colors;
    Pool<VELMDefaultVisualizationEntityID> ids;
    Pool<VELMDefaultVisualizationAttributes> attributes;
    Pool<VELMDefaultVisualizationFont> fonts;
    Pool<VELMDefaultVisualizationLineType> lineTypes;
    Pool<VELMDefaultVisualizationTransform> transforms;
    Pool<VELMDefaultVisualizationBoundingVolume> volumes;
    Pool<VELMDefaultVisualizationPointsArray> points;
    Pool<VELMDefaultVisualizationNormalsArray> normals;
    Pool<VELMDefaultVisualizationTessellationArray> tessellations;
    Pool<VELMDefaultVisualizationLineDefinitionArray> definitions;
    Pool<VELMDefaultVisualizationPIDArray> pids;
    Pool<VELMDefaultVisualizationColorsArray> colorArrays;
    Pool<VELMDefaultVisualizationPoints> pointSets;
    Pool<VELMDefaultVisualizationWire> wires; // plain wires and polylines
    Pool<VELMDefaultVisualizationMesh> meshes;
    Pool<VELMDefaultVisualizationText> texts;
    Pool<VELMDefaultVisualizationTextProperties> textProperties;
    Pool<VELMDefaultVisualizationPointBody> pointBodies;
    Pool<VELMDefaultVisualizationWireBody> wireBodies;
    Pool<VELMDefaultVisualizationMeshBody> meshBodies;
    Pool<VELMDefaultVisualizationPMIBody> pmiBodies;
    Pool<Node> nodes;
    Pool<VELMDefaultVisualizationView> views;
    Pool<VELMDefaultVisualizationViewArray> viewArrays;
    Pool<VELMDefaultVisualizationCamera> cameras;
    Pool<VELMDefaultVisualizationCapture> captures;
    Pool<VELMDefaultVisualizationCaptureArray> captureArrays;
    // The host's own classes, handed to the library where it takes an interface.
    Pool<HostNode> hostNodes;
    Pool<HostPointsArray> hostPoints;
    Pool<HostWireBody> hostWireBodies;
    Pool<HostColor> hostColors;

    // Every pool, for what is done to all of them alike.
    template <class F> void ForEachPool(F&& f) {
        f(colors), f(ids), f(attributes), f(fonts), f(lineTypes), f(transforms), f(volumes);
        f(points), f(normals), f(tessellations), f(definitions), f(pids), f(colorArrays);
        f(pointSets), f(wires), f(meshes), f(texts), f(textProperties);
        f(pointBodies), f(wireBodies), f(meshBodies), f(pmiBodies), f(nodes);
        f(views), f(viewArrays), f(cameras), f(captures), f(captureArrays);
        f(hostNodes), f(hostPoints), f(hostWireBodies), f(hostColors);
    }

    NodeHandle allNodes[kMaxNodes];
    int nodeCount = 0;
    VELMDefaultVisualizationEntityIDHandle keptIDs[kMaxKeptIDs];
    int keptIDCount = 0;
    int treeNodes = 0;

    VELMDocument document;
    ExporterHandle exporters[2]; // the geometry source and the PMI source of the merged one
    MergedExporterHandle merged;
    // The sources the merged exporter was made with are alive (or were none).
    bool mergedSourcesAlive = true;

    // Registers a new node; false, and the node not created, once the registry is full.
    bool NewNode(NodeHandle& slot, Node* node) {
        if (nodeCount == kMaxNodes) {
            delete node; // nobody took it: still at count 0, the creator's to delete
            return false;
        }
        allNodes[nodeCount++] = NodeHandle(node);
        slot = NodeHandle(node);
        return true;
    }

    // An identifier that lives to the end of the sequence, for a holder that does not count it;
    // null once no more can be kept.
    VELMVisualizationEntityID* KeptID(FuzzInput& in) {
        VELMDefaultVisualizationEntityID* id = ids.Pick(in);
        if (!id || keptIDCount == kMaxKeptIDs) {
            return nullptr;
        }
        keptIDs[keptIDCount++] = VELMDefaultVisualizationEntityIDHandle(id);
        return id;
    }
};

// The transform of a slot the input chooses; the identity for an empty slot.
const VELMDefaultVisualizationTransform& TransformOf(World& w, FuzzInput& in);

} // namespace api_fuzz

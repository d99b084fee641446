#include "VELMVisualizationVizUtils.h"

#include "VELMDynamicArray.h"
#include "VELMEnvironment.h"
#include "foundation/VisualizationRepType.h"
#include "scene/VELMVisitedNodes.h"

namespace {
using Node = VELMVisualizationSceneGraphNode;

// What a search makes of a node it enters.
enum class Step { kFound, kDescend, kSkip };

// A node being searched and the next of its children to enter.
struct Frame {
    Node* node;
    int next;
    int count;
};

// The frames of a depth-first walk, held on the heap so that depth costs no call stack. Slots
// below the top are reused.
class FrameStack {
public:
    bool Push(const Frame& frame) {
        if (m_top < m_frames.Count()) {
            m_frames[m_top] = frame;
        } else if (m_frames.Add(frame).IsFailure()) {
            return false;
        }
        ++m_top;
        return true;
    }
    bool Empty() const { return m_top == 0; }
    Frame& Top() { return m_frames[m_top - 1]; }
    void Pop() { --m_top; }

private:
    VELMDynamicArray<Frame> m_frames;
    int m_top = 0;
};

// Depth-first, pre-order: enter(node, count) decides on a node and, to descend, sets count to
// its number of children, which are then entered from index 0 upward (those that GetChildAt
// delivers, non-null). A node already entered through visited is passed over. True at the
// first kFound; false when the walk ends, or runs out of memory, without one.
template <class Enter> bool Search(Node* start, VELMVisitedNodes& visited, Enter enter) {
    FrameStack frames;
    // 1 found, 0 go on, -1 out of memory
    auto visit = [&](Node* node) {
        switch (visited.Mark(node)) {
        case VELMVisitedNodes::kSeen:
            return 0;
        case VELMVisitedNodes::kOutOfMemory:
            return -1;
        case VELMVisitedNodes::kNew:
            break;
        }
        int count = 0;
        switch (enter(node, count)) {
        case Step::kFound:
            return 1;
        case Step::kDescend:
            if (count > 0 && !frames.Push(Frame{node, 0, count})) {
                return -1;
            }
            return 0;
        case Step::kSkip:
            break;
        }
        return 0;
    };

    if (!start) {
        return false;
    }
    int outcome = visit(start);
    while (outcome == 0 && !frames.Empty()) {
        Frame& frame = frames.Top();
        if (frame.next >= frame.count) {
            frames.Pop();
            continue;
        }
        const int index = frame.next++;
        Node* child = nullptr;
        if (frame.node->GetChildAt(index, child).IsSuccess() && child) {
            outcome = visit(child); // may grow the stack: frame is not used after this
        }
    }
    return outcome == 1;
}

bool NamedSearch(Node* start, const VELMString& name) {
    VELMVisitedNodes visited;
    return Search(start, visited, [&name](Node* node, int& count) {
        VELMString nodeName;
        if (node->GetName(nodeName).IsSuccess() && nodeName.equals(name)) {
            return Step::kFound;
        }
        bool leaf = true;
        if (node->IsLeaf(leaf).IsSuccess() && !leaf && node->GetChildCount(count).IsSuccess()) {
            return Step::kDescend;
        }
        return Step::kSkip;
    });
}

// A leaf with a mesh, wire or point body below start; a PMI body does not count.
bool GeometryLeafSearch(Node* start, VELMVisitedNodes& visited) {
    return Search(start, visited, [](Node* node, int& count) {
        bool leaf = false;
        if (node->IsLeaf(leaf).IsSuccess() && leaf) {
            VELMVisualizationMeshBody* mesh = nullptr;
            VELMVisualizationWireBody* wire = nullptr;
            VELMVisualizationPointBody* point = nullptr;
            const bool geometry = node->GetVisualizationMeshBody(mesh).IsSuccess() ||
                                  node->GetVisualizationWireBody(wire).IsSuccess() ||
                                  node->GetVisualizationPointBody(point).IsSuccess();
            return geometry ? Step::kFound : Step::kSkip;
        }
        return node->GetChildCount(count).IsSuccess() ? Step::kDescend : Step::kSkip;
    });
}

// Child index of node and its name: false when GetChildAt delivers no child; the name stays
// empty when GetName fails.
bool ChildAndName(Node* node, int index, Node*& child, VELMString& name) {
    child = nullptr;
    if (!node->GetChildAt(index, child).IsSuccess() || !child) {
        return false;
    }
    if (!child->GetName(name).IsSuccess()) {
        name = VELMString();
    }
    return true;
}

// Only a document's exporter of kind "Visualization" that is a visualization exporter.
VELMVisualizationExporter* VisualizationExporterOf(VELMDocument* document) {
    if (!document) {
        return nullptr;
    }
    VELMExportRepresentation* representation = nullptr;
    if (document->GetExportRep(VisualizationRepType(), representation) != VELM_RESULT_SUCCESS ||
        !representation) {
        return nullptr;
    }
    return dynamic_cast<VELMVisualizationExporter*>(representation);
}
} // namespace

bool VELMVizUtils::HasNoBRepViz(VELMDocument* document) {
    VELMVisualizationExporter* exporter = VisualizationExporterOf(document);
    return exporter ? HasNoBRepViz(exporter) : true;
}

bool VELMVizUtils::HasNoBRepViz(VELMVisualizationExporter* exporter) {
    if (!exporter) {
        return true;
    }
    Node* root = GetSceneRoot(exporter);
    return !root || !HasGeometry(root);
}

bool VELMVizUtils::HasPmiVizButNoBRepViz(VELMDocument* document) {
    VELMVisualizationExporter* exporter = VisualizationExporterOf(document);
    return exporter ? HasPmiVizButNoBRepViz(exporter) : false;
}

bool VELMVizUtils::HasPmiVizButNoBRepViz(VELMVisualizationExporter* exporter) {
    if (!exporter) {
        return false;
    }
    Node* root = GetSceneRoot(exporter);
    if (!root) {
        return false;
    }
    const bool pmi = HasPMI(root);
    const bool geometry = HasGeometry(root);
    return pmi && !geometry;
}

bool VELMVizUtils::IsKRYD3DRepWriterON() {
    int value = 0;
    return VELMEnvironment::GetVariable("VELM_KRYD_3DREP", value) == VELM_RESULT_SUCCESS &&
           value == 1;
}

VELMResult VELMVizUtils::PreProcess(VELMVisualizationExporter* exporter) {
    if (!exporter) {
        return VELM_RESULT_FAILURE;
    }
    VELMResult result = exporter->InitializeOptions();
    result &= exporter->ProcessUserOptions();
    result &= exporter->PreProcess();
    return result;
}

VELMVisualizationSceneGraphNode* VELMVizUtils::GetSceneRoot(VELMVisualizationExporter* exporter) {
    if (!exporter) {
        return nullptr;
    }
    Node* root = nullptr;
    if (exporter->GetSceneRoot(root).IsSuccess() && root) {
        return root;
    }
    // The combined result is not needed: the root that pre-processing left is the answer.
    VELMResult result = exporter->InitializeOptions();
    result &= exporter->ProcessUserOptions();
    result &= exporter->PreProcess();
    root = nullptr;
    result &= exporter->GetSceneRoot(root);
    return root;
}

bool VELMVizUtils::HasGeometry(VELMVisualizationSceneGraphNode* root) {
    int count = 0;
    if (!root || !root->GetChildCount(count).IsSuccess() || count <= 0) {
        return false;
    }
    // a "Geometry" branch below the root counts even when it is empty
    for (int i = 0; i < count; ++i) {
        Node* child = nullptr;
        VELMString name;
        if (ChildAndName(root, i, child, name) &&
            name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_GEOMETRY)) {
            return true;
        }
    }
    // else geometry on a leaf outside the "PMI" branches; one walk over all of them, which
    // never climbs back into the root
    VELMVisitedNodes visited;
    if (visited.Mark(root) == VELMVisitedNodes::kOutOfMemory) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        Node* child = nullptr;
        VELMString name;
        if (ChildAndName(root, i, child, name) &&
            !name.equals(VELMVisualizationSceneGraphNode::VELM_VIS_NODE_PMI) &&
            GeometryLeafSearch(child, visited)) {
            return true;
        }
    }
    return false;
}

bool VELMVizUtils::HasGeometryLeaf(VELMVisualizationSceneGraphNode* node) {
    VELMVisitedNodes visited;
    return GeometryLeafSearch(node, visited);
}

bool VELMVizUtils::HasNodeOfName(VELMVisualizationSceneGraphNode* node, const VELMString& name) {
    return NamedSearch(node, name);
}

bool VELMVizUtils::HasPMI(VELMVisualizationSceneGraphNode* root) {
    return HasNodeOfName(root, VELMVisualizationSceneGraphNode::VELM_VIS_NODE_PMI);
}

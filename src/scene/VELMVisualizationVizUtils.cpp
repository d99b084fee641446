// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationVizUtils.h"

#include "VELMDynamicArray.h"
#include "VELMEnvironment.h"
#include "foundation/VisualizationRepType.h"
#include "scene/VELMSceneNodeFields.h"
#include "scene/VELMVisitedNodes.h"

namespace {
using Node = VELMVisualizationSceneGraphNode;
using DefaultNode = VELMDefaultVisualizationSceneGraphNode;
using Fields = VELMSceneNodeFields;

// A walk's step per node, inlined into its loop: a call per node costs a fifth of the walk.
#if defined(__GNUC__)
#define VELM_WALK_INLINE __attribute__((always_inline))
#else
#define VELM_WALK_INLINE
#endif

// The child at index of a default parent when it is a default node itself, else null (also when
// index is past the last child).
inline VELM_WALK_INLINE const DefaultNode* DefaultChild(const DefaultNode& parent, int index) {
    const Node* child = Fields::Child(parent, index);
    return child ? Fields::AsDefault(child) : nullptr;
}

// Starts loading what a walk reads soon after it enters the child at index of a default parent:
// the children of the next sibling, whose child list was asked for one step before, and the
// child list of the sibling after that, whose own lines were asked for when the parent was
// entered. A group's children then arrive while the walk is still below the group before it;
// waiting for them one group at a time is most of what a walk over a large tree costs.
inline VELM_WALK_INLINE void LookAhead(const DefaultNode& parent, int index) {
    if (const DefaultNode* next = DefaultChild(parent, index + 1)) {
        Fields::PrefetchChildren(*next);
    }
    if (const DefaultNode* afterNext = DefaultChild(parent, index + 2)) {
        Fields::PrefetchChildList(*afterNext);
    }
}

// What a search makes of a node it enters.
enum class Step { kFound, kDescend, kSkip };

// A node being searched, its fields when it is a default node (null otherwise), and the next of
// its children to enter.
struct Frame {
    Node* node;
    const DefaultNode* fields;
    int next;
    int count;
};

// Depth-first, pre-order: enter(node, fields, count) decides on a node (fields: the node as a
// default node, or null) and, to descend, sets count to its number of children, which are then
// entered from index 0 upward (those that GetChildAt delivers, non-null; a default node's are
// read in place). A node already entered through visited is passed over. True at the first
// kFound; false when the walk ends, or runs out of memory, without one. The frames are held on
// the heap, so that depth costs no call stack.
//
// With onlyStartMarked (a walk whose visited set holds nothing from before), a default node
// met as the child of a default node, while every node met so far was a default node, needs no
// mark when its count is 1 and it is not the start: a default node raises every child it
// holds, so that one reference is the parent's, the parent is entered once, and the node can
// be reached only through it. Marking is what a walk over a large tree mostly waits for, and a
// tree's nodes are all held once. The first node of another class turns marking on for the
// rest of the walk, since such a node may list children it does not count; a node met before
// that is then entered at most once more, never without end.
template <class Enter>
bool Search(Node* start, VELMVisitedNodes& visited, bool onlyStartMarked, Enter enter) {
    VELMDynamicArray<Frame> frames;
    bool allDefault = onlyStartMarked;
    // 1 found, 0 go on, -1 out of memory
    auto visit = [&](Node* node, bool fromDefault) VELM_WALK_INLINE {
        const DefaultNode* fields = Fields::AsDefault(node);
        allDefault = allDefault && fields;
        const bool heldOnce =
            allDefault && fromDefault && node != start && node->GetReferenceCount() == 1;
        if (!heldOnce) {
            switch (visited.Mark(node)) {
            case VELMVisitedNodes::kSeen:
                return 0;
            case VELMVisitedNodes::kOutOfMemory:
                return -1;
            case VELMVisitedNodes::kNew:
                break;
            }
        }
        int count = 0;
        switch (enter(node, fields, count)) {
        case Step::kFound:
            return 1;
        case Step::kDescend:
            if (count > 0 && frames.Add(Frame{node, fields, 0, count}).IsFailure()) {
                return -1;
            }
            if (fields) {
                Fields::PrefetchChildren(*fields);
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
    int outcome = visit(start, false);
    while (outcome == 0 && frames.Count() > 0) {
        Frame& frame = frames[frames.Count() - 1];
        if (frame.next >= frame.count) {
            frames.RemoveLast();
            continue;
        }
        const int index = frame.next++;
        Node* child = nullptr;
        if (frame.fields) {
            child = Fields::Child(*frame.fields, index);
        } else if (frame.node->GetChildAt(index, child).IsFailure()) {
            child = nullptr;
        }
        if (child) {
            // may grow the stack: frame is not used after this
            const int depth = frames.Count();
            outcome = visit(child, frame.fields != nullptr);
            // Only for a child entered as a group: the siblings of a leaf are mostly leaves,
            // which have nothing to look ahead for, and reading them now would wait for the
            // lines that were only just asked for.
            if (frames.Count() > depth && frames[depth - 1].fields) {
                LookAhead(*frames[depth - 1].fields, index);
            }
        }
    }
    return outcome == 1;
}

bool NamedSearch(Node* start, const VELMString& name) {
    VELMVisitedNodes visited;
    return Search(start, visited, true, [&name](Node* node, const DefaultNode* fields, int& count) {
        if (fields) {
            if (Fields::Name(*fields).equals(name)) {
                return Step::kFound;
            }
            count = Fields::ChildCount(*fields);
            return count > 0 ? Step::kDescend : Step::kSkip;
        }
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

// A leaf with a mesh, wire or point body below start; a PMI body does not count. onlyStartMarked
// as for Search.
bool GeometryLeafSearch(Node* start, VELMVisitedNodes& visited, bool onlyStartMarked) {
    return Search(start, visited, onlyStartMarked,
                  [](Node* node, const DefaultNode* fields, int& count) {
                      if (fields) {
                          count = Fields::ChildCount(*fields);
                          if (count == 0) {
                              return Fields::HasGeometryBody(*fields) ? Step::kFound : Step::kSkip;
                          }
                          return Step::kDescend;
                      }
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
            GeometryLeafSearch(child, visited, false)) {
            return true;
        }
    }
    return false;
}

bool VELMVizUtils::HasGeometryLeaf(VELMVisualizationSceneGraphNode* node) {
    VELMVisitedNodes visited;
    return GeometryLeafSearch(node, visited, true);
}

bool VELMVizUtils::HasNodeOfName(VELMVisualizationSceneGraphNode* node, const VELMString& name) {
    return NamedSearch(node, name);
}

bool VELMVizUtils::HasPMI(VELMVisualizationSceneGraphNode* root) {
    return HasNodeOfName(root, VELMVisualizationSceneGraphNode::VELM_VIS_NODE_PMI);
}

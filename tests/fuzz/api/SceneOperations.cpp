// SPDX-License-Identifier: Apache-2.0
// Scene graph nodes: made, copied, assigned, linked (cycles included), filled; deep and wide
// trees; the host's own classes among them.
#include "HostClasses.h"
#include "Operations.h"
#include "Readers.h"

namespace api_fuzz {

// Each call of these functions runs one step on the pools in World, with the input choosing both
// the action and the slots. NodeOperation makes, copies, links and fills the library's nodes;
// TreeOperation hangs a large fresh tree under a pool node. HostOperation builds the host's
// objects, and one of its cases goes through HandHostObject to give them to the library. Pool
// nodes enter through World::NewNode, whose registry is what lets cycles be broken later, while
// tree nodes are limited by the treeNodes budget instead. Results are compared with what the state
// before the call allows.
void NodeOperation(World& w, FuzzInput& in) {
    auto& slot = w.nodes.Slot(in);
    switch (in.Small(10)) {
    case 0:
        // With kMaxNodes nodes already registered, NewNode deletes the new one and the slot keeps
        // what it held.
        w.NewNode(slot, new Node);
        break;
    case 1:
        // This drops the slot's reference alone. The registry in World still holds its own, so a
        // node that is part of a cycle can still be found after its slot is emptied.
        slot = NodeHandle();
        break;
    case 2:
        // Afterwards two slots may share one node, and Pool::Check then expects a reference count
        // of at least 2. Drawing the same slot twice assigns a handle to itself.
        w.nodes.Slot(in) = slot;
        break;
    case 3: {
        Node* other = w.nodes.Pick(in);
        if (other) {
            if (in.Flag()) {
                // Without a cast, overload resolution picks the copy constructor; the cast in the
                // other branch selects the constructor that takes the interface. Both routes are
                // to be exercised.
                w.NewNode(slot, new Node(*other));
            } else {
                w.NewNode(slot,
                          new Node(static_cast<const VELMVisualizationSceneGraphNode&>(*other)));
            }
        }
        break;
    }
    case 4: {
        Node* other = w.nodes.Pick(in);
        // The pick may return the slot's own node, so self-assignment is among the cases.
        if (slot && other) {
            if (in.Flag()) {
                *slot = *other;
            } else {
                *slot = static_cast<const VELMVisualizationSceneGraphNode&>(*other);
            }
        }
        break;
    }
    case 5:
        if (slot) {
            // Any node, the slot's own included: cycles are allowed.
            Node* child = w.nodes.Pick(in);
            // The count is read on both sides of the call because success must add exactly one
            // child and a refusal none: from 2 children, the result is 3 or still 2.
            int before = 0;
            slot->GetChildCount(before);
            const VELMResult result = slot->AddChild(child);
            int after = 0;
            slot->GetChildCount(after);
            VELM_API_CHECK(after == before + (result.IsSuccess() ? 1 : 0));
            // A null child must give this particular error, not just some failure.
            if (!child) {
                VELM_API_CHECK(result == VELM_RESULT_INVALID_ARGUMENT);
            }
        }
        break;
    case 6:
        if (slot) {
            // A node holds either children or a body, so the count is taken before the setter
            // runs. With one child present, even a non-null body must be refused; with none, a
            // null body is the remaining reason to refuse.
            int children = 0;
            slot->GetChildCount(children);
            VELMResult result;
            switch (in.Small(4)) {
            case 0: {
                VELMDefaultVisualizationPointBody* body = w.pointBodies.Pick(in);
                result = slot->SetVisualizationPointBody(body);
                VELM_API_CHECK(result.IsSuccess() == (body && children == 0));
                break;
            }
            case 1: {
                VELMDefaultVisualizationWireBody* body = w.wireBodies.Pick(in);
                result = slot->SetVisualizationWireBody(body);
                VELM_API_CHECK(result.IsSuccess() == (body && children == 0));
                break;
            }
            case 2: {
                VELMDefaultVisualizationMeshBody* body = w.meshBodies.Pick(in);
                result = slot->SetVisualizationMeshBody(body);
                VELM_API_CHECK(result.IsSuccess() == (body && children == 0));
                if (result.IsSuccess()) {
                    // The getter must return the very pointer that was set, so a copy of the body
                    // would fail the check.
                    VELMVisualizationMeshBody* read = nullptr;
                    slot->GetVisualizationMeshBody(read);
                    VELM_API_CHECK(read == body);
                }
                break;
            }
            default: {
                VELMDefaultVisualizationPMIBody* body = w.pmiBodies.Pick(in);
                result = slot->SetVisualizationPMIBody(body);
                VELM_API_CHECK(result.IsSuccess() == (body && children == 0));
                break;
            }
            }
        }
        break;
    case 7:
        if (slot) {
            slot->SetAttributes(w.attributes.Pick(in));
            VELMDefaultVisualizationTransform* transform = w.transforms.Pick(in);
            slot->SetTransform(transform);
            // Starting from null matters when the picked transform is null: the slot's earlier
            // transform must then no longer be returned.
            VELMVisualizationTransform* read = nullptr;
            slot->GetTransform(read);
            VELM_API_CHECK(read == transform);
            slot->SetBoundingVolume(w.volumes.Pick(in));
            const VELMString name = in.String();
            slot->SetName(name);
            VELMString readName;
            slot->GetName(readName);
            VELM_API_CHECK(readName.equals(name));
            slot->SetGroupName(in.String());
        }
        break;
    case 8:
        if (slot) {
            // The slot and the registry keep their references, so the node itself outlives the
            // loss of its children.
            DetachAndRelease(slot);
        }
        break;
    default:
        Walk(slot);
        break;
    }
}

namespace {
// Hands one host object to the library where it takes the interface.
void HandHostObject(World& w, FuzzInput& in) {
    // Slot and host are drawn before the switch, so the cases that use neither still consume the
    // same input.
    auto& slot = w.nodes.Slot(in);
    HostNode* host = w.hostNodes.Pick(in);
    switch (in.Small(7)) {
    case 0:
        if (slot && host) {
            int before = 0;
            slot->GetChildCount(before);
            const VELMResult result = slot->AddChild(host);
            int after = 0;
            slot->GetChildCount(after);
            VELM_API_CHECK(after == before + (result.IsSuccess() ? 1 : 0));
        }
        break;
    case 1:
        if (slot) {
            int children = 0;
            slot->GetChildCount(children);
            HostWireBody* body = w.hostWireBodies.Pick(in);
            VELM_API_CHECK(slot->SetVisualizationWireBody(body).IsSuccess() ==
                           (body && children == 0));
        }
        break;
    case 2:
        if (host) {
            // A host node is not a library Node, so its content can be copied only through the
            // interface.
            w.NewNode(slot, new Node(static_cast<const VELMVisualizationSceneGraphNode&>(*host)));
        }
        break;
    case 3:
        if (slot && host) {
            *slot = static_cast<const VELMVisualizationSceneGraphNode&>(*host);
        }
        break;
    case 4:
        if (VELMDefaultVisualizationMesh* mesh = w.meshes.Pick(in)) {
            HostPointsArray* points = w.hostPoints.Pick(in);
            mesh->SetMeshData(points, w.normals.Pick(in), w.tessellations.Pick(in),
                              w.hostColors.Pick(in), w.ids.Pick(in));
            // The points may be of the host's class here, so the transformation meets an array the
            // library did not make. The result of SetMeshData is not tested: the mesh must stay
            // readable either way.
            mesh->ApplyTransformation(TransformOf(w, in));
            ReadMesh(mesh);
        }
        break;
    case 5:
        if (VELMDefaultVisualizationPoints* pointSet = w.pointSets.Pick(in)) {
            HostPointsArray* points = w.hostPoints.Pick(in);
            // Points are the one mandatory argument: an empty color slot gives null, and that must
            // not make the call fail.
            VELM_API_CHECK(
                pointSet->SetPoints(points, w.hostColors.Pick(in), nullptr).IsSuccess() ==
                (points != nullptr));
            pointSet->ApplyTransformation(TransformOf(w, in));
            ReadPointSet(pointSet);
        }
        break;
    default: {
        // The wires pool mixes plain wires and polylines. The cast yields null for a plain wire as
        // well as for an empty slot, and the polyline part is then skipped.
        auto* polyline = dynamic_cast<VELMDefaultVisualizationPolyline*>(
            static_cast<VELMDefaultVisualizationWire*>(w.wires.Pick(in)));
        if (polyline) {
            polyline->SetPolylineData(w.hostPoints.Pick(in), w.definitions.Pick(in),
                                      w.hostColors.Pick(in), w.ids.Pick(in));
            polyline->ApplyTransformation(TransformOf(w, in));
            ReadWire(polyline);
        }
        if (VELMDefaultVisualizationText* text = w.texts.Pick(in)) {
            text->SetTextColor(w.hostColors.Pick(in));
        }
        break;
    }
    }
}
} // namespace

// Deep chains and wide fans of fresh nodes put under a pool node, for the release, copy and walk
// of big trees. Their nodes get their children here only, so they close no cycle.
void TreeOperation(World& w, FuzzInput& in) {
    Node* parent = w.nodes.Pick(in);
    const bool deep = in.Flag();
    // The size counts the top node, so it is at least 1. A draw of 10 gives 641 nodes for a chain
    // but 41 for a fan.
    const int size = 1 + in.Next() * (deep ? 64 : 4);
    // The budget is tested before anything is allocated. With 39,990 nodes used, a tree of 41 is
    // skipped whole rather than cut short.
    if (!parent || w.treeNodes + size > kMaxTreeNodes) {
        return;
    }
    w.treeNodes += size;
    // Tree nodes bypass NewNode and take no place in the registry. Until the parent accepts the
    // tree, this handle is what keeps it alive.
    NodeHandle top(new Node);
    Node* at = top;
    for (int i = 1; i < size; ++i) {
        NodeHandle child(new Node);
        // With size 4, a deep tree becomes top, a, b, c in one chain, while a wide one gets a, b
        // and c directly under top.
        if ((deep ? at : static_cast<Node*>(top))->AddChild(child).IsFailure()) {
            break;
        }
        // Advancing only after a successful AddChild keeps this raw pointer on a node the tree
        // holds, since the child's handle ends with the iteration.
        at = child;
    }
    // The last node made is a leaf: it may carry a body.
    if (in.Flag()) {
        at->SetVisualizationMeshBody(w.meshBodies.Pick(in));
    }
    top->SetName(in.String());
    // If the parent refuses, for instance because it carries a body, the handle's end releases the
    // tree.
    parent->AddChild(top);
}

// The host's own classes: made from what the pools hold, handed to the library wherever it takes
// an interface, copied into the library's nodes, and read back.
void HostOperation(World& w, FuzzInput& in) {
    switch (in.Small(7)) {
    case 0: {
        VELMHandle<HostNode> node(new HostNode(in.String()));
        const int children = in.Small(HostNode::kMaxChildren + 1);
        for (int i = 0; i < children; ++i) {
            node->Hold(w.nodes.Pick(in)); // registered nodes: a cycle through it can be broken
        }
        // A body is offered only when no child was drawn, in line with the rule that a node has
        // one or the other. An empty host slot falls back to a library body.
        if (children == 0 && in.Flag()) {
            VELMVisualizationWireBody* body = w.hostWireBodies.Pick(in);
            node->Hold(body ? body : w.wireBodies.Pick(in));
        }
        w.hostNodes.Slot(in) = node;
        break;
    }
    case 1: {
        float floats[3 * HostPointsArray::kMaxPoints];
        const int count = in.Small(HostPointsArray::kMaxPoints + 1);
        // Three floats per point: a count of 2 fills the first 6 and leaves the rest of the buffer
        // unset, so count must travel with it.
        in.Floats(floats, 3 * count);
        w.hostPoints.Slot(in) = VELMHandle<HostPointsArray>(new HostPointsArray(floats, count));
        break;
    }
    case 2: {
        VELMHandle<HostWireBody> body(new HostWireBody);
        // Counting down lets the limit be drawn once; a draw in the loop condition would consume
        // input on every pass.
        for (int i = in.Small(HostWireBody::kMaxWires + 1); i > 0; --i) {
            body->Hold(w.wires.Pick(in));
        }
        w.hostWireBodies.Slot(in) = body;
        break;
    }
    case 3: {
        // Separate statements fix the order of the draws, which constructor arguments would leave
        // unspecified. Doubling takes blue past one byte: a draw of 200 becomes 400.
        const std::uint16_t red = in.Next();
        const std::uint16_t green = in.Next();
        const std::uint16_t blue = std::uint16_t(in.Next() * 2);
        w.hostColors.Slot(in) = VELMHandle<HostColor>(new HostColor(red, green, blue));
        break;
    }
    case 4:
        // Emptying a slot gives up the pool's reference; an object that a library object still
        // references lives on without it.
        switch (in.Small(4)) {
        case 0:
            w.hostNodes.Slot(in) = VELMHandle<HostNode>();
            break;
        case 1:
            w.hostPoints.Slot(in) = VELMHandle<HostPointsArray>();
            break;
        case 2:
            w.hostWireBodies.Slot(in) = VELMHandle<HostWireBody>();
            break;
        default:
            w.hostColors.Slot(in) = VELMHandle<HostColor>();
            break;
        }
        break;
    case 5:
        HandHostObject(w, in);
        break;
    default: {
        HostNode* node = w.hostNodes.Pick(in);
        Walk(node);
        ReadWireBody(w.hostWireBodies.Pick(in));
        ReadPointsArray(w.hostPoints.Pick(in));
        ReadColor(w.hostColors.Pick(in));
        break;
    }
    }
}

} // namespace api_fuzz

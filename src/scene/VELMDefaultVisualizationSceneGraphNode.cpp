// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationSceneGraphNode.h"

#include <new>

#include "foundation/VELMOwnership.h"
#include "foundation/VELMSlabPool.h"
#include "scene/VELMSceneNodeFields.h"

namespace {
using Fields = VELMSceneNodeFields;

// The references still to be released, last in, first out, and the array that takes each
// group's emptied child list in turn, so that emptying one allocates nothing. Popping keeps the
// storage, so once room is made a push cannot fail.
struct PendingReleases {
    VELMDynamicArray<VELMReferenceCount*> items;
    VELMDynamicArray<VELMVisualizationSceneGraphNode*> scratch;

    // Room for more pushes. A deep tree leaves a little more on the list at every level, so the
    // list asks for twice what it holds first and grows geometrically.
    bool MakeRoom(int more) {
        if (items.Capacity() - items.Count() >= more) {
            return true;
        }
        const int doubled = more > items.Count() ? more : items.Count();
        return items.ReserveMore(doubled).IsSuccess() || items.ReserveMore(more).IsSuccess();
    }
    // Needs room made; null is skipped.
    void Push(VELMReferenceCount* object) {
        if (object) {
            items.Add(object);
        }
    }
};

// Takes the handle's reference over as a plain pointer (to be released by the caller) and
// empties the handle, leaving the count as it was; null for an empty handle.
template <class T> VELMReferenceCount* TakeOver(VELMHandle<T>& handle) {
    T* object = handle;
    if (object) {
        object->RaiseReference();
        handle = VELMHandle<T>();
    }
    return object;
}

template <class T> void ReleaseInPlace(VELMHandle<T>& handle) {
    if (static_cast<T*>(handle)) {
        handle = VELMHandle<T>();
    }
}

// While a node is being destroyed on this thread, the releases that it and every group node
// destroyed under it still owe. A group node destroyed under it leaves its members here instead
// of releasing them itself, so a tree of any depth is released by one loop instead of one
// nested destructor per level.
thread_local PendingReleases* t_pendingReleases = nullptr;
} // namespace

VELMVisualizationSceneGraphNode::~VELMVisualizationSceneGraphNode() = default;

VELM_DEFINE_SLAB_ALLOCATION(VELMDefaultVisualizationSceneGraphNode)

VELMDefaultVisualizationSceneGraphNode::VELMDefaultVisualizationSceneGraphNode() = default;

VELMDefaultVisualizationSceneGraphNode::VELMDefaultVisualizationSceneGraphNode(
    const VELMVisualizationSceneGraphNode& other)
    : VELMVisualizationSceneGraphNode() {
    VELMDefaultVisualizationSceneGraphNode::operator=(other);
}

VELMDefaultVisualizationSceneGraphNode::VELMDefaultVisualizationSceneGraphNode(
    const VELMDefaultVisualizationSceneGraphNode& other)
    : VELMVisualizationSceneGraphNode() {
    VELMDefaultVisualizationSceneGraphNode::operator=(other);
}

VELMDefaultVisualizationSceneGraphNode::~VELMDefaultVisualizationSceneGraphNode() {
    using Members = Fields::ReleaseOrder;
    auto releaseMembers = [this] {
        Members::ForEach(*this, [](auto& member, int) { ReleaseInPlace(member); });
    };
    if (m_children.Count() == 0) {
        // Nothing a leaf holds leads to another node, so it releases in place.
        releaseMembers();
        return;
    }

    // Leaves every reference to pending, pushed last to first so that they come off the list
    // children first to last (a child's own references land on top of the rest, hence its
    // whole subtree goes before its next sibling), then the members in their order. False,
    // with nothing moved, when there is no room.
    auto defer = [this](PendingReleases& pending) {
        if (!pending.MakeRoom(m_children.Count() + Members::kCount)) {
            return false;
        }
        VELMReferenceCount* members[Members::kCount];
        Members::ForEach(*this, [&members](auto& member, int k) { members[k] = TakeOver(member); });
        for (int k = Members::kCount - 1; k >= 0; --k) {
            pending.Push(members[k]);
        }
        for (int i = m_children.Count() - 1; i >= 0; --i) {
            pending.Push(m_children.Get(i));
        }
        m_children.HandOver(pending.scratch); // the references now belong to pending
        return true;
    };

    PendingReleases* const outer = t_pendingReleases;
    if (outer && defer(*outer)) {
        return; // the outermost node's loop releases them
    }
    if (!outer) {
        PendingReleases own;
        if (defer(own)) {
            t_pendingReleases = &own;
            while (own.items.Count() > 0) {
                VELMReferenceCount* next = own.items[own.items.Count() - 1];
                own.items.RemoveLast();
                VELMRelease(next);
            }
            t_pendingReleases = nullptr;
            return;
        }
    }

    // No room to defer: release this subtree by recursion, each group under it trying a list
    // of its own, so that the order holds even now.
    t_pendingReleases = nullptr;
    CleanUpChildren();
    releaseMembers();
    t_pendingReleases = outer;
}

VELMDefaultVisualizationSceneGraphNode&
VELMDefaultVisualizationSceneGraphNode::operator=(const VELMVisualizationSceneGraphNode& other) {
    // The copy adds to what the node holds: from itself it would add its children again.
    if (&other == this) {
        return *this;
    }
    VELMString text;
    if (other.GetName(text).IsSuccess()) {
        SetName(text);
    }
    if (other.GetGroupName(text).IsSuccess()) {
        SetGroupName(text);
    }
    VELMVisualizationAttributes* attributes = nullptr;
    if (other.GetAttributes(attributes).IsSuccess() && attributes) {
        SetAttributes(attributes);
    }

    int count = 0;
    other.GetChildCount(count);
    if (count == 0) {
        VELMVisualizationMeshBody* mesh = nullptr;
        VELMVisualizationWireBody* wire = nullptr;
        VELMVisualizationPointBody* point = nullptr;
        if (other.GetVisualizationMeshBody(mesh).IsSuccess() && mesh) {
            SetVisualizationMeshBody(mesh);
        } else if (other.GetVisualizationWireBody(wire).IsSuccess() && wire) {
            SetVisualizationWireBody(wire);
        } else if (other.GetVisualizationPointBody(point).IsSuccess() && point) {
            SetVisualizationPointBody(point);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            VELMVisualizationSceneGraphNode* child = nullptr;
            if (other.GetChildAt(i, child).IsSuccess() && child) {
                AddChild(child);
            }
        }
    }

    // The copies are held by handle until the setters have shared them, so a copy a setter
    // does not keep is deleted here.
    VELMVisualizationTransform* transform = nullptr;
    if (other.GetTransform(transform).IsSuccess() && transform) {
        VELMVisualizationTransformHandle copy(new (std::nothrow)
                                                  VELMDefaultVisualizationTransform(*transform));
        if (copy.IsValid()) {
            SetTransform(copy);
        }
    }
    VELMVisualizationBoundingVolume* volume = nullptr;
    if (other.GetBoundingVolume(volume).IsSuccess() && volume) {
        VELMVisualizationBoundingVolumeHandle copy(
            new (std::nothrow) VELMDefaultVisualizationBoundingVolume(*volume));
        if (copy.IsValid()) {
            SetBoundingVolume(copy);
        }
    }
    return *this;
}

VELMDefaultVisualizationSceneGraphNode& VELMDefaultVisualizationSceneGraphNode::operator=(
    const VELMDefaultVisualizationSceneGraphNode& other) {
    return *this = static_cast<const VELMVisualizationSceneGraphNode&>(other);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetChildCount(int& count) const {
    count = m_children.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::GetChildAt(int index,
                                                   VELMVisualizationSceneGraphNode*& child) const {
    child = nullptr;
    if (index < 0 || index >= m_children.Count()) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    child = m_children.Get(index);
    return child ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationSceneGraphNode::IsLeaf(bool& leaf) const {
    leaf = m_children.Count() == 0;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetAttributes(
    VELMVisualizationAttributes*& attributes) const {
    return VELMLend(m_attributes, attributes);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetVisualizationPointBody(
    VELMVisualizationPointBody*& body) const {
    return VELMLend(m_pointBody, body);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetVisualizationWireBody(
    VELMVisualizationWireBody*& body) const {
    return VELMLend(m_wireBody, body);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetVisualizationMeshBody(
    VELMVisualizationMeshBody*& body) const {
    return VELMLend(m_meshBody, body);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetVisualizationPMIBody(
    VELMVisualizationPMIBody*& body) const {
    return VELMLend(m_pmiBody, body);
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::GetTransform(VELMVisualizationTransform*& transform) const {
    return VELMLend(m_transform, transform);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetBoundingVolume(
    VELMVisualizationBoundingVolume*& boundingVolume) const {
    return VELMLend(m_boundingVolume, boundingVolume);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetName(VELMString& name) const {
    return VELMCopyStringOut(m_name, name);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::GetGroupName(VELMString& groupName) const {
    return VELMCopyStringOut(m_groupName, groupName);
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::AddChild(VELMVisualizationSceneGraphNode* child) {
    if (!child) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    const int count = m_children.Count();
    if (count == 0 && HoldsBody()) { // a node with children holds no body
        return VELM_RESULT_FAILURE;
    }
    m_children.Add(child); // raises only when appended
    return m_children.Count() == count + 1 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationSceneGraphNode::DetachChildren() {
    // The dropped array takes the references with it unreleased; the list gets its empty one.
    VELMDynamicArray<VELMVisualizationSceneGraphNode*> dropped;
    m_children.HandOver(dropped);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetAttributes(VELMVisualizationAttributes* attributes) {
    VELMHold(m_attributes, attributes);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationSceneGraphNode::SetVisualizationPointBody(
    VELMVisualizationPointBody* body) {
    if (!body || m_children.Count() > 0) {
        return VELM_RESULT_FAILURE;
    }
    VELMHold(m_pointBody, body);
    static_cast<VELMVisualizationBody*>(body)->SetSceneGraphNode(this);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetVisualizationWireBody(VELMVisualizationWireBody* body) {
    if (!body || m_children.Count() > 0) {
        return VELM_RESULT_FAILURE;
    }
    VELMHold(m_wireBody, body);
    static_cast<VELMVisualizationBody*>(body)->SetSceneGraphNode(this);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetVisualizationMeshBody(VELMVisualizationMeshBody* body) {
    if (!body || m_children.Count() > 0) {
        return VELM_RESULT_FAILURE;
    }
    VELMHold(m_meshBody, body);
    static_cast<VELMVisualizationBody*>(body)->SetSceneGraphNode(this);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetVisualizationPMIBody(VELMVisualizationPMIBody* body) {
    if (!body || m_children.Count() > 0) {
        return VELM_RESULT_FAILURE;
    }
    VELMHold(m_pmiBody, body);
    static_cast<VELMVisualizationBody*>(body)->SetSceneGraphNode(this);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetTransform(VELMVisualizationTransform* transform) {
    VELMHold(m_transform, transform);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationSceneGraphNode::SetBoundingVolume(
    VELMVisualizationBoundingVolume* boundingVolume) {
    VELMHold(m_boundingVolume, boundingVolume);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationSceneGraphNode::SetName(const VELMString& name) {
    return VELMCopyStringIn(name, m_name);
}

VELMResult VELMDefaultVisualizationSceneGraphNode::SetGroupName(const VELMString& groupName) {
    return VELMCopyStringIn(groupName, m_groupName);
}

void VELMDefaultVisualizationSceneGraphNode::CleanUpChildren() {
    m_children.Clear();
}

bool VELMDefaultVisualizationSceneGraphNode::HoldsBody() const {
    return Fields::HasGeometryBody(*this) || static_cast<VELMVisualizationPMIBody*>(m_pmiBody);
}

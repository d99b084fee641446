#include "VELMVisualizationSceneGraphNode.h"

#include <new>

#include "foundation/VELMOwnership.h"

namespace {
// A last-in, first-out list of references still to be released. Slots below the top are
// reused, so once room is reserved a push cannot fail.
struct PendingReleases {
    VELMDynamicArray<VELMReferenceCount*> items;
    int top = 0;
    // Takes each group's emptied child array in turn, so that emptying one allocates nothing.
    VELMDynamicArray<VELMVisualizationSceneGraphNode*> scratch;

    bool Reserve(int more) {
        return more <= 0x7fffffff - top && items.Reserve(top + more).IsSuccess();
    }
    // Needs room reserved; null is skipped.
    void Push(VELMReferenceCount* object) {
        if (!object) {
            return;
        }
        if (top < items.Count()) {
            items[top] = object;
        } else {
            items.Add(object);
        }
        ++top;
    }
};

// While a node is being destroyed on this thread, the releases that it and every group node
// destroyed under it still owe. A group node destroyed under it leaves its members here instead
// of releasing them itself, so a tree of any depth is released by one loop instead of one
// nested destructor per level.
thread_local PendingReleases* t_pendingReleases = nullptr;

// Takes the handle's reference over as a plain pointer (to be released by the caller) and
// empties the handle, leaving the count as it was.
template <class T> VELMReferenceCount* TakeOver(VELMHandle<T>& handle) {
    T* object = handle;
    if (object) {
        object->RaiseReference();
        handle = VELMHandle<T>();
    }
    return object;
}
} // namespace

VELMVisualizationSceneGraphNode::~VELMVisualizationSceneGraphNode() = default;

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
    if (m_children.Count() == 0) {
        // Nothing a leaf holds leads to another node, so it releases in place; the bodies and
        // the attribute set follow as their handles are destroyed, last declared first.
        if (static_cast<VELMVisualizationTransform*>(m_transform)) {
            m_transform = VELMVisualizationTransformHandle();
        }
        if (static_cast<VELMVisualizationBoundingVolume*>(m_boundingVolume)) {
            m_boundingVolume = VELMVisualizationBoundingVolumeHandle();
        }
        return;
    }

    // Leaves every member to pending, pushed last to first so that they come off the list
    // children first to last (a child's own members land on top of the rest, hence its whole
    // subtree goes before its next sibling), then transform, bounding volume, PMI, mesh, wire
    // and point bodies, attributes. False, with nothing moved, when there is no room.
    auto defer = [this](PendingReleases& pending) {
        if (!pending.Reserve(m_children.Count() + 7)) {
            return false;
        }
        pending.Push(TakeOver(m_attributes));
        pending.Push(TakeOver(m_pointBody));
        pending.Push(TakeOver(m_wireBody));
        pending.Push(TakeOver(m_meshBody));
        pending.Push(TakeOver(m_pmiBody));
        pending.Push(TakeOver(m_boundingVolume));
        pending.Push(TakeOver(m_transform));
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
            while (own.top > 0) {
                VELMReferenceCount* next = own.items[--own.top];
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
    m_transform = VELMVisualizationTransformHandle();
    m_boundingVolume = VELMVisualizationBoundingVolumeHandle();
    m_pmiBody = VELMVisualizationPMIBodyHandle();
    m_meshBody = VELMVisualizationMeshBodyHandle();
    m_wireBody = VELMVisualizationWireBodyHandle();
    m_pointBody = VELMVisualizationPointBodyHandle();
    m_attributes = VELMVisualizationAttributesHandle();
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
    if (HoldsBody()) {
        return VELM_RESULT_FAILURE;
    }
    const int count = m_children.Count();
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
    m_attributes = VELMVisualizationAttributesHandle(attributes);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationSceneGraphNode::SetVisualizationPointBody(
    VELMVisualizationPointBody* body) {
    if (!body || m_children.Count() > 0) {
        return VELM_RESULT_FAILURE;
    }
    m_pointBody = VELMVisualizationPointBodyHandle(body);
    static_cast<VELMVisualizationBody*>(body)->SetSceneGraphNode(this);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetVisualizationWireBody(VELMVisualizationWireBody* body) {
    if (!body || m_children.Count() > 0) {
        return VELM_RESULT_FAILURE;
    }
    m_wireBody = VELMVisualizationWireBodyHandle(body);
    static_cast<VELMVisualizationBody*>(body)->SetSceneGraphNode(this);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetVisualizationMeshBody(VELMVisualizationMeshBody* body) {
    if (!body || m_children.Count() > 0) {
        return VELM_RESULT_FAILURE;
    }
    m_meshBody = VELMVisualizationMeshBodyHandle(body);
    static_cast<VELMVisualizationBody*>(body)->SetSceneGraphNode(this);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetVisualizationPMIBody(VELMVisualizationPMIBody* body) {
    if (!body || m_children.Count() > 0) {
        return VELM_RESULT_FAILURE;
    }
    m_pmiBody = VELMVisualizationPMIBodyHandle(body);
    static_cast<VELMVisualizationBody*>(body)->SetSceneGraphNode(this);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationSceneGraphNode::SetTransform(VELMVisualizationTransform* transform) {
    m_transform = VELMVisualizationTransformHandle(transform);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationSceneGraphNode::SetBoundingVolume(
    VELMVisualizationBoundingVolume* boundingVolume) {
    m_boundingVolume = VELMVisualizationBoundingVolumeHandle(boundingVolume);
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
    return m_pointBody.IsValid() || m_wireBody.IsValid() || m_meshBody.IsValid() ||
           m_pmiBody.IsValid();
}

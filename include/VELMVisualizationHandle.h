// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMReferenceHandle.h"

// VELMHandle<T> holds one reference on a T, or nothing. Every handle class of the library is
// an alias of it, declared at the end of its concept's header:
//
//   VELMDefaultVisualizationColorHandle color(new VELMDefaultVisualizationColor); // count 1
//   VELMDefaultVisualizationColorHandle other = color;  // copying a handle raises: count 2
//   other = VELMDefaultVisualizationColorHandle();      // assigning releases the old: count 1
//   attributes->SetColor(color);  // a setter shares the object, never copies it: count 2
//   VELMVisualizationColor* lent = nullptr;
//   attributes->GetColor(lent);   // a pointer getter lends: no count change
//   // Leaving the scope releases the handle: count 1, the attribute set still holds it; when
//   // the last holder lets go, the count reaches 0 and the object is deleted.
//
// An object nobody ever took stays at count 0 and is its creator's to delete. Handles of an
// interface and of its default class are different types with no conversion between them:
// convert the pointer and wrap it again.
//
// Counts are plain integers, changed without a lock: two threads must not copy or drop
// handles of one object (or of objects of one graph) at the same time. Graphs that share no
// object may be used on separate threads at once.
template <class T> class VELMHandle : public VELMReferenceHandle {
public:
    // Holds object and raises its count when it is not null.
    VELMHandle(T* object = nullptr) : VELMReferenceHandle(object) {}
    // Shares the other handle's object: raises its count.
    VELMHandle(const VELMHandle& other) = default;
    // Releases the object: lowers its count and deletes it at 0.
    ~VELMHandle() override = default;

    // Raises the other handle's object, then releases the one held before.
    const VELMHandle& operator=(const VELMHandle& other) {
        VELMReferenceHandle::operator=(other);
        return *this;
    }

    bool operator==(const VELMHandle& other) const {
        return VELMReferenceHandle::operator==(other);
    }
    bool operator<(const VELMHandle& other) const { return VELMReferenceHandle::operator<(other); }

    // The held pointer, null when empty. No count change.
    operator T*() const { return Get(); }
    // The held pointer, unchecked. No count change.
    T* operator->() { return Get(); }
    const T* operator->() const { return Get(); }

private:
    T* Get() const { return static_cast<T*>(GetReferencedObject()); }
};

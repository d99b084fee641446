#pragma once

#include <utility>

#include "VELMDynamicArray.h"
#include "VELMReferenceCount.h"
#include "VELMResult.h"

// Implementation helpers of the library's containers; hosts have no need of them.

// The release idiom: lower the count, delete at 0, null the pointer. Null is left alone.
template <class T> void VELMRelease(T*& object) {
    if (object) {
        VELMReferenceCount* counted = object;
        object = nullptr;
        counted->LowerReference();
        if (counted->GetReferenceCount() == 0) {
            delete counted;
        }
    }
}

// Makes a counted pointer member hold incoming: raises incoming first, then releases what the
// member held, so passing the object already held keeps it alive and held once.
template <class T, class U> void VELMReplaceCounted(T*& member, U* incoming) {
    if (incoming) {
        incoming->RaiseReference();
    }
    T* outgoing = member;
    member = incoming;
    VELMRelease(outgoing);
}

// An ordered list of counted pointers: Add raises the object, Clear and destruction release
// every member, first to last. Get lends a member without a reference.
template <class T> class VELMCountedList {
public:
    VELMCountedList() = default;
    VELMCountedList(const VELMCountedList&) = delete;
    VELMCountedList& operator=(const VELMCountedList&) = delete;
    ~VELMCountedList() { Clear(); }

    int Count() const { return m_items.Count(); }
    // The member at index, or null outside 0..Count()-1.
    T* Get(int index) const {
        T* const* item = m_items.Get(index);
        return item ? *item : nullptr;
    }

    // Appends object and raises it; a null object or a failed allocation changes nothing.
    VELMResult Add(T* object) {
        if (!object) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        VELMResult added = m_items.Add(object);
        if (added.IsSuccess()) {
            object->RaiseReference();
        }
        return added;
    }

    // Makes room for count members in all, so that adding up to that many cannot fail.
    // FAILURE, and no change, when memory runs out.
    VELMResult Reserve(int count) { return m_items.Reserve(count); }

    // Puts object in place of the member at index: raises object, then releases the member it
    // replaces, so object may be that member. INVALID_ARGUMENT, and no change, for a null
    // object or an index outside 0..Count()-1.
    VELMResult Replace(int index, T* object) {
        if (!object || index < 0 || index >= m_items.Count()) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        VELMReplaceCounted(m_items[index], object);
        return VELM_RESULT_SUCCESS;
    }

    // Releases every member, first to last, and leaves the list empty. The list is emptied
    // before the first release, since releasing a member may reach this list again.
    void Clear() {
        if (m_items.Count() == 0) {
            return; // nothing to release
        }
        // Moving the storage out leaves the list with none at all (empty, and allocating again
        // only when added to), so clearing allocates nothing.
        VELMDynamicArray<T*> items(std::move(m_items));
        for (int i = 0; i < items.Count(); ++i) {
            VELMRelease(items[i]);
        }
    }

    // Gives every member, with the reference the list holds on it, to out (whose own elements
    // are dropped unreleased) and leaves the list empty. Nothing is raised or released: the
    // references are now out's holder's to release or to abandon.
    void HandOver(VELMDynamicArray<T*>& out) {
        out.Clear();
        out.Swap(m_items);
    }

private:
    VELMDynamicArray<T*> m_items;
};

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "VELMDynamicArray.h"
#include "VELMReferenceCount.h"
#include "VELMResult.h"

// The two member types that the default classes' layouts are made of and hosts never use: a
// counted pointer and a counted list. Installed because the class headers include it, kept out
// of the umbrella header and inside a namespace of its own. Both release through VELMRelease,
// the one release idiom.

namespace velm_detail {

// One counted member, the size of a plain pointer: holding an object is holding one raised
// reference on it. Not copyable; the default classes' copies read their sources through the
// interfaces instead.
template <class T> class CountedPtr {
public:
    CountedPtr() = default;
    CountedPtr(const CountedPtr&) = delete;
    CountedPtr& operator=(const CountedPtr&) = delete;
    // Releases the object held.
    ~CountedPtr() { Reset(); }

    // Holds incoming, or nothing for null: raises incoming first, then releases the object held
    // before, so that passing the object already held keeps it, held once, count unchanged. The
    // release comes last since destroying the old object may reach this member again.
    void Reset(T* incoming = nullptr) {
        if (incoming) {
            incoming->RaiseReference();
        }
        T* outgoing = m_object;
        m_object = incoming;
        VELMRelease(outgoing);
    }

    // Lend the held pointer, null when empty: no count change.
    operator T*() const { return m_object; }
    T* operator->() const { return m_object; }

private:
    T* m_object = nullptr;
};

// An ordered list of counted members: Add raises the object, Clear and destruction release
// every member, first to last. Get lends a member without a reference.
template <class T> class CountedList {
public:
    CountedList() = default;
    CountedList(const CountedList&) = delete;
    CountedList& operator=(const CountedList&) = delete;
    ~CountedList() { Clear(); }

    int Count() const { return m_items.Count(); }
    // Where the members are stored, found without reading that storage: a walk asks for it to be
    // loaded before it reads the members.
    const void* Storage() const { return m_items.Data(); }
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
        object->RaiseReference();
        T* outgoing = m_items[index];
        m_items[index] = object;
        VELMRelease(outgoing);
        return VELM_RESULT_SUCCESS;
    }

    // Drops the last member from the list, then releases it; nothing when the list is empty.
    void RemoveLast() {
        if (m_items.Count() == 0) {
            return;
        }
        T* last = m_items[m_items.Count() - 1];
        m_items.RemoveLast();
        VELMRelease(last);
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

} // namespace velm_detail

// Every form of new and delete for a class whose objects a scene holds by the million (nodes,
// mesh bodies). Objects of exactly the class's size are carved from shared slabs, which go back
// to the heap once their last object is deleted; a derived class of another size, and an
// over-aligned one, is allocated by the global operators. Create such objects with a plain new
// expression, not one of global scope, since they are deleted by the class's delete. Setting the
// environment variable VELM_FORCE_NEW (for memory checkers), or building the library with address
// sanitizer, makes every object an allocation of its own. Placement new is declared because
// declaring the others hides it.
#define VELM_SLAB_ALLOCATED                                                                        \
    static void* operator new(std::size_t size);                                                   \
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;                   \
    static void* operator new(std::size_t size, std::align_val_t alignment);                       \
    static void* operator new(std::size_t size, std::align_val_t alignment,                        \
                              const std::nothrow_t&) noexcept;                                     \
    static void* operator new(std::size_t, void* place) noexcept {                                 \
        return place;                                                                              \
    }                                                                                              \
    static void operator delete(void* object) noexcept;                                            \
    static void operator delete(void* object, const std::nothrow_t&) noexcept;                     \
    static void operator delete(void* object, std::align_val_t alignment) noexcept;                \
    static void operator delete(void* object, std::align_val_t alignment,                          \
                                const std::nothrow_t&) noexcept;                                   \
    static void operator delete(void*, void*) noexcept {}

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "VELMArray.h"
#include "VELMResult.h"

// Growable array of T over one VELMArrayHeader block.
//
// Get(i) gives a pointer to element i for 0 <= i < Count() and null otherwise; operator[] does
// not check. Growth is geometric and a bulk Append is one reserve and one copy. Trivially
// copyable T moves with realloc; any other T (VELMString, say) is moved element by element.
// An array of pointers never destroys what they point to. Operations that can fail return a
// result and leave the array as it was when they do; nothing throws.
//
// The first block, of capacity 1, lives inside the array object: most arrays of a scene (the
// children list of a leaf node, the faces of a one-mesh body) never hold more than one element,
// and a heap block for each would double the allocations of building a scene. So a new array has
// capacity 1 without allocating, and an element held there moves with the array object: only
// pointers into a grown array survive a move of the array. Growing out of that block by adding
// makes room for four at once.
template <class T> class VELMDynamicArray : public VELMArrayFreeCallback {
    static constexpr bool kTrivial = std::is_trivially_copyable<T>::value;
    static_assert(alignof(T) <= VELM_ARRAY_ALIGNMENT, "element alignment not supported");
    static_assert(kTrivial || std::is_nothrow_move_constructible<T>::value,
                  "elements move without throwing when the array grows");

public:
    VELMDynamicArray() : m_header(EmptyInline()) {}
    VELMDynamicArray(const VELMDynamicArray& other) : m_header(EmptyInline()) {
        if (Reserve(other.Count()).IsSuccess()) {
            AppendCopies(other.Data(), other.Count());
        }
    }
    VELMDynamicArray(VELMDynamicArray&& other) noexcept : m_header(EmptyInline()) {
        TakeFrom(other);
    }
    // Strong guarantee: on failure the array keeps its elements.
    VELMDynamicArray& operator=(const VELMDynamicArray& other) {
        if (this != &other) {
            VELMDynamicArray copy(other);
            if (copy.Count() == other.Count()) {
                Swap(copy);
            }
        }
        return *this;
    }
    VELMDynamicArray& operator=(VELMDynamicArray&& other) noexcept {
        Swap(other);
        return *this;
    }
    ~VELMDynamicArray() override { ReleaseBlock(); }

    int Count() const { return m_header->count; }
    int Capacity() const { return m_header->capacity; }

    T* Data() { return ElementsOf(m_header); }
    const T* Data() const { return ElementsOf(m_header); }

    T* Get(int index) { return (index >= 0 && index < Count()) ? Data() + index : nullptr; }
    const T* Get(int index) const {
        return (index >= 0 && index < Count()) ? Data() + index : nullptr;
    }
    T& operator[](int index) { return Data()[index]; }
    const T& operator[](int index) const { return Data()[index]; }

    // Appends a copy of value; value may be an element of this array.
    VELMResult Add(const T& value) {
        if (m_header->count < m_header->capacity) {
            if (!Construct(Data() + m_header->count, value)) {
                return VELM_RESULT_FAILURE;
            }
            ++m_header->count;
            return VELM_RESULT_SUCCESS;
        }
        return GrowAndAdd(value);
    }

    // Appends count elements read from items (which must not point into this array).
    VELMResult Append(const T* items, int count) {
        if (count < 0 || (count > 0 && !items)) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        if (count == 0) {
            return VELM_RESULT_SUCCESS;
        }
        VELMResult reserved = ReserveMore(count);
        if (reserved.IsFailure()) {
            return reserved;
        }
        return AppendCopies(items, count) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }

    // Adds count elements left unwritten at the end and sets first to the first of them (null
    // when count is 0 or on failure), so that a loop can write its results in place instead of
    // adding them one at a time. The caller writes every one before anything reads it. Only for
    // trivially copyable T, which has no constructor to skip. Reserves as Append does; on
    // failure the array is as it was.
    VELMResult AppendUninitialized(int count, T*& first) {
        static_assert(kTrivial, "elements that need constructing cannot be left unwritten");
        first = nullptr;
        if (count == 0) {
            return VELM_RESULT_SUCCESS;
        }
        VELMResult reserved = ReserveMore(count);
        if (reserved.IsFailure()) {
            return reserved;
        }
        first = Data() + m_header->count;
        m_header->count += count;
        return VELM_RESULT_SUCCESS;
    }

    // Room for at least capacity elements without further allocation.
    VELMResult Reserve(int capacity) {
        if (capacity < 0) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        if (capacity <= m_header->capacity) {
            return VELM_RESULT_SUCCESS;
        }
        return Regrow(capacity) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }

    // Room for more elements beyond Count() without further allocation; INVALID_ARGUMENT when
    // more is negative or the total would pass the largest int, FAILURE when memory runs out.
    VELMResult ReserveMore(int more) {
        if (more < 0 || Count() > 0x7fffffff - more) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        return Reserve(Count() + more);
    }

    // Destroys the last element, keeping the storage, so that an array used as a stack pushes
    // into the room a pop left without allocating; nothing when the array is empty.
    void RemoveLast() {
        if (m_header->count == 0) {
            return;
        }
        --m_header->count;
        if constexpr (!kTrivial) {
            Data()[m_header->count].~T();
        }
    }

    // Destroys the elements; keeps the storage.
    void Clear() { FreeElements(m_header); }

    void Swap(VELMDynamicArray& other) noexcept {
        if (this == &other) {
            return;
        }
        if (!IsInline() && !other.IsInline()) {
            std::swap(m_header, other.m_header);
            return;
        }
        VELMDynamicArray held(std::move(other));
        other.TakeFrom(*this);
        TakeFrom(held);
    }

private:
    // Destroys the elements of header's block and sets its count to 0: the callback through
    // which velmArrayFree empties a block, and what Clear does to the array's own.
    void FreeElements(VELMArrayHeader* header) override {
        if (!header) {
            return;
        }
        if constexpr (!kTrivial) {
            T* elements = ElementsOf(header);
            for (int i = 0; i < header->count; ++i) {
                elements[i].~T();
            }
        }
        header->count = 0;
    }

    static T* ElementsOf(VELMArrayHeader* header) {
        return reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(header) +
                                    VELM_ARRAY_HEADER_BYTES);
    }
    static const T* ElementsOf(const VELMArrayHeader* header) {
        return reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(header) +
                                          VELM_ARRAY_HEADER_BYTES);
    }

    bool IsInline() const {
        return static_cast<const void*>(m_header) == static_cast<const void*>(m_inline);
    }
    // The block inside the object, made empty, with capacity 1.
    VELMArrayHeader* EmptyInline() {
        return ::new (static_cast<void*>(m_inline))
            VELMArrayHeader{1, 0, static_cast<int>(sizeof(T))};
    }

    // Destroys the elements and frees the block when it is on the heap.
    void ReleaseBlock() {
        if (IsInline()) {
            FreeElements(m_header);
        } else {
            velmArrayFree(m_header, this);
        }
    }

    // Takes other's elements into this array, which is empty and on its inner block; other is
    // left so. A heap block changes hands; an inner element is moved across.
    void TakeFrom(VELMDynamicArray& other) noexcept {
        if (!other.IsInline()) {
            m_header = other.m_header;
            other.m_header = other.EmptyInline();
            return;
        }
        MoveInto(m_header, other);
        other.FreeElements(other.m_header);
    }

    static bool Construct(T* slot, const T& value) {
        if constexpr (kTrivial) {
            std::memcpy(static_cast<void*>(slot), &value, sizeof(T));
            return true;
        }
        try {
            ::new (static_cast<void*>(slot)) T(value);
            return true;
        } catch (...) {
            return false;
        }
    }

    // Copies into reserved room. When one element copy fails, the copies made so far are
    // destroyed again and the count is as before.
    bool AppendCopies(const T* items, int count) {
        if (count <= 0) {
            return true;
        }
        T* end = Data() + m_header->count;
        if constexpr (kTrivial) {
            std::memcpy(static_cast<void*>(end), items,
                        sizeof(T) * static_cast<std::size_t>(count));
            m_header->count += count;
            return true;
        } else {
            for (int i = 0; i < count; ++i) {
                if (!Construct(end + i, items[i])) {
                    while (i-- > 0) {
                        end[i].~T();
                    }
                    return false;
                }
            }
            m_header->count += count;
            return true;
        }
    }

    VELMResult GrowAndAdd(const T& value) {
        int count = Count();
        int capacity = velmArrayGrownCapacity(Capacity(), count + (count < 0x7fffffff ? 1 : 0),
                                              static_cast<int>(sizeof(T)));
        if (count == 0x7fffffff || capacity < 0) {
            return VELM_RESULT_FAILURE;
        }
        if (IsInline() && capacity < kFirstHeapCapacity) {
            capacity = kFirstHeapCapacity;
        }
        if constexpr (kTrivial) {
            T copy = value; // value may live in the block that realloc moves
            if (!Regrow(capacity)) {
                return VELM_RESULT_FAILURE;
            }
            Construct(Data() + m_header->count++, copy);
            return VELM_RESULT_SUCCESS;
        }
        // Build the new element in the new block first: value may be an element of this array.
        VELMArrayHeader* grown = velmArrayAllocate(capacity, sizeof(T));
        if (!grown) {
            return VELM_RESULT_FAILURE;
        }
        T* target = ElementsOf(grown);
        if (!Construct(target + count, value)) {
            velmArrayFree(grown, nullptr);
            return VELM_RESULT_FAILURE;
        }
        MoveInto(grown, *this);
        ++grown->count;
        ReleaseBlock();
        m_header = grown;
        return VELM_RESULT_SUCCESS;
    }

    bool Regrow(int capacity) {
        if constexpr (kTrivial) {
            if (!IsInline()) {
                return velmArrayReallocSize(m_header, capacity);
            }
        }
        VELMArrayHeader* grown = velmArrayAllocate(capacity, sizeof(T));
        if (!grown) {
            return false;
        }
        MoveInto(grown, *this);
        ReleaseBlock();
        m_header = grown;
        return true;
    }

    // Moves every element of source into target (which has the room) and sets its count; the
    // moved-from elements stay for source to destroy.
    static void MoveInto(VELMArrayHeader* target, VELMDynamicArray& source) noexcept {
        const int count = source.Count();
        if constexpr (kTrivial) {
            if (count > 0) {
                std::memcpy(static_cast<void*>(ElementsOf(target)), source.Data(),
                            sizeof(T) * static_cast<std::size_t>(count));
            }
        } else {
            T* from = source.Data();
            T* to = ElementsOf(target);
            for (int i = 0; i < count; ++i) {
                ::new (static_cast<void*>(to + i)) T(std::move(from[i]));
            }
        }
        target->count = count;
    }

    // The room of the first heap block an array grows into by adding. A list that outgrows its
    // inner element mostly goes on growing (a group's children do), and doubling from one would
    // make a block of two, then four, then eight: a group of eight children would cost three.
    static constexpr int kFirstHeapCapacity = 4;

    alignas(
        alignof(T) > alignof(VELMArrayHeader)
            ? alignof(T)
            : alignof(VELMArrayHeader)) unsigned char m_inline[VELM_ARRAY_HEADER_BYTES + sizeof(T)];
    VELMArrayHeader* m_header; // m_inline or a heap block, never null
};

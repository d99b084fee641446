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
template <class T> class VELMDynamicArray : public VELMArrayFreeCallback {
    static constexpr bool kTrivial = std::is_trivially_copyable<T>::value;
    static_assert(alignof(T) <= VELM_ARRAY_ALIGNMENT, "element alignment not supported");
    static_assert(kTrivial || std::is_nothrow_move_constructible<T>::value,
                  "elements move without throwing when the array grows");

public:
    VELMDynamicArray() : m_header(velmArrayAllocate(1, sizeof(T))) {}
    VELMDynamicArray(const VELMDynamicArray& other) : m_header(nullptr) {
        if (Reserve(other.Count()).IsSuccess()) {
            AppendCopies(other.Data(), other.Count());
        }
    }
    VELMDynamicArray(VELMDynamicArray&& other) noexcept : m_header(other.m_header) {
        other.m_header = nullptr;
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
    ~VELMDynamicArray() override { velmArrayFree(m_header, this); }

    int Count() const { return m_header ? m_header->count : 0; }
    int Capacity() const { return m_header ? m_header->capacity : 0; }

    T* Data() { return static_cast<T*>(velmArrayElements(m_header)); }
    const T* Data() const { return static_cast<const T*>(velmArrayElements(m_header)); }

    T* Get(int index) { return (index >= 0 && index < Count()) ? Data() + index : nullptr; }
    const T* Get(int index) const {
        return (index >= 0 && index < Count()) ? Data() + index : nullptr;
    }
    T& operator[](int index) { return Data()[index]; }
    const T& operator[](int index) const { return Data()[index]; }

    // Appends a copy of value; value may be an element of this array.
    VELMResult Add(const T& value) {
        if (m_header && m_header->count < m_header->capacity) {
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
        if (Count() > 0x7fffffff - count) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        VELMResult reserved = Reserve(Count() + count);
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
        if (count < 0 || Count() > 0x7fffffff - count) {
            return VELM_RESULT_INVALID_ARGUMENT;
        }
        if (count == 0) {
            return VELM_RESULT_SUCCESS;
        }
        VELMResult reserved = Reserve(Count() + count);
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
        if (m_header && capacity <= m_header->capacity) {
            return VELM_RESULT_SUCCESS;
        }
        return Regrow(capacity) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }

    // Destroys the elements; keeps the storage.
    void Clear() { FreeElements(m_header); }

    void Swap(VELMDynamicArray& other) noexcept { std::swap(m_header, other.m_header); }

    void FreeElements(VELMArrayHeader* header) override {
        if (!header) {
            return;
        }
        if constexpr (!kTrivial) {
            T* elements = static_cast<T*>(velmArrayElements(header));
            for (int i = 0; i < header->count; ++i) {
                elements[i].~T();
            }
        }
        velmArrayClear(header);
    }

private:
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
        T* target = static_cast<T*>(velmArrayElements(grown));
        if (!Construct(target + count, value)) {
            velmArrayFree(grown, nullptr);
            return VELM_RESULT_FAILURE;
        }
        MoveInto(grown);
        ++grown->count;
        velmArrayFree(m_header, this);
        m_header = grown;
        return VELM_RESULT_SUCCESS;
    }

    bool Regrow(int capacity) {
        if (!m_header) {
            m_header = velmArrayAllocate(capacity, sizeof(T));
            return m_header != nullptr;
        }
        if constexpr (kTrivial) {
            return velmArrayReallocSize(m_header, capacity);
        } else {
            VELMArrayHeader* grown = velmArrayAllocate(capacity, sizeof(T));
            if (!grown) {
                return false;
            }
            MoveInto(grown);
            velmArrayFree(m_header, this);
            m_header = grown;
            return true;
        }
    }

    // Moves every element into grown (which has the room) and sets its count.
    void MoveInto(VELMArrayHeader* grown) {
        T* source = Data();
        T* target = static_cast<T*>(velmArrayElements(grown));
        int count = Count();
        for (int i = 0; i < count; ++i) {
            ::new (static_cast<void*>(target + i)) T(std::move(source[i]));
        }
        grown->count = count;
    }

    VELMArrayHeader* m_header;
};

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>

#include "VELMBaseExport.h"

// C-style growable storage: one heap block holding the header and, after it, the elements.
// The functions move bytes, so element types stored through them directly must be trivially
// copyable; VELMDynamicArray handles every other type itself. Functions that take the header
// by reference may move the block and update the pointer; on failure they leave it as it was.
struct VELMArrayHeader {
    int capacity;    // elements the block has room for
    int count;       // elements in use
    int elementSize; // bytes per element
};

// Called by velmArrayFree before the block is freed, to destroy the elements. The destructor is
// inline: every dynamic array runs it, and a scene destroys millions of them.
class VELM_BASE_API VELMArrayFreeCallback {
public:
    virtual ~VELMArrayFreeCallback() = default;
    virtual void FreeElements(VELMArrayHeader* header) = 0;
};

// Alignment of the element storage after the header.
constexpr std::size_t VELM_ARRAY_ALIGNMENT = alignof(std::max_align_t);
// Offset of the element storage from the start of its header: the first aligned one after it.
constexpr std::size_t VELM_ARRAY_HEADER_BYTES =
    (sizeof(VELMArrayHeader) + VELM_ARRAY_ALIGNMENT - 1) / VELM_ARRAY_ALIGNMENT *
    VELM_ARRAY_ALIGNMENT;

// A new block with room for capacity elements and count 0; null when capacity < 0,
// elementSize < 1, the size overflows or memory runs out.
VELM_BASE_API VELMArrayHeader* velmArrayAllocate(int capacity, int elementSize);
// Count of a block; 0 for null.
VELM_BASE_API int velmArrayCount(const VELMArrayHeader* header);
// Start of the element storage; null for null.
VELM_BASE_API void* velmArrayElements(VELMArrayHeader* header);
VELM_BASE_API const void* velmArrayElements(const VELMArrayHeader* header);
// Appends a copy of elementSize bytes, growing geometrically. False when memory runs out.
VELM_BASE_API bool velmArrayAdd(VELMArrayHeader*& header, const void* element);
// Sets the count to 0; keeps the storage.
VELM_BASE_API void velmArrayClear(VELMArrayHeader* header);
// Makes room for at least capacity elements (moving the bytes). False on overflow or when
// memory runs out; a smaller capacity than the current one changes nothing.
VELM_BASE_API bool velmArrayReallocSize(VELMArrayHeader*& header, int capacity);
// A new block with the same elements' bytes, capacity equal to the count (at least 1); null on
// failure or for a null source.
VELM_BASE_API VELMArrayHeader* velmArrayCopy(const VELMArrayHeader* header);
// Runs callback (when not null) on the block, frees it and nulls the pointer.
VELM_BASE_API void velmArrayFree(VELMArrayHeader*& header, VELMArrayFreeCallback* callback);
// The capacity to grow to so that at least needed elements fit: at least double the current
// one, never above the largest the element size allows. -1 when needed cannot fit.
VELM_BASE_API int velmArrayGrownCapacity(int capacity, int needed, int elementSize);

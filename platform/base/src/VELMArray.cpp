// SPDX-License-Identifier: Apache-2.0
#include "VELMArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

// Largest capacity whose block size fits in size_t and whose count fits in int.
int MaxCapacity(int elementSize) {
    // The header is taken off before dividing, so header plus elements still fits in size_t.
    // elementSize must be at least 1 here, because it is the divisor; the callers check that or
    // pass the size of an allocated array. With a 32-bit size_t and 24-byte elements the byte
    // limit, about 178 million, is the smaller of the two.
    std::size_t bySize = (std::numeric_limits<std::size_t>::max() - VELM_ARRAY_HEADER_BYTES) /
                         static_cast<std::size_t>(elementSize);
    std::size_t byCount = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(bySize < byCount ? bySize : byCount);
}

std::size_t BlockBytes(int capacity, int elementSize) {
    return VELM_ARRAY_HEADER_BYTES +
           static_cast<std::size_t>(capacity) * static_cast<std::size_t>(elementSize);
}

unsigned char* Storage(VELMArrayHeader* header) {
    return reinterpret_cast<unsigned char*>(header) + VELM_ARRAY_HEADER_BYTES;
}

// A large block is backed by huge pages where the system allows it: its pages are then
// faulted in 2 MB at a time. On a fresh block of coordinates, faulting 4 KB pages one by one
// costs several times the writing itself. Only a hint; nothing changes where it is refused.
void AdviseHugePages(void* block, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t kLargeBlockBytes = std::size_t{8} << 20;
    if (bytes < kLargeBlockBytes) {
        return;
    }
    const long page = sysconf(_SC_PAGESIZE);
    if (page <= 0) {
        return;
    }
    const std::uintptr_t pageBytes = static_cast<std::uintptr_t>(page);
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(block);
    // The range is rounded inward to whole pages, since madvise needs a page-aligned start and the
    // pages at either edge may hold other data. With 4096-byte pages, a start of 5000 becomes 8192
    // and an end of 20000 becomes 16384.
    const std::uintptr_t first = (start + pageBytes - 1) / pageBytes * pageBytes;
    const std::uintptr_t end = (start + bytes) / pageBytes * pageBytes;
    if (end > first) {
        madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
#else
    (void)block;
    (void)bytes;
#endif
}
} // namespace

// Makes header and elements as one malloc block, which velmArrayFree gives back. Capacity 0 is
// allowed and yields a header with no room. The element bytes are left uninitialised; count says
// how many may be read.
VELMArrayHeader* velmArrayAllocate(int capacity, int elementSize) {
    if (capacity < 0 || elementSize < 1 || capacity > MaxCapacity(elementSize)) {
        return nullptr;
    }
    void* block = std::malloc(BlockBytes(capacity, elementSize));
    if (!block) {
        return nullptr;
    }
    AdviseHugePages(block, BlockBytes(capacity, elementSize));
    VELMArrayHeader* header = static_cast<VELMArrayHeader*>(block);
    header->capacity = capacity;
    header->count = 0;
    header->elementSize = elementSize;
    return header;
}

int velmArrayCount(const VELMArrayHeader* header) {
    return header ? header->count : 0;
}

// The pointer holds only until the array next grows, because growing may move the block.
void* velmArrayElements(VELMArrayHeader* header) {
    return header ? Storage(header) : nullptr;
}

const void* velmArrayElements(const VELMArrayHeader* header) {
    return velmArrayElements(const_cast<VELMArrayHeader*>(header));
}

// Doubles the capacity so that repeated adds cost amortised constant time, but gives needed where
// that is larger: capacity 4 with 5 needed gives 8, with 20 needed gives 20. Returns -1 when no
// legal capacity is enough.
int velmArrayGrownCapacity(int capacity, int needed, int elementSize) {
    if (elementSize < 1 || needed < 0) {
        return -1;
    }
    int limit = MaxCapacity(elementSize);
    if (needed > limit) {
        return -1;
    }
    // Compared with half the limit first, so that the doubling cannot overflow int.
    int doubled = capacity > limit / 2 ? limit : capacity * 2;
    int grown = doubled > needed ? doubled : needed;
    return grown < 1 ? 1 : grown;
}

// Only ever grows: a smaller capacity succeeds and changes nothing. On failure realloc leaves the
// old block in place, so header stays usable.
bool velmArrayReallocSize(VELMArrayHeader*& header, int capacity) {
    if (!header || capacity < 0 || capacity > MaxCapacity(header->elementSize)) {
        return false;
    }
    if (capacity <= header->capacity) {
        return true;
    }
    const std::size_t bytes = BlockBytes(capacity, header->elementSize);
    void* block = std::realloc(header, bytes);
    if (!block) {
        return false;
    }
    AdviseHugePages(block, bytes);
    header = static_cast<VELMArrayHeader*>(block);
    header->capacity = capacity;
    return true;
}

// Copies the element byte by byte, running no constructor. The count rises last, so a failed add
// leaves the elements as they were.
bool velmArrayAdd(VELMArrayHeader*& header, const void* element) {
    if (!header || !element) {
        return false;
    }
    if (header->count == header->capacity) {
        int grown =
            velmArrayGrownCapacity(header->capacity, header->count + 1, header->elementSize);
        if (grown < 0) {
            return false;
        }
        // element may point into the block that realloc moves.
        std::uintptr_t start = reinterpret_cast<std::uintptr_t>(Storage(header));
        // Compared as integers, because ordering pointers into unrelated blocks is not defined.
        // The offset means something only when inside is true, and it must be taken before the old
        // address goes stale.
        std::uintptr_t at = reinterpret_cast<std::uintptr_t>(element);
        std::size_t used = static_cast<std::size_t>(header->count) * header->elementSize;
        bool inside = at >= start && at < start + used;
        std::size_t offset = at - start;
        if (!velmArrayReallocSize(header, grown)) {
            return false;
        }
        if (inside) {
            element = Storage(header) + offset;
        }
    }
    std::memcpy(Storage(header) + static_cast<std::size_t>(header->count) * header->elementSize,
                element, static_cast<std::size_t>(header->elementSize));
    ++header->count;
    return true;
}

// Keeps the block and its capacity for reuse, and runs no free callback on the dropped elements.
void velmArrayClear(VELMArrayHeader* header) {
    if (header) {
        header->count = 0;
    }
}

// The copy's capacity is trimmed to the count, with at least one slot. Elements are copied as
// bytes, so pointers inside them are shared by both arrays.
VELMArrayHeader* velmArrayCopy(const VELMArrayHeader* header) {
    if (!header) {
        return nullptr;
    }
    VELMArrayHeader* copy =
        velmArrayAllocate(header->count > 0 ? header->count : 1, header->elementSize);
    if (!copy) {
        return nullptr;
    }
    std::memcpy(Storage(copy), velmArrayElements(header),
                static_cast<std::size_t>(header->count) * header->elementSize);
    copy->count = header->count;
    return copy;
}

void velmArrayFree(VELMArrayHeader*& header, VELMArrayFreeCallback* callback) {
    if (!header) {
        return;
    }
    // The callback must run before the block is freed, while the elements can still be read.
    if (callback) {
        callback->FreeElements(header);
    }
    std::free(header);
    header = nullptr;
}

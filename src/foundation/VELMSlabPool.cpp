// SPDX-License-Identifier: Apache-2.0
#include "foundation/VELMSlabPool.h"

#include <cstdint>
#include <cstdlib>
#include <thread>
#include <type_traits>

#if defined(__GLIBC__)
#include <features.h>
#if __GLIBC_PREREQ(2, 32)
#include <sys/single_threaded.h>
#define VELM_KNOWS_SINGLE_THREADED 1
#endif
#endif

// Address sanitizer finds use after free and overflows only between allocations of their own.
#if defined(__SANITIZE_ADDRESS__)
#define VELM_SLABS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELM_SLABS_OFF 1
#endif
#endif
#if defined(VELM_SLABS_OFF)
constexpr bool kSlabsBuiltIn = false;
#else
constexpr bool kSlabsBuiltIn = true;
#endif

namespace velm_slabs {

static_assert(std::is_trivially_destructible<SlabPool>::value,
              "a pool must outlive every static destructor that deletes into it");

struct SlabPool::Slab {
    Shard* shard;
    Slab* previous;
    Slab* next;
    void* freeSlots; // freed objects, linked through their first word
    int live;        // slots handed out
    int carved;      // slots handed out at least once; those above are untouched
};

namespace {
constexpr std::size_t kAlignment = 16;
// The eight bytes before an object: its slab, or null.
constexpr std::size_t kHeader = sizeof(void*);
// A slab's first slot begins where its object is aligned.
constexpr std::size_t kFirstSlot =
    (sizeof(SlabPool::Slab) + kHeader + kAlignment - 1) / kAlignment * kAlignment - kHeader;

constexpr std::size_t RoundUp(std::size_t size) {
    return (size + kAlignment - 1) / kAlignment * kAlignment;
}

SlabPool::Slab*& SlabOf(void* object) {
    return *reinterpret_cast<SlabPool::Slab**>(static_cast<char*>(object) - kHeader);
}

bool OneThread() {
#if defined(VELM_KNOWS_SINGLE_THREADED)
    return __libc_single_threaded != 0;
#else
    return false;
#endif
}

// Takes the shard's lock for a scope, unless the process has one thread: then nothing else can
// reach the shard, and a thread started later finds the shard as this one left it.
class ShardLock {
public:
    explicit ShardLock(SlabPool::Shard& shard) : m_lock(OneThread() ? nullptr : &shard.locked) {
        if (m_lock) {
            while (m_lock->exchange(true, std::memory_order_acquire)) {
                std::this_thread::yield();
            }
        }
    }
    ~ShardLock() {
        if (m_lock) {
            m_lock->store(false, std::memory_order_release);
        }
    }
    ShardLock(const ShardLock&) = delete;
    ShardLock& operator=(const ShardLock&) = delete;

private:
    std::atomic<bool>* m_lock;
};

void Link(SlabPool::Shard& shard, SlabPool::Slab* slab) {
    slab->previous = nullptr;
    slab->next = shard.withRoom;
    if (shard.withRoom) {
        shard.withRoom->previous = slab;
    }
    shard.withRoom = slab;
}

void Unlink(SlabPool::Shard& shard, SlabPool::Slab* slab) {
    (slab->previous ? slab->previous->next : shard.withRoom) = slab->next;
    if (slab->next) {
        slab->next->previous = slab->previous;
    }
}

// An object of its own: the header's room before it, the header null.
void* AllocateAlone(std::size_t size) {
    if (size > SIZE_MAX - kAlignment) {
        return nullptr;
    }
    void* block = ::operator new(size + kAlignment, std::nothrow);
    if (!block) {
        return nullptr;
    }
    void* object = static_cast<char*>(block) + kAlignment;
    SlabOf(object) = nullptr;
    return object;
}

std::atomic<unsigned> g_threadsSeen{0};

// The shard a thread allocates from, assigned in turn at its first allocation.
int ShardOfThisThread(int shards) {
    thread_local const int t_shard = static_cast<int>(
        g_threadsSeen.fetch_add(1, std::memory_order_relaxed) % static_cast<unsigned>(shards));
    return t_shard;
}
} // namespace

SlabPool::SlabPool(std::size_t objectSize) noexcept
    : m_objectSize(objectSize), m_slabsOn(kSlabsBuiltIn && !std::getenv("VELM_FORCE_NEW")) {
    const std::size_t slotSize = RoundUp(objectSize + kHeader);
    const std::size_t slots = (kSlabBytes - kFirstSlot) / slotSize;
    for (Shard& shard : m_shards) {
        shard.slotSize = static_cast<int>(slotSize);
        shard.slotsPerSlab = static_cast<int>(slots);
    }
}

void* SlabPool::Allocate(std::size_t size) noexcept {
    if (size != m_objectSize || !m_slabsOn) {
        return AllocateAlone(size);
    }
    Shard& shard = m_shards[OneThread() ? 0 : ShardOfThisThread(kShards)];
    ShardLock lock(shard);
    Slab* slab = shard.withRoom;
    if (!slab) {
        slab = static_cast<Slab*>(::operator new(kSlabBytes, std::nothrow));
        if (!slab) {
            return nullptr;
        }
        *slab = Slab{&shard, nullptr, nullptr, nullptr, 0, 0};
        Link(shard, slab);
    }
    void* object = slab->freeSlots;
    if (object) {
        slab->freeSlots = *static_cast<void**>(object);
    } else {
        object = reinterpret_cast<char*>(slab) + kFirstSlot +
                 static_cast<std::size_t>(slab->carved) * static_cast<std::size_t>(shard.slotSize) +
                 kHeader;
        SlabOf(object) = slab;
        ++slab->carved;
    }
    if (++slab->live == shard.slotsPerSlab) {
        Unlink(shard, slab);
    }
    return object;
}

void SlabPool::Free(void* object) noexcept {
    if (!object) {
        return;
    }
    Slab* slab = SlabOf(object);
    if (!slab) {
        ::operator delete(static_cast<char*>(object) - kAlignment);
        return;
    }
    Slab* empty = nullptr;
    {
        Shard& shard = *slab->shard;
        ShardLock lock(shard);
        if (slab->live == shard.slotsPerSlab) {
            Link(shard, slab);
        }
        *static_cast<void**>(object) = slab->freeSlots;
        slab->freeSlots = object;
        if (--slab->live == 0) {
            Unlink(shard, slab);
            empty = slab;
        }
    }
    ::operator delete(empty);
}

} // namespace velm_slabs

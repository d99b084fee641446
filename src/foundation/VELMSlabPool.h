// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstddef>
#include <new>

// Nodes and mesh bodies come by the million in a scene, and glibc's malloc and free were half
// the time of building and releasing one: past its small per-thread caches every free merges
// the block with its free neighbours, reading and relinking blocks all over the heap. A slab
// pool hands out equal slots from 64 KB slabs taken from the heap, and frees a slot by linking
// it into its slab's list; a slab goes back to the heap as soon as its last slot is freed, so a
// released scene keeps no memory.
//
// Every object has the eight bytes before it to itself: its slab, or null for an object that
// was allocated on its own (another size, or slabs turned off). So one Free serves both, and
// an object may be freed on any thread. Objects are 16-aligned, as from operator new.
//
// Threads: each pool has a few shards, each with its own lock and slabs; a thread allocates
// from one shard (threads are spread over them) and frees into the shard of the slab. While
// the process has one thread (glibc tells), the locks are not taken.
namespace velm_slabs {

constexpr std::size_t kSlabBytes = std::size_t{64} << 10;
// The largest class that slabs serve: dozens of its objects share a slab.
constexpr std::size_t kLargestObject = kSlabBytes / 64;

class SlabPool {
public:
    explicit SlabPool(std::size_t objectSize) noexcept;
    SlabPool(const SlabPool&) = delete;
    SlabPool& operator=(const SlabPool&) = delete;

    // Room for an object of size bytes: a slot when size is the pool's object size, an
    // allocation of its own otherwise. Null when the memory is exhausted.
    void* Allocate(std::size_t size) noexcept;
    // Frees what any pool's Allocate returned; null is ignored.
    static void Free(void* object) noexcept;

    struct Slab;
    // One of the pool's shards, which threads are spread over: its lock, held for a few dozen
    // instructions and spun on (yielding) while another thread holds it, and its slabs that have a
    // free slot. Trivially destructible, as the whole pool is, so that a pool outlives the static
    // destructors that may still delete objects into it.
    struct alignas(64) Shard {
        std::atomic<bool> locked{false};
        Slab* withRoom = nullptr; // doubly linked
        int slotSize = 0;
        int slotsPerSlab = 0;
    };

private:
    static constexpr int kShards = 8;
    Shard m_shards[kShards];
    std::size_t m_objectSize;
    bool m_slabsOn;
};

} // namespace velm_slabs

// The operators VELM_SLAB_ALLOCATED declares, for Class, over one pool of its own.
#define VELM_DEFINE_SLAB_ALLOCATION(Class)                                                         \
    static_assert(sizeof(Class) <= velm_slabs::kLargestObject, "too large to share slabs");        \
    namespace {                                                                                    \
    velm_slabs::SlabPool& Class##Slabs() noexcept {                                                \
        static velm_slabs::SlabPool pool(sizeof(Class));                                           \
        return pool;                                                                               \
    }                                                                                              \
    }                                                                                              \
    void* Class::operator new(std::size_t size) {                                                  \
        void* object = Class##Slabs().Allocate(size);                                              \
        if (!object) {                                                                             \
            throw std::bad_alloc();                                                                \
        }                                                                                          \
        return object;                                                                             \
    }                                                                                              \
    void* Class::operator new(std::size_t size, const std::nothrow_t&) noexcept {                  \
        return Class##Slabs().Allocate(size);                                                      \
    }                                                                                              \
    void* Class::operator new(std::size_t size, std::align_val_t alignment) {                      \
        return ::operator new(size, alignment);                                                    \
    }                                                                                              \
    void* Class::operator new(std::size_t size, std::align_val_t alignment,                        \
                              const std::nothrow_t& nothrow) noexcept {                            \
        return ::operator new(size, alignment, nothrow);                                           \
    }                                                                                              \
    void Class::operator delete(void* object) noexcept {                                           \
        velm_slabs::SlabPool::Free(object);                                                        \
    }                                                                                              \
    void Class::operator delete(void* object, const std::nothrow_t&) noexcept {                    \
        velm_slabs::SlabPool::Free(object);                                                        \
    }                                                                                              \
    void Class::operator delete(void* object, std::align_val_t alignment) noexcept {               \
        ::operator delete(object, alignment);                                                      \
    }                                                                                              \
    void Class::operator delete(void* object, std::align_val_t alignment,                          \
                                const std::nothrow_t& nothrow) noexcept {                          \
        ::operator delete(object, alignment, nothrow);                                             \
    }

// SPDX-License-Identifier: Apache-2.0
#include "FailingAllocator.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

// The replacements live in the executable, whose dynamic symbols come first in the lookup
// order: the shared libraries' calls to malloc and realloc (VELMDynamicArray's storage in
// libVELMBase) and to operator new (std::u16string, new (std::nothrow)) all land here.
// Without address sanitizer the real allocator is glibc's own entry points; with it, malloc
// belongs to the sanitizer, whose interceptors this file calls so that every block is still
// tracked (and checked for leaks) by it.
#define VELM_EXPORTED __attribute__((visibility("default")))

extern "C" {
#if defined(__SANITIZE_ADDRESS__)
void* __interceptor_malloc(std::size_t size);
void* __interceptor_calloc(std::size_t count, std::size_t size);
void* __interceptor_realloc(void* block, std::size_t size);
#define VELM_REAL_MALLOC __interceptor_malloc
#define VELM_REAL_CALLOC __interceptor_calloc
#define VELM_REAL_REALLOC __interceptor_realloc
#else
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
#define VELM_REAL_MALLOC __libc_malloc
#define VELM_REAL_CALLOC __libc_calloc
#define VELM_REAL_REALLOC __libc_realloc
#endif
}

namespace {
// Plain globals: the driver is single-threaded, and these must work before any constructor.
bool g_open = false;
long g_count = 0;
long g_failAt = 0;
bool g_failed = false;

// Counts one allocation; true when it is the one to fail.
bool ShouldFail() {
    if (!g_open) {
        return false;
    }
    ++g_count;
    if (g_count == g_failAt) {
        g_failed = true;
        return true;
    }
    return false;
}

void* Allocate(std::size_t size) noexcept {
    return ShouldFail() ? nullptr : VELM_REAL_MALLOC(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) noexcept {
    if (ShouldFail()) {
        return nullptr;
    }
    std::size_t align = static_cast<std::size_t>(alignment);
    std::size_t rounded = (size + align - 1) / align * align;
    return std::aligned_alloc(align, rounded ? rounded : align);
}

void* AllocateOrThrow(std::size_t size) {
    void* block = Allocate(size);
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    void* block = AllocateAligned(size, alignment);
    if (!block) {
        throw std::bad_alloc();
    }
    return block;
}
} // namespace

namespace failing_allocator {
void Begin(long failAt) {
    g_count = 0;
    g_failAt = failAt;
    g_failed = false;
    g_open = true;
}

long End() {
    g_open = false;
    return g_count;
}

bool Failed() {
    return g_failed;
}

long Count() {
    return g_count;
}

Pause::Pause() : m_wasOpen(g_open) {
    g_open = false;
}

Pause::~Pause() {
    g_open = m_wasOpen;
}
} // namespace failing_allocator

extern "C" {
VELM_EXPORTED void* malloc(std::size_t size) noexcept {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return VELM_REAL_MALLOC(size);
}

VELM_EXPORTED void* calloc(std::size_t count, std::size_t size) noexcept {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return VELM_REAL_CALLOC(count, size);
}

VELM_EXPORTED void* realloc(void* block, std::size_t size) noexcept {
    if (ShouldFail()) {
        errno = ENOMEM;
        return nullptr;
    }
    return VELM_REAL_REALLOC(block, size);
}
}

VELM_EXPORTED void* operator new(std::size_t size) {
    return AllocateOrThrow(size);
}
VELM_EXPORTED void* operator new[](std::size_t size) {
    return AllocateOrThrow(size);
}
VELM_EXPORTED void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
VELM_EXPORTED void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}
VELM_EXPORTED void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateAlignedOrThrow(size, alignment);
}
VELM_EXPORTED void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateAlignedOrThrow(size, alignment);
}
VELM_EXPORTED void* operator new(std::size_t size, std::align_val_t alignment,
                                 const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}
VELM_EXPORTED void* operator new[](std::size_t size, std::align_val_t alignment,
                                   const std::nothrow_t&) noexcept {
    return AllocateAligned(size, alignment);
}

// Every block above comes from the C allocator, so every delete frees it there.
VELM_EXPORTED void operator delete(void* block) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete[](void* block) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete(void* block, std::align_val_t) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete[](void* block, std::align_val_t) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(block);
}
VELM_EXPORTED void operator delete[](void* block, std::align_val_t,
                                     const std::nothrow_t&) noexcept {
    std::free(block);
}

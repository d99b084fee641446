// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>

#include "FailingAllocator.h"
#include "VELMArray.h"
#include "VELMString.h"

namespace {
// Where allocations escape to, so that the compiler cannot drop a new and delete pair.
void* volatile g_escaped = nullptr;

// Runs allocate with the first allocation of the window armed; true when it met the failure.
bool FirstAllocationFails(const std::function<bool()>& allocate) {
    failing_allocator::Begin(1);
    bool refused = allocate();
    failing_allocator::End();
    return refused && failing_allocator::Failed();
}

// The driver is only as good as its reach: each entry point, called from this program and
// from inside the shared libraries, must see the armed failure.
TEST(FailingAllocator, EveryEntryPointFailsWhenArmed) {
    EXPECT_TRUE(FirstAllocationFails([] {
        try {
            int* value = new int(1);
            g_escaped = value;
            delete value;
            return false;
        } catch (const std::bad_alloc&) {
            return true;
        }
    }));
    EXPECT_TRUE(FirstAllocationFails([] {
        int* values = new (std::nothrow) int[4];
        g_escaped = values;
        delete[] values;
        return values == nullptr;
    }));
    EXPECT_TRUE(FirstAllocationFails([] {
        struct alignas(64) Wide {
            char bytes[64];
        };
        Wide* wide = new (std::nothrow) Wide;
        g_escaped = wide;
        delete wide;
        return wide == nullptr;
    }));
    EXPECT_TRUE(FirstAllocationFails([] {
        void* block = std::malloc(8);
        g_escaped = block;
        std::free(block);
        return block == nullptr;
    }));
    // Inside libVELMBase: its malloc and realloc.
    EXPECT_TRUE(FirstAllocationFails([] { return velmArrayAllocate(4, 4) == nullptr; }));
    VELMArrayHeader* header = velmArrayAllocate(1, 4);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(FirstAllocationFails([&] { return !velmArrayReallocSize(header, 1000); }));
    EXPECT_EQ(header->capacity, 1);
    velmArrayFree(header, nullptr);
    // A UTF-16 string built in libVELMBase from a long UTF-8 text.
    EXPECT_TRUE(FirstAllocationFails([] {
        try {
            VELMString text("a text longer than any small-string buffer");
            return false;
        } catch (const std::bad_alloc&) {
            return true;
        }
    }));
}

TEST(FailingAllocator, CountsOnlyInsideTheWindowAndFailsOnlyTheArmedCall) {
    failing_allocator::Begin(2);
    void* first = std::malloc(8);
    void* second = std::malloc(8);
    void* third = std::malloc(8);
    {
        failing_allocator::Pause pause;
        std::free(std::malloc(8));
    }
    long counted = failing_allocator::End();
    std::free(std::malloc(8));
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(failing_allocator::Count(), 3);
    std::free(first);
    std::free(third);
}
} // namespace

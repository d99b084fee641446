// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VELMDynamicArray.h"
#include "VELMString.h"

namespace {
// Tests the growable array template and the plain velmArray functions, mainly where elements
// change their place in memory. An array starts with room for one element inside the object itself
// and moves to a heap block when it needs more, so the tests add, append, swap and move across
// that border. Element types are picked for what they reveal: numbered strings show a wrong or
// damaged slot, shared pointers and Live show lost or repeated destruction, and floats show bulk
// copies. Tests of refused or failed calls then check that the count and elements are unchanged.
VELMString Numbered(int i) {
    return VELMString(("string number " + std::to_string(i)).c_str());
}

TEST(VELMDynamicArray, StringsSurviveManyGrowths) {
    VELMDynamicArray<VELMString> strings;
    EXPECT_EQ(strings.Count(), 0);
    EXPECT_EQ(strings.Capacity(), 1);
    for (int i = 0; i < 5000; ++i) {
        ASSERT_EQ(strings.Add(Numbered(i)), VELM_RESULT_SUCCESS);
    }
    ASSERT_EQ(strings.Count(), 5000);
    // With doubling, for instance, 5000 elements end at a capacity of 8192, which is within the
    // bound of 10000.
    EXPECT_LE(strings.Capacity(), 2 * 5000) << "growth is geometric, not unbounded";
    for (int i = 0; i < 5000; ++i) {
        ASSERT_TRUE(strings.Get(i)->equals(Numbered(i))) << i;
    }
    // Copied before the original is cleared, so the check on the last string fails if the two
    // arrays share their elements.
    VELMDynamicArray<VELMString> copy(strings);
    strings.Clear();
    EXPECT_EQ(strings.Count(), 0);
    ASSERT_EQ(copy.Count(), 5000);
    EXPECT_TRUE(copy[4999].equals(Numbered(4999)));
}

TEST(VELMDynamicArray, AccessOutsideTheElementsGivesNull) {
    VELMDynamicArray<int> numbers;
    EXPECT_EQ(numbers.Get(0), nullptr);
    numbers.Add(7);
    numbers.Add(8);
    // The const reference selects the const overload of Get, which must apply the same bounds.
    const VELMDynamicArray<int>& view = numbers;
    // With two elements, 2 is the first index past the end. The extreme values catch a bounds
    // check that overflows.
    for (int index : {-1, 2, INT_MAX, INT_MIN}) {
        EXPECT_EQ(numbers.Get(index), nullptr) << index;
        EXPECT_EQ(view.Get(index), nullptr) << index;
    }
    ASSERT_NE(view.Get(1), nullptr);
    EXPECT_EQ(*view.Get(1), 8);
}

TEST(VELMDynamicArray, AddingOwnElementWhileGrowing) {
    // The argument lives in the block that growth replaces.
    VELMDynamicArray<VELMString> strings;
    strings.Add(Numbered(1));
    int growths = 0;
    for (int i = 0; i < 40; ++i) {
        // Counts the adds that meet a full array and so must grow it. With doubling from 1, that
        // happens at 1, 2, 4, 8, 16 and 32 elements, six times in this loop.
        growths += strings.Count() == strings.Capacity();
        // The argument is a reference into the array's own block, so Add must copy or move the
        // value before the old block is released.
        strings.Add(strings[strings.Count() - 1]);
    }
    EXPECT_GE(growths, 5);
    for (int i = 0; i < strings.Count(); ++i) {
        EXPECT_TRUE(strings[i].equals(Numbered(1)));
    }
    // Repeats the check with a plain number type, where a value read from a released block would
    // show up as a wrong number and not as a broken string.
    VELMDynamicArray<double> values;
    values.Add(2.5);
    for (int i = 0; i < 10; ++i) {
        values.Add(values[values.Count() - 1]);
    }
    EXPECT_EQ(values[10], 2.5);
}

TEST(VELMDynamicArray, AppendIsOneBulkCopyAndRefusesBadCounts) {
    std::vector<float> source(1000);
    for (int i = 0; i < 1000; ++i) {
        source[i] = i * 0.5f;
    }
    VELMDynamicArray<float> floats;
    // One element in front makes the append start at index 1, so source[999], which is 499.5, must
    // land at index 1000.
    floats.Add(-1.0f);
    ASSERT_EQ(floats.Append(source.data(), 1000), VELM_RESULT_SUCCESS);
    EXPECT_EQ(floats.Count(), 1001);
    EXPECT_EQ(floats.Capacity(), 1001) << "one reserve for the whole append";
    EXPECT_EQ(floats[1000], 999 * 0.5f);
    EXPECT_EQ(floats.Append(nullptr, 3), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(floats.Append(source.data(), -1), VELM_RESULT_INVALID_ARGUMENT);
    volatile int huge = INT_MAX; // not a constant, so the compiler does not trace it into memcpy
    // 1001 elements plus INT_MAX do not fit in an int. The sum has to be refused before the source
    // is read.
    EXPECT_EQ(floats.Append(source.data(), huge), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(floats.Reserve(-1), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(floats.Count(), 1001);
}

TEST(VELMDynamicArray, AppendUninitializedHandsOutTheNewElementsOnce) {
    VELMDynamicArray<float> floats;
    floats.Add(-1.0f);
    float* first = nullptr;
    ASSERT_EQ(floats.AppendUninitialized(1000, first), VELM_RESULT_SUCCESS);
    // The pointer refers to the first new element, behind the one already held. The count includes
    // the new elements at once, so the caller has to fill them before they are read.
    ASSERT_EQ(first, floats.Data() + 1);
    EXPECT_EQ(floats.Count(), 1001);
    EXPECT_EQ(floats.Capacity(), 1001) << "one reserve for the whole run";
    for (int i = 0; i < 1000; ++i) {
        first[i] = i * 0.5f;
    }
    // a second run follows the first; the elements before it stay
    ASSERT_EQ(floats.AppendUninitialized(2, first), VELM_RESULT_SUCCESS);
    ASSERT_EQ(first, floats.Data() + 1001);
    first[0] = first[1] = 7.0f;
    EXPECT_EQ(floats[0], -1.0f);
    EXPECT_EQ(floats[1000], 999 * 0.5f);
    EXPECT_EQ(floats[1002], 7.0f);

    // refused counts and one that would push the count past int: first is null and nothing
    // changes
    const struct {
        int count;
        VELMResult expected;
    } cases[] = {{-1, VELM_RESULT_INVALID_ARGUMENT},
                 {INT_MAX, VELM_RESULT_INVALID_ARGUMENT},
                 {INT_MAX - 1002, VELM_RESULT_INVALID_ARGUMENT},
                 {0, VELM_RESULT_SUCCESS}};
    // The array holds 1003 elements here, so INT_MAX - 1002 more would give INT_MAX + 1, the
    // smallest total that no longer fits.
    for (const auto& c : cases) {
        // Preset to a valid pointer, so the null check proves that the call resets it. A count of
        // 0 succeeds and still gives null.
        first = floats.Data();
        EXPECT_EQ(floats.AppendUninitialized(c.count, first), c.expected) << c.count;
        EXPECT_EQ(first, nullptr) << c.count;
        EXPECT_EQ(floats.Count(), 1003) << c.count;
    }
    EXPECT_EQ(floats[1002], 7.0f);

    // INT_MAX blocks of 64 bytes: beyond what any allocator gives
    struct Block {
        double values[8];
    };
    VELMDynamicArray<Block> blocks;
    Block* run = blocks.Data();
    // The count itself fits in an int, so this is an allocation failure and not an invalid
    // argument. The block would need about 128 GiB.
    EXPECT_EQ(blocks.AppendUninitialized(INT_MAX, run), VELM_RESULT_FAILURE);
    EXPECT_EQ(run, nullptr);
    EXPECT_EQ(blocks.Count(), 0);
}

#if defined(__linux__)
// The VmFlags of the mapping that holds address, from /proc/self/smaps; empty when not found.
std::string MappingFlags(const void* address) {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        // Only the header line of a mapping has the form start-end in hexadecimal. An attribute
        // line can begin with a hex digit too: "AnonHugePages:" gives 0xA and then 'n', which is
        // no dash, so the line is not taken for a range.
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            // The end address is exclusive. The flag stays in force for the attribute lines that
            // follow, until the next header line.
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return std::string();
}

TEST(VELMDynamicArray, LargeBlocksAskForHugePagesSmallOnesDoNot) {
    std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    // The kernel puts brackets around the active mode, so "[never]" means that huge pages are
    // turned off.
    if (!std::getline(enabled, modes) || modes.find("[never]") != std::string::npos) {
        GTEST_SKIP() << "no transparent huge pages here";
    }
    VELMDynamicArray<float> small;
    float* first = nullptr;
    // 65536 floats are 256 KiB, a small block. The large one below has 8388608 floats, or 32 MiB.
    ASSERT_EQ(small.AppendUninitialized(1 << 16, first), VELM_RESULT_SUCCESS);
    EXPECT_EQ(MappingFlags(first).find(" hg"), std::string::npos) << MappingFlags(first);
    // grown by realloc from one element, as a transformed copy of coordinates is
    VELMDynamicArray<float> large;
    ASSERT_EQ(large.AppendUninitialized(8 << 20, first), VELM_RESULT_SUCCESS);
    // Looks up an address in the middle of the block, 16 MiB in. The advice covers whole pages, so
    // the ends of the block may lie in a mapping without the flag.
    EXPECT_NE(MappingFlags(first + (4 << 20)).find(" hg"), std::string::npos)
        << MappingFlags(first + (4 << 20));
    // allocated at once
    VELMDynamicArray<float> copy(large);
    EXPECT_NE(MappingFlags(copy.Data() + (4 << 20)).find(" hg"), std::string::npos);
}
#endif

TEST(VELMDynamicArray, ImpossibleReserveFailsAndKeepsElements) {
    VELMDynamicArray<VELMString> strings;
    strings.Add(Numbered(3));
    // INT_MAX strings of 32 bytes: beyond what any allocator gives.
    EXPECT_EQ(strings.Reserve(INT_MAX), VELM_RESULT_FAILURE);
    // The array must hold on to its old block until the new one is obtained, or a failed request
    // would lose the string.
    ASSERT_EQ(strings.Count(), 1);
    EXPECT_TRUE(strings[0].equals(Numbered(3)));
}

// A stack: RemoveLast destroys the top element and keeps the room, so the next Add reuses it;
// ReserveMore counts from the elements held and refuses a total past INT_MAX.
TEST(VELMDynamicArray, RemoveLastAndReserveMoreMakeAStack) {
    // The use count tells how many copies are alive: this pointer and the three on the stack make
    // 4, and each element destroyed takes one off.
    auto held = std::make_shared<int>(7);
    VELMDynamicArray<std::shared_ptr<int>> stack;
    stack.RemoveLast(); // empty: nothing happens
    EXPECT_EQ(stack.Count(), 0);
    ASSERT_EQ(stack.ReserveMore(3), VELM_RESULT_SUCCESS);
    // Remembered so that the later checks can tell that neither the pop and push nor the refused
    // requests changed the room.
    const int capacity = stack.Capacity();
    EXPECT_GE(capacity, 3);
    for (int i = 0; i < 3; ++i) {
        stack.Add(held);
    }
    EXPECT_EQ(held.use_count(), 4);
    stack.RemoveLast();
    EXPECT_EQ(stack.Count(), 2);
    EXPECT_EQ(held.use_count(), 3) << "the removed element was destroyed";
    stack.Add(std::make_shared<int>(8));
    EXPECT_EQ(stack.Capacity(), capacity) << "the room a pop left is used again";
    EXPECT_EQ(*stack[2], 8);

    EXPECT_EQ(stack.ReserveMore(-1), VELM_RESULT_INVALID_ARGUMENT);
    // Three elements held plus INT_MAX - 2 is INT_MAX + 1, one too many for an int.
    EXPECT_EQ(stack.ReserveMore(INT_MAX - 2), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(stack.Capacity(), capacity);
    ASSERT_EQ(stack.ReserveMore(10), VELM_RESULT_SUCCESS);
    // The request counts from the 3 elements held and not from the capacity, so room for at least
    // 13 is needed.
    EXPECT_GE(stack.Capacity(), 13);
    EXPECT_EQ(*stack[0], 7);
}

TEST(VELMDynamicArray, AssignmentAndMoveKeepElementsApart) {
    VELMDynamicArray<VELMString> a;
    a.Add(Numbered(1));
    VELMDynamicArray<VELMString> b;
    b.Add(Numbered(2));
    b.Add(Numbered(3));
    a = b;
    // Changing the source after the assignment must leave the target's first string alone, which
    // shows that the elements were copied.
    b[0] = Numbered(9);
    ASSERT_EQ(a.Count(), 2);
    EXPECT_TRUE(a[0].equals(Numbered(2)));
    // Through a reference, so that the compiler sees no self-assignment to warn about.
    const VELMDynamicArray<VELMString>& same = a;
    a = same;
    EXPECT_EQ(a.Count(), 2);
    VELMDynamicArray<VELMString> moved(std::move(a));
    EXPECT_EQ(moved.Count(), 2);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Get(0), nullptr);
    EXPECT_EQ(a.Add(Numbered(5)), VELM_RESULT_SUCCESS) << "a moved-from array is usable";
}

// An element type that counts its live instances, so that an element lost or destroyed twice
// when it moves between the array's inner block and a heap block shows up.
struct Live {
    // Shared by all instances, so a test has to destroy its arrays before it can expect 0.
    static int alive;
    explicit Live(int v) : value(v) { ++alive; }
    Live(const Live& other) : value(other.value) { ++alive; }
    // A moved-from instance still exists until its destructor runs, so the new one is counted
    // without taking the old one off. The -1 makes a moved-from value visible if it stays in an
    // array.
    Live(Live&& other) noexcept : value(other.value) {
        other.value = -1;
        ++alive;
    }
    Live& operator=(const Live&) = default;
    ~Live() { --alive; }
    int value;
};
int Live::alive = 0;

std::vector<int> Values(const VELMDynamicArray<Live>& array) {
    std::vector<int> values;
    for (int i = 0; i < array.Count(); ++i) {
        values.push_back(array[i].value);
    }
    return values;
}

// Returns void because ASSERT_EQ returns from the function on failure. Each temporary Live is
// destroyed at the end of its statement, so just the stored instances remain counted.
void Fill(VELMDynamicArray<Live>& array, int count, int first) {
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(array.Add(Live(first + i)), VELM_RESULT_SUCCESS);
    }
}

// Counts 0 and 1 stay in the block inside the array object, 3 is on the heap.
TEST(VELMDynamicArray, SwapAndMoveCarryEveryElementOnceBetweenInnerAndHeapBlocks) {
    // The two loops give nine pairs, covering inner with inner, inner with heap and heap with
    // heap, plus empty arrays on either side.
    for (int left : {0, 1, 3}) {
        for (int right : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << left << " and " << right << " elements");
            {
                VELMDynamicArray<Live> a;
                VELMDynamicArray<Live> b;
                // The left elements count up from 10 and the right ones from 20, so an element in
                // the wrong array is recognized by its value.
                Fill(a, left, 10);
                Fill(b, right, 20);
                const std::vector<int> inA = Values(a);
                const std::vector<int> inB = Values(b);
                a.Swap(b);
                EXPECT_EQ(Values(a), inB);
                EXPECT_EQ(Values(b), inA);
                a = std::move(b);
                EXPECT_EQ(Values(a), inA);
                VELMDynamicArray<Live> moved(std::move(a));
                EXPECT_EQ(Values(moved), inA);
                EXPECT_EQ(a.Count(), 0);
                // The elements that a held before the move assignment are expected to be still
                // alive, handed over to b and not destroyed. With 3 on the left and 1 on the
                // right, moved has 3, b has 1 and a has none, which makes 4.
                EXPECT_EQ(Live::alive, left + right);
                ASSERT_EQ(a.Add(Live(7)), VELM_RESULT_SUCCESS) << "a moved-from array is usable";
                // Swapping an array with itself must not lose or duplicate an element.
                moved.Swap(moved);
                EXPECT_EQ(Values(moved), inA);
            }
            // Both arrays and the moved one are gone here. A positive count means that an element
            // was not destroyed, a negative one that some were destroyed twice.
            EXPECT_EQ(Live::alive, 0);
        }
    }
}

TEST(VELMDynamicArray, FirstElementNeedsNoAllocationAndGrowingLeavesTheInnerBlock) {
    VELMDynamicArray<float> floats;
    EXPECT_EQ(floats.Capacity(), 1);
    ASSERT_EQ(floats.Add(1.5f), VELM_RESULT_SUCCESS);
    // Points into the array object itself, so it is kept just for the address comparison after the
    // second Add has moved the elements out.
    const float* inner = floats.Data();
    EXPECT_EQ(floats.Add(floats[0]), VELM_RESULT_SUCCESS) << "adds its own element while growing";
    EXPECT_NE(floats.Data(), inner);
    EXPECT_EQ(floats.Count(), 2);
    EXPECT_EQ(floats[1], 1.5f);
    // Each nested array keeps its one number inside its own object. When the outer array grows,
    // that number has to move along, and access must not lead back to the old place.
    VELMDynamicArray<VELMDynamicArray<int>> nested;
    for (int i = 0; i < 100; ++i) {
        VELMDynamicArray<int> one;
        one.Add(i);
        ASSERT_EQ(nested.Add(one), VELM_RESULT_SUCCESS);
    }
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(nested[i].Count(), 1);
        EXPECT_EQ(nested[i][0], i) << "inner arrays survive the outer one's growth";
    }
}

TEST(VELMArrayFunctions, GrowGeometricallyAndCallTheFreeCallback) {
    VELMArrayHeader* header = velmArrayAllocate(1, sizeof(int));
    ASSERT_NE(header, nullptr);
    int reallocations = 0;
    int capacity = header->capacity;
    for (int i = 0; i < 1000; ++i) {
        // Adding may replace the whole block, so the header is read again after each call and no
        // element pointer is kept across calls.
        ASSERT_TRUE(velmArrayAdd(header, &i));
        if (header->capacity != capacity) {
            ++reallocations;
            capacity = header->capacity;
        }
    }
    EXPECT_EQ(velmArrayCount(header), 1000);
    // Doubling from 1 reaches 1024 in exactly 10 steps, enough for 1000 elements, whereas growing
    // by a fixed amount would need more steps as the count rises.
    EXPECT_LE(reallocations, 10);
    EXPECT_EQ(static_cast<int*>(velmArrayElements(header))[999], 999);
    VELMArrayHeader* copy = velmArrayCopy(header);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<int*>(velmArrayElements(copy))[500], 500);
    velmArrayClear(header);
    EXPECT_EQ(velmArrayCount(header), 0);
    // Counts its calls instead of freeing anything, which is enough here because the int elements
    // own nothing.
    struct Callback : VELMArrayFreeCallback {
        int calls = 0;
        void FreeElements(VELMArrayHeader*) override { ++calls; }
    } callback;
    velmArrayFree(header, &callback);
    velmArrayFree(copy, nullptr);
    // Freeing sets the caller's pointer to null, so the old header cannot be reached through it.
    // The copy is freed without a callback, and the call count stays at 1.
    EXPECT_EQ(header, nullptr);
    EXPECT_EQ(callback.calls, 1);
    EXPECT_EQ(velmArrayAllocate(-1, 4), nullptr);
    EXPECT_EQ(velmArrayAllocate(INT_MAX, INT_MAX), nullptr);
    // The capacity 1073741824 doubled would be 2147483648, one past INT_MAX, so the result is held
    // at INT_MAX.
    EXPECT_EQ(velmArrayGrownCapacity(INT_MAX / 2 + 1, INT_MAX / 2 + 2, 1), INT_MAX);
}
} // namespace

// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using Tessellation = VELMVisualizationTessellationArray;
using Format = Tessellation::VELMVisualizationTessellationFormat;

const Format kNone = Tessellation::VIZ_TESSELLATION_FORMAT_UNDEFINED;
const Format kFormat1 = static_cast<Format>(1);
const Format kFormat7 = static_cast<Format>(7);

// An integer list that reports its destruction.
class ProbeList : public VELMDynamicArray<int> {
public:
    // The counter is borrowed and must outlive the list, because the destructor writes to it.
    ProbeList(int* destroyed, std::initializer_list<int> values) : m_destroyed(destroyed) {
        for (int v : values) {
            Add(v);
        }
    }
    // Overrides a virtual base destructor, so deleting the list through a VELMDynamicArray<int>
    // pointer still reaches the counter.
    ~ProbeList() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// One reading of an entry, compared and printed as a unit; the codes are plain integers so that
// expected values can be written as numbers.
struct Entry {
    std::int32_t result;
    int format;
    std::vector<int> values;
};

bool operator==(const Entry& a, const Entry& b) {
    return a.result == b.result && a.format == b.format && a.values == b.values;
}

// Prints the result in hex and then returns to decimal, since the setting would otherwise stay on
// for the format and the values.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
    os << "{0x" << std::hex << e.result << std::dec << ", format " << e.format << ",";
    for (int v : e.values) {
        os << " " << v;
    }
    return os << "}";
}

// Reads entry index through the interface, with outputs that start out as garbage.
Entry Read(const Tessellation& array, int index) {
    Format format = kFormat7;
    int garbage = 0;
    const int* data = &garbage;
    int count = -5;
    VELMResult result = array.GetTessellationData(index, format, data, count);
    Entry entry{result, format, {}};
    if (data) {
        entry.values.assign(data, data + count);
    } else if (count != 0) {
        // Null data with a count other than 0 becomes INT_MIN values, three for a count of 3 and a
        // single one for a negative count, so it cannot pass as an empty entry.
        entry.values.assign(static_cast<std::size_t>(count < 0 ? 1 : count), INT_MIN);
    }
    return entry;
}

int CountOf(const Tessellation& array) {
    int count = -1;
    EXPECT_EQ(array.GetTessellationCount(count), VELM_RESULT_SUCCESS);
    return count;
}

TEST(TessellationArray, NewArrayHasNoEntries) {
    VELMDefaultVisualizationTessellationArray array;
    EXPECT_EQ(CountOf(array), 0);
    // No entries at all is a failure, not a bad index, whatever the index.
    for (int index : {0, 1, -1}) {
        EXPECT_EQ(Read(array, index), (Entry{VELM_RESULT_FAILURE, kNone, {}})) << index;
    }
}

TEST(TessellationArray, IndexOutsideTheEntriesIsInvalid) {
    VELMDefaultVisualizationTessellationArray array;
    const int triangle[] = {0, 1, 2};
    ASSERT_EQ(array.AddTessellationData(kFormat1, triangle, 3), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(array, 0), (Entry{VELM_RESULT_SUCCESS, 1, {0, 1, 2}}));
    // With one entry stored, 0 is the last valid index and 1 the first bad one. The code is now
    // INVALID_ARGUMENT, not the FAILURE of an empty array.
    for (int index : {1, -1, INT_MAX, INT_MIN}) {
        EXPECT_EQ(Read(array, index), (Entry{VELM_RESULT_INVALID_ARGUMENT, kNone, {}})) << index;
    }
}

TEST(TessellationArray, RefusedAddsChangeNothing) {
    const int values[] = {4, 5, 6, 7};
    // The copying form refuses an undefined format, null data and counts below 3. The count of 2
    // is the nearest one refused, while 3 is accepted for the first entry of each round.
    struct CopyCase {
        Format format;
        const int* data;
        int count;
    } copyCases[] = {
        {kNone, values, 4},    {kFormat1, nullptr, 4}, {kFormat1, values, 2},
        {kFormat1, values, 0}, {kFormat1, values, -3}, {kFormat1, nullptr, INT_MIN},
    };
    for (const CopyCase& c : copyCases) {
        VELMDefaultVisualizationTessellationArray array;
        const int first[] = {0, 1, 2};
        array.AddTessellationData(kFormat7, first, 3);
        EXPECT_EQ(array.AddTessellationData(c.format, c.data, c.count),
                  VELM_RESULT_INVALID_ARGUMENT)
            << c.format << " " << c.count;
        EXPECT_EQ(CountOf(array), 1);
        EXPECT_EQ(Read(array, 0), (Entry{VELM_RESULT_SUCCESS, 7, {0, 1, 2}}));
    }

    // A refused list stays the caller's: the array must not delete it.
    struct AdoptCase {
        Format format;
        std::initializer_list<int> values;
        bool null;
    } adoptCases[] = {
        {kNone, {1, 2, 3}, false},
        {kFormat1, {1, 2}, false},
        {kFormat1, {}, false},
        {kFormat1, {1, 2, 3}, true},
    };
    for (const AdoptCase& c : adoptCases) {
        int destroyed = 0;
        // The list lives on the stack and is destroyed after the check, so a counter still at 0
        // shows that the array did not delete it. The inner block ends the array's life before the
        // counter is read.
        ProbeList list(&destroyed, c.values);
        {
            VELMDefaultVisualizationTessellationArray array;
            EXPECT_EQ(array.AddTessellationData(c.format, c.null ? nullptr : &list),
                      VELM_RESULT_INVALID_ARGUMENT);
            EXPECT_EQ(CountOf(array), 0);
        }
        EXPECT_EQ(destroyed, 0);
    }
}

TEST(TessellationArray, EntriesKeepTheirOrderAcrossBothForms) {
    int destroyed = 0;
    // The pointer is kept after the list is handed over, which allows the changes through it
    // further down. It is valid only as long as the array lives.
    VELMDynamicArray<int>* adopted = new ProbeList(&destroyed, {10, 11, 12, 13});
    {
        VELMDefaultVisualizationTessellationArrayHandle array(
            new VELMDefaultVisualizationTessellationArray);
        int quad[] = {0, 1, 2, 3};
        ASSERT_EQ(array->AddTessellationData(kFormat1, quad, 4), VELM_RESULT_SUCCESS);
        ASSERT_EQ(array->AddTessellationData(kFormat7, adopted), VELM_RESULT_SUCCESS);
        quad[0] = 99; // the copying form took its own copy
        // Copying from an entry's own storage.
        Format format;
        const int* stored = nullptr;
        int count = 0;
        array->GetTessellationData(1, format, stored, count);
        // The source lies inside entry 1 of the same array: skipping its first value takes {11,
        // 12, 13}. The negative format must be stored as given.
        ASSERT_EQ(array->AddTessellationData(static_cast<Format>(-2), stored + 1, 3),
                  VELM_RESULT_SUCCESS);

        const VELMVisualizationTessellationArray& read = *array;
        EXPECT_EQ(CountOf(read), 3);
        EXPECT_EQ(Read(read, 0), (Entry{VELM_RESULT_SUCCESS, 1, {0, 1, 2, 3}}));
        EXPECT_EQ(Read(read, 1), (Entry{VELM_RESULT_SUCCESS, 7, {10, 11, 12, 13}}));
        EXPECT_EQ(Read(read, 2), (Entry{VELM_RESULT_SUCCESS, -2, {11, 12, 13}}));

        // The adopted list is the entry itself: what the caller still does to it shows.
        for (int v = 14; v < 64; ++v) {
            adopted->Add(v);
        }
        Entry grown = Read(read, 1);
        ASSERT_EQ(grown.values.size(), 54u);
        EXPECT_EQ(grown.values.back(), 63);
        adopted->Clear();
        // The minimum of three values applies when an entry is added. A list emptied later remains
        // an entry and reads with success, its format and no values.
        EXPECT_EQ(Read(read, 1), (Entry{VELM_RESULT_SUCCESS, 7, {}}));
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 1) << "the array deletes what it adopted";
}

TEST(TessellationArray, AListAdoptedTwiceIsDeletedOnce) {
    int destroyed = 0;
    ProbeList* shared = new ProbeList(&destroyed, {1, 2, 3});
    ProbeList* other = new ProbeList(&destroyed, {4, 5, 6});
    {
        VELMDefaultVisualizationTessellationArray array;
        EXPECT_EQ(array.AddTessellationData(kFormat1, shared), VELM_RESULT_SUCCESS);
        EXPECT_EQ(array.AddTessellationData(kFormat1, other), VELM_RESULT_SUCCESS);
        // The shared list comes back under another format with a different list in between. Three
        // entries refer to two lists, so the destructor must recognise repeats that are not
        // neighbours and end with a counter of 2.
        EXPECT_EQ(array.AddTessellationData(kFormat7, shared), VELM_RESULT_SUCCESS);
        EXPECT_EQ(CountOf(array), 3);
        EXPECT_EQ(Read(array, 2), (Entry{VELM_RESULT_SUCCESS, 7, {1, 2, 3}}));
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(TessellationArray, ManyEntries) {
    VELMDefaultVisualizationTessellationArray array;
    const int n = 1000;
    for (int i = 0; i < n; ++i) {
        const int face[] = {i, i + 1, i + 2};
        // Odd entries are copied and even ones adopted, so both forms alternate in one array. The
        // format and the face differ for each entry, which makes a wrong order visible.
        if (i % 2) {
            ASSERT_EQ(array.AddTessellationData(static_cast<Format>(i + 1), face, 3),
                      VELM_RESULT_SUCCESS);
        } else {
            // No delete follows: once the add succeeds, the array owns the list.
            VELMDynamicArray<int>* list = new VELMDynamicArray<int>;
            list->Append(face, 3);
            ASSERT_EQ(array.AddTessellationData(static_cast<Format>(i + 1), list),
                      VELM_RESULT_SUCCESS);
        }
    }
    EXPECT_EQ(CountOf(array), n);
    // The step of 97 is odd, so the samples 0, 97, 194 and so on up to 970 alternate between
    // adopted and copied entries.
    for (int i = 0; i < n; i += 97) {
        EXPECT_EQ(Read(array, i), (Entry{VELM_RESULT_SUCCESS, i + 1, {i, i + 1, i + 2}}));
    }
}
} // namespace

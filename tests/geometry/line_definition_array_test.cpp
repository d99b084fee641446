// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using LineDefinition = VELMVisualizationLineDefinitionArray;
using Format = LineDefinition::VELMVisualizationLineFormat;

const Format kNone = LineDefinition::VIZ_LINE_FORMAT_UNDEFINED;
const Format kOpen = static_cast<Format>(1);
const Format kClosed = static_cast<Format>(2);

// One complete reading, so that a single EXPECT_EQ covers the result, the format and the indices.
// Both codes are plain integers, which lets expected values be written as 2 or -7.
struct Definition {
    std::int32_t result;
    int format;
    std::vector<int> indices;
};

bool operator==(const Definition& a, const Definition& b) {
    return a.result == b.result && a.format == b.format && a.indices == b.indices;
}

// GoogleTest finds this by argument-dependent lookup and prints both sides of a failed comparison
// with it. Switching back to std::dec matters: std::hex sticks to the stream and would also change
// the format and the indices.
std::ostream& operator<<(std::ostream& os, const Definition& d) {
    os << "{0x" << std::hex << d.result << std::dec << ", format " << d.format << ",";
    for (int v : d.indices) {
        os << " " << v;
    }
    return os << "}";
}

// Reads through the interface, with outputs that start out as garbage.
Definition Read(LineDefinition& array) {
    Format format = static_cast<Format>(9);
    int garbage = 0;
    const int* data = &garbage;
    int count = -5;
    VELMResult result = array.GetLineDefinitionData(format, data, count);
    Definition d{result, format, {}};
    if (data) {
        d.indices.assign(data, data + count);
    } else if (count != 0) {
        // A null pointer with a count other than 0 is turned into one INT_MIN, so it fails against
        // an expected empty list instead of passing as one.
        d.indices.assign(1, INT_MIN);
    }
    return d;
}

TEST(LineDefinitionArray, NewArrayHasNoDefinition) {
    VELMDefaultVisualizationLineDefinitionArray array;
    EXPECT_EQ(Read(array), (Definition{VELM_RESULT_FAILURE, kNone, {}}));
}

TEST(LineDefinitionArray, EachSetReplacesTheWholeDefinition) {
    // The raw pointer is used for the setters, while the reads go through the interface handle, so
    // both views must agree on the same object.
    VELMDefaultVisualizationLineDefinitionArray* array =
        new VELMDefaultVisualizationLineDefinitionArray;
    VELMVisualizationLineDefinitionArrayHandle handle(array);
    const int square[] = {0, 3, 6, 9};
    ASSERT_EQ(array->SetLineDefinitionData(kClosed, square, 4), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(*handle), (Definition{VELM_RESULT_SUCCESS, 2, {0, 3, 6, 9}}));
    // Shorter than the square before it: indices left over from the earlier definition would show
    // as {12, 15, 6, 9}.
    const int segment[] = {12, 15};
    ASSERT_EQ(array->SetLineDefinitionData(kOpen, segment, 2), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(*handle), (Definition{VELM_RESULT_SUCCESS, 1, {12, 15}}));
    // Any code other than 0 is kept as given.
    ASSERT_EQ(array->SetLineDefinitionData(static_cast<Format>(-7), segment, 1),
              VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(*handle), (Definition{VELM_RESULT_SUCCESS, -7, {12}}));
}

TEST(LineDefinitionArray, RefusedSetsKeepTheEarlierDefinition) {
    const int other[] = {30, 33};
    // The rows cover an undefined format, a negative count and a null pointer with a positive
    // count. The undefined format is refused even with null and 0, a pair that is accepted when
    // the format is kOpen.
    struct Case {
        Format format;
        const int* data;
        int count;
    } cases[] = {
        {kNone, other, 2},       {kNone, nullptr, 0}, {kOpen, other, -1},
        {kOpen, other, INT_MIN}, {kOpen, nullptr, 2}, {kOpen, nullptr, INT_MAX},
    };
    for (const Case& c : cases) {
        // A fresh array for each row keeps one refused call from influencing the next.
        VELMDefaultVisualizationLineDefinitionArray array;
        const int square[] = {0, 3, 6, 9};
        array.SetLineDefinitionData(kClosed, square, 4);
        EXPECT_EQ(array.SetLineDefinitionData(c.format, c.data, c.count),
                  VELM_RESULT_INVALID_ARGUMENT)
            << c.format << " " << c.count;
        EXPECT_EQ(Read(array), (Definition{VELM_RESULT_SUCCESS, 2, {0, 3, 6, 9}}));
    }
}

TEST(LineDefinitionArray, EmptyDefinitionIsStoredButNotDelivered) {
    VELMDefaultVisualizationLineDefinitionArray array;
    const int square[] = {0, 3, 6, 9};
    array.SetLineDefinitionData(kClosed, square, 4);
    // The set succeeds and discards the square, yet the read afterwards reports a failure with no
    // format. A caller therefore cannot tell an empty definition from a new array by reading.
    EXPECT_EQ(array.SetLineDefinitionData(kOpen, square, 0), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(array), (Definition{VELM_RESULT_FAILURE, kNone, {}}));
    EXPECT_EQ(array.SetLineDefinitionData(kOpen, nullptr, 0), VELM_RESULT_SUCCESS)
        << "data is not read for a count of 0";
    EXPECT_EQ(Read(array), (Definition{VELM_RESULT_FAILURE, kNone, {}}));
}

TEST(LineDefinitionArray, SetFromItsOwnIntegers) {
    VELMDefaultVisualizationLineDefinitionArray array;
    // A hundred indices, 0 to 297 in steps of 3, give the source enough length for an overwritten
    // part to be noticed when the array is set from its own storage.
    std::vector<int> many;
    for (int i = 0; i < 100; ++i) {
        many.push_back(3 * i);
    }
    array.SetLineDefinitionData(kOpen, many.data(), 100);
    Format format;
    const int* own = nullptr;
    int count = 0;
    ASSERT_EQ(array.GetLineDefinitionData(format, own, count), VELM_RESULT_SUCCESS);
    ASSERT_EQ(array.SetLineDefinitionData(kClosed, own, count), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(array), (Definition{VELM_RESULT_SUCCESS, 2, many}));
    // The pointer is fetched again because the previous set may have replaced the storage it
    // pointed into.
    array.GetLineDefinitionData(format, own, count);
    // The source now starts one integer into the storage, so source and destination may overlap
    // with a shift. The 100 indices 0 to 297 must become the 99 indices 3 to 297.
    ASSERT_EQ(array.SetLineDefinitionData(kClosed, own + 1, count - 1), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(array), (Definition{VELM_RESULT_SUCCESS, 2, {many.begin() + 1, many.end()}}));
}
} // namespace

// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
// Starts at -1, so a count of 0 must come from the call. An empty array is expected to report its
// count with success, although GetPID fails on it.
int CountOf(const VELMVisualizationPIDArray& array) {
    int count = -1;
    EXPECT_EQ(array.GetPIDCount(count), VELM_RESULT_SUCCESS);
    return count;
}

// Reads PID index into a string that starts out holding text.
std::pair<std::int32_t, std::string> Read(const VELMVisualizationPIDArray& array, int index) {
    // The old text shows whether a failed read clears the string: the tests expect an empty one
    // next to each error code.
    VELMString pid("stale");
    VELMResult result = array.GetPID(index, pid);
    return {result, pid.toUTF8()};
}

TEST(PIDArray, EmptyArrayFailsWhateverTheIndex) {
    VELMDefaultVisualizationPIDArray array;
    EXPECT_EQ(CountOf(array), 0);
    // Index -1 gives FAILURE here but INVALID_ARGUMENT once the array holds entries, so emptiness
    // takes precedence over the index check.
    for (int index : {0, 5, -1}) {
        EXPECT_EQ(Read(array, index), std::make_pair(VELM_RESULT_FAILURE, std::string())) << index;
    }
}

TEST(PIDArray, KeepsCopiesInOrderDuplicatesIncluded) {
    VELMDefaultVisualizationPIDArray* array = new VELMDefaultVisualizationPIDArray;
    VELMVisualizationPIDArrayHandle handle(array);
    VELMString pid("PMI-1");
    EXPECT_EQ(array->AddPID(pid), VELM_RESULT_SUCCESS);
    // Reassigning the caller's string after the add shows that entry 0 is a copy: it must still
    // read PMI-1.
    pid = VELMString("PMI-2");
    EXPECT_EQ(array->AddPID(pid), VELM_RESULT_SUCCESS);
    EXPECT_EQ(array->AddPID(VELMString("PMI-1")), VELM_RESULT_SUCCESS);
    // The default-constructed string is refused and takes no slot, so four adds leave a count of 3
    // and index 3 is already out of range.
    EXPECT_EQ(array->AddPID(VELMString()), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(CountOf(*handle), 3);
    EXPECT_EQ(Read(*handle, 0), std::make_pair(VELM_RESULT_SUCCESS, std::string("PMI-1")));
    EXPECT_EQ(Read(*handle, 1), std::make_pair(VELM_RESULT_SUCCESS, std::string("PMI-2")));
    EXPECT_EQ(Read(*handle, 2), std::make_pair(VELM_RESULT_SUCCESS, std::string("PMI-1")));
    for (int index : {3, -1, INT_MAX, INT_MIN}) {
        EXPECT_EQ(Read(*handle, index), std::make_pair(VELM_RESULT_INVALID_ARGUMENT, std::string()))
            << index;
    }
}
} // namespace

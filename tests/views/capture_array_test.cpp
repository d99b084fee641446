// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using ProbeCapture = DestructionCounter<VELMDefaultVisualizationCapture>;

// Starts at -1, which is no count, so a getter that succeeds without writing is caught as well.
int CountOf(const VELMVisualizationCaptureArray& array) {
    int count = -1;
    EXPECT_EQ(array.GetCaptureCount(count), VELM_RESULT_SUCCESS);
    return count;
}

TEST(CaptureArray, EmptyArrayFailsWhateverTheIndex) {
    VELMDefaultVisualizationCaptureArray array;
    EXPECT_EQ(CountOf(array), 0);
    VELMDefaultVisualizationCapture some;
    // On an empty array even index -1 gives FAILURE; a bad index gives INVALID_ARGUMENT only once
    // there are entries. The pointer starts at a real object so that writing null is seen.
    for (int index : {0, -1, 1}) {
        VELMVisualizationCapture* capture = &some;
        EXPECT_EQ(array.GetCapture(index, capture), VELM_RESULT_FAILURE) << index;
        EXPECT_EQ(capture, nullptr) << index;
    }
}

TEST(CaptureArray, KeepsTheOrderOfAddingAndRefusesBadIndicesAndNull) {
    VELMDefaultVisualizationCaptureArrayHandle handle(new VELMDefaultVisualizationCaptureArray);
    VELMDefaultVisualizationCaptureHandle first(new VELMDefaultVisualizationCapture);
    VELMDefaultVisualizationCaptureHandle second(new VELMDefaultVisualizationCapture);
    EXPECT_EQ(handle->AddCapture(first), VELM_RESULT_SUCCESS);
    // Refused between two good adds: a null that took a slot would make the count 3 and move
    // second away from index 1.
    EXPECT_EQ(handle->AddCapture(nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(handle->AddCapture(second), VELM_RESULT_SUCCESS);
    const VELMVisualizationCaptureArray& array = *handle;
    EXPECT_EQ(CountOf(array), 2);

    VELMVisualizationCapture* capture = nullptr;
    EXPECT_EQ(array.GetCapture(0, capture), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture, static_cast<VELMDefaultVisualizationCapture*>(first));
    EXPECT_EQ(array.GetCapture(1, capture), VELM_RESULT_SUCCESS);
    EXPECT_EQ(capture, static_cast<VELMDefaultVisualizationCapture*>(second));
    EXPECT_EQ(second->GetReferenceCount(), 2u) << "the getter lends without a reference";
    // With two entries the valid indices are 0 and 1, so 2 is the first one past the end. The
    // pointer is set to a live capture again before each call, so every index has to write its own
    // null.
    for (int index : {2, -1, INT_MAX, INT_MIN}) {
        capture = first;
        EXPECT_EQ(array.GetCapture(index, capture), VELM_RESULT_INVALID_ARGUMENT) << index;
        EXPECT_EQ(capture, nullptr) << index;
    }
}

TEST(CaptureArray, HoldsOneReferencePerEntryUntilDestroyed) {
    int destroyed = 0;
    ProbeCapture* capture = new ProbeCapture(&destroyed);
    VELMVisualizationCaptureHandle mine(capture);
    VELMDefaultVisualizationCaptureArrayHandle keeper(new VELMDefaultVisualizationCaptureArray);
    {
        VELMDefaultVisualizationCaptureArray array;
        EXPECT_EQ(array.AddCapture(capture), VELM_RESULT_SUCCESS);
        EXPECT_EQ(array.AddCapture(capture), VELM_RESULT_SUCCESS);
        EXPECT_EQ(CountOf(array), 2) << "the same capture may be added twice";
        // One reference from mine and one for each of the two entries make 3; the keeper's entry
        // makes 4. Leaving the block destroys the local array and takes its two away, which leaves
        // 2.
        EXPECT_EQ(capture->GetReferenceCount(), 3u);
        EXPECT_EQ(keeper->AddCapture(capture), VELM_RESULT_SUCCESS);
        EXPECT_EQ(capture->GetReferenceCount(), 4u);
    }
    EXPECT_EQ(capture->GetReferenceCount(), 2u) << "one release per entry";

    // Released by its creator, the capture lives on in the remaining array.
    mine = VELMVisualizationCaptureHandle();
    EXPECT_EQ(destroyed, 0);
    // The raw pointer may still be read here, because the keeper's entry holds the object; it must
    // not be used after the next line.
    EXPECT_EQ(capture->GetReferenceCount(), 1u);
    keeper = VELMDefaultVisualizationCaptureArrayHandle();
    EXPECT_EQ(destroyed, 1);
}
} // namespace

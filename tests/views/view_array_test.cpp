// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using ProbeView = DestructionCounter<VELMDefaultVisualizationView>;

using ProbePIDArray = DestructionCounter<VELMDefaultVisualizationPIDArray>;

// Starts the count at -1, so a GetViewCount that succeeded without writing its output would give a
// wrong count and could not pass for an empty array.
int CountOf(const VELMVisualizationViewArray& array) {
    int count = -1;
    EXPECT_EQ(array.GetViewCount(count), VELM_RESULT_SUCCESS);
    return count;
}

// Reads view index into a pointer that starts out holding garbage.
VELMResult Read(const VELMVisualizationViewArray& array, int index, VELMVisualizationView*& view) {
    // The address is only compared, never dereferenced. Since it isn't null, a null view after the
    // call proves that GetView wrote it.
    static ProbeView* const garbage = reinterpret_cast<ProbeView*>(0x10);
    view = garbage;
    return array.GetView(index, view);
}

// With no entries, index 0 and indices out of range fail alike with FAILURE. An array with entries
// answers a bad index with INVALID_ARGUMENT instead, as the next test shows.
TEST(ViewArray, EmptyArrayFailsWhateverTheIndex) {
    VELMDefaultVisualizationViewArray array;
    EXPECT_EQ(CountOf(array), 0);
    for (int index : {0, -1, 5}) {
        VELMVisualizationView* view = nullptr;
        EXPECT_EQ(Read(array, index, view), VELM_RESULT_FAILURE) << index;
        EXPECT_EQ(view, nullptr) << index;
    }
    EXPECT_EQ(array.AddView(nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(CountOf(array), 0);
}

TEST(ViewArray, KeepsTheOrderOfAdditionAndRefusesBadIndices) {
    VELMDefaultVisualizationViewArrayHandle array(new VELMDefaultVisualizationViewArray);
    std::vector<VELMVisualizationView*> added;
    for (int i = 0; i < 9; ++i) { // past the first growths of the storage
        // No handle keeps the new view, so the array's reference is its only one. That is why the
        // count read below is 1.
        added.push_back(new VELMDefaultVisualizationView);
        ASSERT_EQ(array->AddView(added.back()), VELM_RESULT_SUCCESS);
    }
    EXPECT_EQ(array->AddView(nullptr), VELM_RESULT_INVALID_ARGUMENT);
    const VELMVisualizationViewArray& read = *array;
    EXPECT_EQ(CountOf(read), 9);
    for (int i = 0; i < 9; ++i) {
        VELMVisualizationView* view = nullptr;
        EXPECT_EQ(Read(read, i, view), VELM_RESULT_SUCCESS);
        EXPECT_EQ(view, added[i]) << i;
        EXPECT_EQ(view->GetReferenceCount(), 1u) << "reading takes no reference";
    }
    // 9 is the first index past the nine entries. The two extremes would expose index arithmetic
    // that overflows or a missing check for negative values.
    for (int index : {9, -1, INT_MAX, INT_MIN}) {
        VELMVisualizationView* view = nullptr;
        EXPECT_EQ(Read(read, index, view), VELM_RESULT_INVALID_ARGUMENT) << index;
        EXPECT_EQ(view, nullptr) << index;
    }
}

// The count runs 1 for the creator's handle, 2 and 3 after the two additions, 2 once the handle is
// gone, and 0 when the array goes. Adding the same view twice makes two entries with a reference
// each.
TEST(ViewArray, HoldsOneReferencePerEntryUntilDestroyed) {
    int destroyed = 0;
    ProbeView* view = new ProbeView(&destroyed);
    // A plain pointer lets the test choose the moment of destruction with delete. Putting this
    // array in a handle as well would destroy it twice.
    VELMDefaultVisualizationViewArray* array = new VELMDefaultVisualizationViewArray;
    {
        VELMVisualizationViewHandle creator(view);
        EXPECT_EQ(array->AddView(view), VELM_RESULT_SUCCESS);
        EXPECT_EQ(view->GetReferenceCount(), 2u);
        EXPECT_EQ(array->AddView(view), VELM_RESULT_SUCCESS);
        EXPECT_EQ(view->GetReferenceCount(), 3u);
    }
    EXPECT_EQ(destroyed, 0) << "the array still holds the view";
    EXPECT_EQ(view->GetReferenceCount(), 2u);
    EXPECT_EQ(CountOf(*array), 2);
    VELMVisualizationView* first = nullptr;
    VELMVisualizationView* second = nullptr;
    EXPECT_EQ(Read(*array, 0, first), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(*array, 1, second), VELM_RESULT_SUCCESS);
    EXPECT_EQ(first, view);
    EXPECT_EQ(second, view);
    delete array;
    EXPECT_EQ(destroyed, 1) << "both entries released, the view destroyed once";
}

TEST(ViewArray, ViewSharedByTwoArraysOutlivesTheFirst) {
    int destroyed = 0;
    ProbeView* view = new ProbeView(&destroyed);
    VELMDefaultVisualizationViewArrayHandle kept(new VELMDefaultVisualizationViewArray);
    {
        VELMDefaultVisualizationViewArrayHandle dropped(new VELMDefaultVisualizationViewArray);
        dropped->AddView(view);
        kept->AddView(view);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(view->GetReferenceCount(), 1u);
    // Assigning an empty handle drops the last reference to the second array, which in turn
    // releases the last one to the view.
    kept = VELMDefaultVisualizationViewArrayHandle();
    EXPECT_EQ(destroyed, 1);
}

TEST(ViewArray, DestroyingTheArrayReleasesWhatOnlyItsViewsHold) {
    int views = 0;
    int pids = 0;
    {
        VELMDefaultVisualizationViewArrayHandle array(new VELMDefaultVisualizationViewArray);
        for (int i = 0; i < 3; ++i) {
            ProbeView* view = new ProbeView(&views);
            // The PID array is held only by its view, and the view only by the array, so
            // destroying the array must release the whole chain.
            view->SetAnnotationPIDs(new ProbePIDArray(&pids));
            array->AddView(view);
        }
        EXPECT_EQ(views + pids, 0);
    }
    EXPECT_EQ(views, 3);
    EXPECT_EQ(pids, 3);
}
} // namespace

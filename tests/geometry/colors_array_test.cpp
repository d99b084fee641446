// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using ProbeColor = DestructionCounter<VELMDefaultVisualizationColor>;

// Reads the array through its interface type. The outputs start as a non-null pointer and -1, so a
// null pointer with a count of 0 can only have been written by GetColors. The vector copies the
// pointers, not the colors, and the tests compare identities.
std::vector<const VELMVisualizationColor*> Colors(VELMVisualizationColorsArray& array,
                                                  VELMResult* result = nullptr) {
    const VELMVisualizationColor* garbage[1] = {nullptr};
    const VELMVisualizationColor** colors = garbage;
    int count = -1;
    VELMResult got = array.GetColors(colors, count);
    if (result) {
        *result = got;
    }
    if (!colors) {
        EXPECT_EQ(count, 0);
        return {};
    }
    return std::vector<const VELMVisualizationColor*>(colors, colors + count);
}

TEST(ColorsArray, EmptyArrayDeliversNullAndZero) {
    VELMDefaultVisualizationColorsArray array;
    VELMResult result;
    EXPECT_TRUE(Colors(array, &result).empty());
    EXPECT_EQ(result, VELM_RESULT_FAILURE);
}

TEST(ColorsArray, DeliversTheAddedPointersInOrderNullIncluded) {
    // Declared before the array: locals are destroyed in reverse order, so the counter still
    // exists when the array deletes the two colors.
    int destroyed = 0;
    ProbeColor* red = new ProbeColor(&destroyed);
    ProbeColor* blue = new ProbeColor(&destroyed);
    VELMDefaultVisualizationColorsArray array;
    EXPECT_EQ(array.AddColor(red), VELM_RESULT_SUCCESS);
    EXPECT_EQ(array.AddColor(nullptr), VELM_RESULT_SUCCESS);
    EXPECT_EQ(array.AddColor(blue), VELM_RESULT_SUCCESS);
    VELMResult result;
    std::vector<const VELMVisualizationColor*> expected = {red, nullptr, blue};
    EXPECT_EQ(Colors(array, &result), expected);
    EXPECT_EQ(result, VELM_RESULT_SUCCESS);
    EXPECT_EQ(red->GetReferenceCount(), 0u) << "the array takes colors over without counting";
}

TEST(ColorsArray, DestructionDeletesEachColorOnceWhateverItsCount) {
    int destroyed = 0;
    ProbeColor* plain = new ProbeColor(&destroyed);
    ProbeColor* raised = new ProbeColor(&destroyed);
    raised->RaiseReference();
    ProbeColor* twice = new ProbeColor(&destroyed);
    // Created with new so that the test picks the moment of destruction and can check the counter
    // on both sides of it.
    VELMDefaultVisualizationColorsArray* array = new VELMDefaultVisualizationColorsArray;
    array->AddColor(twice);
    array->AddColor(plain);
    array->AddColor(nullptr);
    array->AddColor(raised);
    // The same pointer goes in first and last. The five slots thus hold three distinct colors and
    // a null, so destruction must count 3, with the raised reference on one color making no
    // difference.
    array->AddColor(twice);
    EXPECT_EQ(Colors(*array).size(), 5u);
    EXPECT_EQ(destroyed, 0);
    delete array;
    EXPECT_EQ(destroyed, 3);
}
} // namespace

// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using CountedFont = DestructionCounter<VELMDefaultVisualizationFont>;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Three arrays of the same type in a row, which lets the tests compare all nine floats with one
// memcmp.
struct Placement {
    float anchor[3];
    float direction[3];
    float normal[3];
};

TEST(TextProperties, NewPropertiesDefineNothing) {
    VELMDefaultVisualizationTextProperties properties;
    // Filled with 1 so that the FLT_MAX checks prove that the failing getter writes every
    // component.
    Placement read = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
    EXPECT_EQ(properties.GetTextProperties(read.anchor, read.direction, read.normal),
              VELM_RESULT_FAILURE);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read.anchor[i], FLT_MAX);
        EXPECT_EQ(read.direction[i], FLT_MAX);
        EXPECT_EQ(read.normal[i], FLT_MAX);
    }
    VELMVisualizationFontHandle font;
    EXPECT_EQ(properties.GetFont(font), VELM_RESULT_FAILURE);
    EXPECT_FALSE(font.IsValid());
}

// FLT_MAX in component 0 of any one triple makes the getter fail, while in component 1 or 2 it is
// ordinary data. The setter accepts both.
TEST(TextProperties, OnlyTheFirstComponentOfEachTripleTellsWhetherItIsSet) {
    struct Case {
        Placement set;
        bool defined;
    } cases[] = {
        {{{FLT_MAX, 1, 2}, {1, 0, 0}, {0, 0, 1}}, false},
        {{{0, FLT_MAX, FLT_MAX}, {1, FLT_MAX, 0}, {0, 0, FLT_MAX}}, true},
        {{{0, 0, 0}, {FLT_MAX, 0, 0}, {0, 0, 1}}, false},
        {{{0, 0, 0}, {1, 0, 0}, {FLT_MAX, 0, 1}}, false},
        {{{kNaN, 0, 0}, {1, 0, 0}, {0, 0, 1}}, true}, // NaN differs from the marker
        // neither normalised nor checked for orthogonality
        {{{-FLT_MAX, 5, 6}, {3, 4, 0}, {3, 4, 0}}, true},
    };
    for (Case& c : cases) {
        VELMDefaultVisualizationTextProperties properties;
        EXPECT_EQ(properties.SetTextProperties(c.set.anchor, c.set.direction, c.set.normal),
                  VELM_RESULT_SUCCESS);
        Placement read = {};
        EXPECT_EQ(properties.GetTextProperties(read.anchor, read.direction, read.normal),
                  c.defined ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE);
        // Comparing bytes lets the NaN case pass, which == would reject. It also shows that the
        // getter hands out the stored values when it reports failure.
        EXPECT_EQ(std::memcmp(&read, &c.set, sizeof read), 0) << "all nine floats read back";
    }
}

TEST(TextProperties, NullArraysAreRefusedWithoutATrace) {
    VELMDefaultVisualizationTextProperties properties;
    Placement set = {{1, 2, 3}, {1, 0, 0}, {0, 0, 1}};
    properties.SetTextProperties(set.anchor, set.direction, set.normal);
    Placement other = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    // The null comes last here, so a setter that stored each triple as it went would already have
    // changed anchor and direction before refusing.
    EXPECT_EQ(properties.SetTextProperties(other.anchor, other.direction, nullptr),
              VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(properties.SetTextProperties(nullptr, other.direction, other.normal),
              VELM_RESULT_INVALID_ARGUMENT);
    // Reading into a copy of the 7s exposes a partial write: with the middle pointer null, a
    // getter that checked too late would already have filled the anchor.
    Placement read = other;
    EXPECT_EQ(properties.GetTextProperties(read.anchor, nullptr, read.normal),
              VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(std::memcmp(&read, &other, sizeof read), 0) << "a refused read writes nothing";
    EXPECT_EQ(properties.GetTextProperties(read.anchor, read.direction, read.normal),
              VELM_RESULT_SUCCESS);
    EXPECT_EQ(std::memcmp(&read, &set, sizeof read), 0) << "a refused write stores nothing";
}

TEST(TextProperties, FontIsSharedAndReleased) {
    int destroyed = 0;
    // A raw pointer that holds no reference. It may be used only while the properties or a handle
    // keep the font alive, so the test stops touching it once the font is replaced.
    VELMVisualizationFont* first = new CountedFont(&destroyed);
    {
        VELMDefaultVisualizationTextProperties properties;
        EXPECT_EQ(properties.SetFont(VELMVisualizationFontHandle(first)), VELM_RESULT_SUCCESS);
        // The temporary handle is gone after the call, which leaves the single reference held by
        // the properties.
        EXPECT_EQ(first->GetReferenceCount(), 1u);
        {
            VELMVisualizationFontHandle read;
            EXPECT_EQ(properties.GetFont(read), VELM_RESULT_SUCCESS);
            EXPECT_EQ(static_cast<VELMVisualizationFont*>(read), first);
            EXPECT_EQ(first->GetReferenceCount(), 2u) << "the caller's handle has its own";

            // setting the font already held keeps it with its count
            EXPECT_EQ(properties.SetFont(read), VELM_RESULT_SUCCESS);
            EXPECT_EQ(first->GetReferenceCount(), 2u);
        }
        // The caller's handle has gone out of scope, but the reference in the properties still
        // keeps the font alive.
        EXPECT_EQ(destroyed, 0);

        // replacing releases the font that only these properties held
        VELMVisualizationFont* second = new CountedFont(&destroyed);
        EXPECT_EQ(properties.SetFont(VELMVisualizationFontHandle(second)), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(second->GetReferenceCount(), 1u);

        // an empty handle clears the font
        EXPECT_EQ(properties.SetFont(VELMVisualizationFontHandle()), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 2);
        // The handle already owns a font, so the getter has to release that one when it empties
        // the handle on failure. The count of destroyed fonts goes from 2 to 3.
        VELMVisualizationFontHandle read(new CountedFont(&destroyed));
        EXPECT_EQ(properties.GetFont(read), VELM_RESULT_FAILURE);
        EXPECT_FALSE(read.IsValid());
        EXPECT_EQ(destroyed, 3) << "the caller's previous font was released, not leaked";

        // Leaves a font in place at the end of the scope, so that the fourth destruction can come
        // only from the destructor of the properties.
        properties.SetFont(VELMVisualizationFontHandle(new CountedFont(&destroyed)));
    }
    EXPECT_EQ(destroyed, 4) << "destruction releases the font";
}
} // namespace

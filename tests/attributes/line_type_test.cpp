// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using Style = VELMVisualizationLineType::VELMVisualizationLineStyle;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(LineType, NewLineTypeDefinesNothing) {
    VELMDefaultVisualizationLineType line;
    float points = 9.0f;
    std::uint32_t twips = 9;
    Style style = Style(9);
    std::uint16_t first = 7, second = 7;
    EXPECT_EQ(line.GetLineWeightInPoints(points), VELM_RESULT_FAILURE);
    EXPECT_EQ(points, 0.0f);
    EXPECT_EQ(line.GetLineWeightInTwips(twips), VELM_RESULT_FAILURE);
    EXPECT_EQ(twips, 0u);
    EXPECT_EQ(line.GetLineStyle(style), VELM_RESULT_FAILURE);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(line.GetLinePattern(first, second), VELM_RESULT_FAILURE);
    EXPECT_EQ(first, 7) << "no pattern is written outside the user-pattern style";
    EXPECT_EQ(second, 7);
}

TEST(LineType, WeightInPointsReadsInTwipsInSinglePrecision) {
    // Each weight is the float nearest to a decimal number of points; in double precision
    // several of them fall just short of the whole number of twips and truncate one lower.
    struct Case {
        float points;
        std::uint32_t twips;
        bool defined;
    } cases[] = {
        {0.5f, 10, true},
        {0.35f, 7, true},
        {0.45f, 9, true},
        {0.65f, 13, true},
        {1.15f, 23, true},
        {0.05f, 1, true},                                        // the smallest weight of one twip
        {std::nextafter(0.05f, 0.0f), 0, false},                 // just below it
        {0.04f, 0, false},                                       // positive points, no twips
        {214748352.0f, 4294967040u, true},                       // largest float below 2^32 twips
        {std::nextafter(214748352.0f, kInf), 0xFFFFFFFFu, true}, // reaches 2^32: clamped
        {kInf, 0xFFFFFFFFu, true},
    };
    for (const Case& c : cases) {
        VELMDefaultVisualizationLineType line;
        ASSERT_EQ(line.SetLineWeightInPoints(c.points), VELM_RESULT_SUCCESS);
        float points = 0.0f;
        EXPECT_EQ(line.GetLineWeightInPoints(points), VELM_RESULT_SUCCESS) << c.points;
        EXPECT_EQ(points, c.points);
        std::uint32_t twips = 12345;
        EXPECT_EQ(line.GetLineWeightInTwips(twips),
                  c.defined ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE)
            << c.points;
        EXPECT_EQ(twips, c.twips) << c.points;
    }
}

TEST(LineType, TwipsSurviveTheRoundTripThroughPoints) {
    VELMDefaultVisualizationLineType line;
    line.SetLineWeightInTwips(30);
    float points = 0.0f;
    EXPECT_EQ(line.GetLineWeightInPoints(points), VELM_RESULT_SUCCESS);
    EXPECT_EQ(points, 1.5f);
    // Dividing and multiplying by 20 both in single precision gives every count back; a
    // double multiplication would truncate 7 to 6, and 40% of these with it.
    for (std::uint32_t twips = 1; twips <= 200000; ++twips) {
        line.SetLineWeightInTwips(twips);
        std::uint32_t read = 0;
        ASSERT_EQ(line.GetLineWeightInTwips(read), VELM_RESULT_SUCCESS) << twips;
        ASSERT_EQ(read, twips);
    }
    line.SetLineWeightInTwips(0);
    EXPECT_EQ(line.GetLineWeightInPoints(points), VELM_RESULT_FAILURE);
    EXPECT_EQ(points, 0.0f);
}

TEST(LineType, WeightRefusesOnlyValuesBelowZero) {
    // Each case starts from a weight of 2 points. A refused weight leaves it; every stored one
    // here is below one twip, so the twips getter fails with 0.
    struct Case {
        float points;
        std::int32_t set;
        std::int32_t get;
    } cases[] = {
        {-1.0f, VELM_RESULT_FAILURE, VELM_RESULT_SUCCESS},
        {-kInf, VELM_RESULT_FAILURE, VELM_RESULT_SUCCESS},
        {-std::numeric_limits<float>::denorm_min(), VELM_RESULT_FAILURE, VELM_RESULT_SUCCESS},
        {-0.0f, VELM_RESULT_SUCCESS, VELM_RESULT_FAILURE},
        {0.0f, VELM_RESULT_SUCCESS, VELM_RESULT_FAILURE},
        {std::numeric_limits<float>::denorm_min(), VELM_RESULT_SUCCESS, VELM_RESULT_SUCCESS},
        {kNaN, VELM_RESULT_SUCCESS, VELM_RESULT_FAILURE}, // stored; NaN is not greater than 0
    };
    for (const Case& c : cases) {
        VELMDefaultVisualizationLineType line;
        line.SetLineWeightInPoints(2.0f);
        const bool stored = c.set == VELM_RESULT_SUCCESS;
        EXPECT_EQ(static_cast<std::int32_t>(line.SetLineWeightInPoints(c.points)), c.set)
            << c.points;
        float points = 0.0f;
        EXPECT_EQ(static_cast<std::int32_t>(line.GetLineWeightInPoints(points)), c.get) << c.points;
        const float expected = stored ? c.points : 2.0f;
        EXPECT_TRUE(points == expected || (std::isnan(points) && std::isnan(expected))) << c.points;
        std::uint32_t twips = 99;
        EXPECT_EQ(line.GetLineWeightInTwips(twips),
                  stored ? VELM_RESULT_FAILURE : VELM_RESULT_SUCCESS)
            << c.points;
        EXPECT_EQ(twips, stored ? 0u : 40u) << c.points;
    }
}

TEST(LineType, PatternBelongsToTheUserPatternStyle) {
    VELMDefaultVisualizationLineType line;
    EXPECT_EQ(line.SetLinePattern(255, 3), VELM_RESULT_SUCCESS);
    Style style = Style(0);
    EXPECT_EQ(line.GetLineStyle(style), VELM_RESULT_SUCCESS);
    EXPECT_EQ(style, 16);
    std::uint16_t first = 0, second = 0;
    EXPECT_EQ(line.GetLinePattern(first, second), VELM_RESULT_SUCCESS);
    EXPECT_EQ(first, 255);
    EXPECT_EQ(second, 3);

    // a refused pair changes neither the pattern nor the style
    EXPECT_EQ(line.SetLinePattern(5, 0), VELM_RESULT_FAILURE);
    EXPECT_EQ(line.SetLinePattern(0, 5), VELM_RESULT_FAILURE);
    EXPECT_EQ(line.GetLinePattern(first, second), VELM_RESULT_SUCCESS);
    EXPECT_EQ(first, 255);
    EXPECT_EQ(second, 3);

    // setting the style, even to 16, clears the pattern
    EXPECT_EQ(line.SetLineStyle(Style(16)), VELM_RESULT_SUCCESS);
    first = second = 9;
    EXPECT_EQ(line.GetLinePattern(first, second), VELM_RESULT_FAILURE);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);

    // any other style passes through and hides the pattern
    line.SetLinePattern(1, 2);
    for (int value : {3, -7, 17}) {
        EXPECT_EQ(line.SetLineStyle(Style(value)), VELM_RESULT_SUCCESS);
        EXPECT_EQ(line.GetLineStyle(style), VELM_RESULT_SUCCESS);
        EXPECT_EQ(style, value);
        first = second = 9;
        EXPECT_EQ(line.GetLinePattern(first, second), VELM_RESULT_FAILURE);
        EXPECT_EQ(first, 9);
    }
    EXPECT_EQ(line.SetLineStyle(Style(0)), VELM_RESULT_SUCCESS);
    EXPECT_EQ(line.GetLineStyle(style), VELM_RESULT_FAILURE);
    EXPECT_EQ(style, 0);
}
} // namespace

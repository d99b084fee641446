// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using Font = VELMVisualizationFont;
using Pitch = Font::VELMVisualizationFontPitch;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// NaN compares unequal even to itself, so it needs its own branch. Zeros of either sign count as
// the same here.
bool SameFloat(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

TEST(Font, NewFontHasOnlyItsAngles) {
    VELMDefaultVisualizationFont font;
    VELMString name("x");
    // The outputs are preset to values other than the expected defaults, so each check proves that
    // the getter wrote, even where it fails.
    Pitch pitch = Pitch(5);
    float value = 1.0f;
    EXPECT_EQ(font.GetFontName(name), VELM_RESULT_FAILURE);
    EXPECT_EQ(name.length(), 0);
    // The default font name is itself empty, which is why a new font's name has length 0.
    EXPECT_TRUE(name.equals(Font::VELM_VIZ_DEFAULT_FONT_NAME));
    EXPECT_EQ(font.GetFontPitch(pitch), VELM_RESULT_FAILURE);
    EXPECT_EQ(pitch, 0);
    EXPECT_EQ(font.GetSpacingFactor(value), VELM_RESULT_FAILURE);
    EXPECT_EQ(value, FLT_MAX);
    value = 1.0f;
    EXPECT_EQ(font.GetWidthScalingFactor(value), VELM_RESULT_FAILURE);
    EXPECT_EQ(value, FLT_MAX);
    value = 1.0f;
    EXPECT_EQ(font.GetTextHeight(value), VELM_RESULT_FAILURE);
    EXPECT_EQ(value, FLT_MAX);
    value = 1.0f;
    // The angles have no undefined state: they start at 0 and their getters succeed at once,
    // unlike the other values, which read FLT_MAX and fail.
    EXPECT_EQ(font.GetSlantAngle(value), VELM_RESULT_SUCCESS);
    EXPECT_EQ(value, 0.0f);
    value = 1.0f;
    EXPECT_EQ(font.GetRotationAngle(value), VELM_RESULT_SUCCESS);
    EXPECT_EQ(value, 0.0f);
}

TEST(Font, NameAndPitchAreStoredUnchecked) {
    VELMDefaultVisualizationFont font;
    VELMString name;
    EXPECT_EQ(font.SetFontName("Sans Mono"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(font.GetFontName(name), VELM_RESULT_SUCCESS);
    EXPECT_EQ(name.toUTF8(), "Sans Mono");
    EXPECT_EQ(font.SetFontName(""), VELM_RESULT_SUCCESS);
    EXPECT_EQ(font.GetFontName(name), VELM_RESULT_FAILURE) << "the empty name is unset again";
    EXPECT_EQ(name.length(), 0);

    Pitch pitch = Pitch(0);
    // Values are passed through without a range check, even a negative one. Just 0 is special, as
    // it is the unset pitch.
    for (int value : {3, -5}) {
        EXPECT_EQ(font.SetFontPitch(Pitch(value)), VELM_RESULT_SUCCESS);
        EXPECT_EQ(font.GetFontPitch(pitch), VELM_RESULT_SUCCESS);
        EXPECT_EQ(pitch, value);
    }
    EXPECT_EQ(font.SetFontPitch(Pitch(0)), VELM_RESULT_SUCCESS);
    EXPECT_EQ(font.GetFontPitch(pitch), VELM_RESULT_FAILURE);
}

TEST(Font, UnboundedValuesAreUndefinedOnlyAtFltMax) {
    using Setter = VELMResult (VELMDefaultVisualizationFont::*)(float);
    using Getter = VELMResult (VELMVisualizationFont::*)(float&) const;
    // Pairs each setter with its getter through member pointers, so that the three values run
    // through the same cases; name identifies the member in a failure message.
    struct Member {
        const char* name;
        Setter set;
        Getter get;
    } members[] = {
        {"spacing", &VELMDefaultVisualizationFont::SetSpacingFactor,
         &VELMVisualizationFont::GetSpacingFactor},
        {"width", &VELMDefaultVisualizationFont::SetWidthScalingFactor,
         &VELMVisualizationFont::GetWidthScalingFactor},
        {"height", &VELMDefaultVisualizationFont::SetTextHeight,
         &VELMVisualizationFont::GetTextHeight},
    };
    // Only exactly FLT_MAX means undefined. Its neighbor below, its negative, the infinities and
    // NaN all count as defined.
    struct Case {
        float value;
        bool defined;
    } cases[] = {
        {0.0f, true},     {-2.5f, true},    {std::nextafter(FLT_MAX, 0.0f), true},
        {FLT_MAX, false}, {-FLT_MAX, true}, {kInf, true},
        {-kInf, true},    {kNaN, true},
    };
    for (const Member& m : members) {
        for (const Case& c : cases) {
            VELMDefaultVisualizationFont font;
            (font.*m.set)(1.0f);
            // Storing FLT_MAX succeeds and replaces the 1.0 set before it, so the setter doubles
            // as a way to make the value undefined again.
            EXPECT_EQ((font.*m.set)(c.value), VELM_RESULT_SUCCESS);
            float read = 0.0f;
            EXPECT_EQ((font.*m.get)(read), c.defined ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE)
                << m.name << " " << c.value;
            EXPECT_TRUE(SameFloat(read, c.value)) << m.name << " " << c.value;
        }
    }
}

// The largest float whose magnitude, widened to double, is within the tolerance.
float LargestWithinTolerance() {
    // The conversion to float may round up past the double tolerance. In that case one step toward
    // 0 gives the largest float still inside it.
    float edge = static_cast<float>(Gk_Def::FuzzReal);
    if (static_cast<double>(edge) > Gk_Def::FuzzReal) {
        edge = std::nextafter(edge, 0.0f);
    }
    return edge;
}

struct AngleCase {
    float angle;
    bool accepted;
};

// Runs each case on a new font that first gets the angle 10. A refused angle must leave 10 in
// place, and the getter succeeds either way.
void CheckAngles(VELMResult (VELMDefaultVisualizationFont::*set)(float),
                 VELMResult (VELMVisualizationFont::*get)(float&) const, const AngleCase* cases,
                 int count) {
    for (int i = 0; i < count; ++i) {
        const AngleCase& c = cases[i];
        VELMDefaultVisualizationFont font;
        ASSERT_EQ((font.*set)(10.0f), VELM_RESULT_SUCCESS);
        EXPECT_EQ((font.*set)(c.angle), c.accepted ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE)
            << c.angle;
        float read = 0.0f;
        EXPECT_EQ((font.*get)(read), VELM_RESULT_SUCCESS) << c.angle;
        float expected = c.accepted ? c.angle : 10.0f;
        EXPECT_EQ(read, expected) << c.angle;
        // The comparison above treats -0.0 and 0.0 as equal, so the sign bit is checked separately
        // to show that -0.0 is kept.
        EXPECT_EQ(std::signbit(read), std::signbit(expected)) << "stored unchanged";
    }
}

// Both limits are excluded: -90 is refused while the next float toward 0 is accepted, and likewise
// at 90. NaN is refused too, so a check written as "refuse if outside" would not do, since NaN
// fails every ordered comparison.
TEST(Font, SlantAngleLiesStrictlyBetweenTheLimits) {
    const AngleCase cases[] = {
        {-90.0f, false},
        {std::nextafter(-90.0f, 0.0f), true},
        {0.0f, true},
        {89.9f, true},
        {std::nextafter(90.0f, 0.0f), true},
        {90.0f, false},
        {std::nextafter(90.0f, 180.0f), false},
        {kNaN, false},
        {kInf, false},
        {-kInf, false},
    };
    CheckAngles(&VELMDefaultVisualizationFont::SetSlantAngle, &VELMVisualizationFont::GetSlantAngle,
                cases, int(std::size(cases)));
}

TEST(Font, RotationAngleHasATolerantLowerEndAndAStrictUpperEnd) {
    // The cases use -edge, the last accepted value, and the float just beyond it, which pins the
    // lower end to a single float step. The upper end has no such margin: 360 itself is refused.
    const float edge = LargestWithinTolerance();
    const AngleCase cases[] = {
        {0.0f, true},
        {-0.0f, true},
        {-edge, true}, // below 0 by no more than the tolerance: kept as given
        {std::nextafter(-edge, -1.0f), false},
        {-1.0f, false},
        {359.0f, true},
        {std::nextafter(360.0f, 0.0f), true},
        {360.0f, false},
        {kNaN, false},
        {kInf, false},
        {-kInf, false},
    };
    CheckAngles(&VELMDefaultVisualizationFont::SetRotationAngle,
                &VELMVisualizationFont::GetRotationAngle, cases, int(std::size(cases)));
}
} // namespace

// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
// Checks the default color, hidden-flag and entity-ID attributes: what they report while
// undefined, which input they refuse and what a copy carries over. The tests look at both the
// result code and the output argument, because a getter that fails still writes a marker value,
// and refused setters are followed by a read showing the old value. Color builds a source or
// target and Read fetches its four channels for comparison, while PartialColor stands in for
// another implementation of the interface. U is the undefined marker, 256, one above the largest
// channel value that the setters accept.
constexpr std::uint16_t U = VELMVisualizationColor::VELM_VIS_COLOR_UNDEFINED;

struct Channels {
    std::uint16_t r, g, b, a;
};

// Ignores the result codes, so an undefined part comes back as U. This depends on the getters
// writing their outputs even when they fail, since rgb and alpha start uninitialized.
Channels Read(const VELMVisualizationColor& color) {
    std::uint16_t rgb[3];
    std::uint16_t alpha;
    color.GetRGBColor(rgb);
    color.GetAlpha(alpha);
    return {rgb[0], rgb[1], rgb[2], alpha};
}

bool operator==(const Channels& x, const Channels& y) {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

// The setter results are dropped on purpose of the callers: passing U as alpha is refused by
// SetAlpha, which leaves the new color's alpha undefined.
VELMDefaultVisualizationColor Color(std::uint16_t r, std::uint16_t g, std::uint16_t b,
                                    std::uint16_t a) {
    VELMDefaultVisualizationColor color;
    const std::uint16_t rgb[3] = {r, g, b};
    color.SetRGBColor(rgb);
    color.SetAlpha(a);
    return color;
}

TEST(Color, NewColorIsUndefined) {
    VELMDefaultVisualizationColor color;
    // Starting from 1 shows that the failing getters overwrite their outputs with 256.
    std::uint16_t rgb[3] = {1, 1, 1};
    std::uint16_t alpha = 1;
    EXPECT_EQ(color.GetRGBColor(rgb), VELM_RESULT_FAILURE);
    EXPECT_EQ(color.GetAlpha(alpha), VELM_RESULT_FAILURE);
    // The extra parentheses keep the commas inside the braces from splitting the macro argument.
    EXPECT_TRUE((Channels{rgb[0], rgb[1], rgb[2], alpha} == Channels{U, U, U, U}));
    EXPECT_EQ(U, 256);
    EXPECT_EQ(color.GetRGBColor(nullptr), VELM_RESULT_INVALID_ARGUMENT);
}

// One channel above 255 refuses all three: {10, 256, 30} must leave 1, 2, 3 and not 10, 2, 3.
TEST(Color, SetRGBColorTakesTheTripleWholeOrNotAtAll) {
    struct Case {
        std::uint16_t r, g, b;
        std::int32_t result;
    } cases[] = {
        {0, 0, 255, VELM_RESULT_SUCCESS},
        {255, 255, 255, VELM_RESULT_SUCCESS},
        {10, 256, 30, VELM_RESULT_INVALID_ARGUMENT},
        {256, 0, 0, VELM_RESULT_INVALID_ARGUMENT},
        {0, 0, 256, VELM_RESULT_INVALID_ARGUMENT},
        {65535, 1, 1, VELM_RESULT_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        VELMDefaultVisualizationColor color = Color(1, 2, 3, 4);
        const std::uint16_t rgb[3] = {c.r, c.g, c.b};
        EXPECT_EQ(static_cast<std::int32_t>(color.SetRGBColor(rgb)), c.result);
        // Alpha is 4 in both outcomes, because SetRGBColor does not touch it.
        Channels expected =
            c.result == VELM_RESULT_SUCCESS ? Channels{c.r, c.g, c.b, 4} : Channels{1, 2, 3, 4};
        EXPECT_TRUE(Read(color) == expected) << c.r << " " << c.g << " " << c.b;
    }
    VELMDefaultVisualizationColor color;
    EXPECT_EQ(color.SetRGBColor(nullptr), VELM_RESULT_INVALID_ARGUMENT);
}

TEST(Color, AlphaIsIndependentOfTheTriple) {
    VELMDefaultVisualizationColor color;
    const std::uint16_t rgb[3] = {7, 8, 9};
    color.SetRGBColor(rgb);
    std::uint16_t read[3];
    std::uint16_t alpha;
    EXPECT_EQ(color.GetRGBColor(read), VELM_RESULT_SUCCESS);
    // Defining the triple leaves alpha undefined, so each part has to be set before its own getter
    // succeeds.
    EXPECT_EQ(color.GetAlpha(alpha), VELM_RESULT_FAILURE);
    // The marker itself is refused as input, so SetAlpha cannot be used to make alpha undefined
    // again.
    EXPECT_EQ(color.SetAlpha(256), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(color.SetAlpha(255), VELM_RESULT_SUCCESS);
    EXPECT_EQ(color.GetAlpha(alpha), VELM_RESULT_SUCCESS);
    EXPECT_EQ(alpha, 255);
}

// A color implemented elsewhere, defining only what it is told to.
class PartialColor : public VELMVisualizationColor {
public:
    PartialColor(Channels c) : m_c(c) {}
    // Writes all three channels even when it fails. An assignment that ignored the result would
    // therefore store a mixed triple such as 5, 256, 7.
    VELMResult GetRGBColor(std::uint16_t rgb[3]) const override {
        rgb[0] = m_c.r, rgb[1] = m_c.g, rgb[2] = m_c.b;
        return (m_c.r < U && m_c.g < U && m_c.b < U) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }
    VELMResult GetAlpha(std::uint16_t& alpha) const override {
        alpha = m_c.a;
        return m_c.a < U ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }

private:
    Channels m_c;
};

TEST(Color, AssignmentFromInterfaceTakesOnlyDefinedParts) {
    struct Case {
        Channels source;
        Channels expected;
    } cases[] = {
        {{5, 6, 7, 8}, {5, 6, 7, 8}},
        {{5, U, 7, 8}, {1, 2, 3, 8}}, // one undefined channel: the triple stays
        {{5, 6, 7, U}, {5, 6, 7, 4}}, // undefined alpha: alpha stays
        {{U, U, U, U}, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        VELMDefaultVisualizationColor target = Color(1, 2, 3, 4);
        PartialColor source(c.source);
        // The cast makes the assignment see the source through the interface, where it learns what
        // is defined from the getters' results.
        target = static_cast<const VELMVisualizationColor&>(source);
        EXPECT_TRUE(Read(target) == c.expected);
        VELMDefaultVisualizationColor constructed(
            static_cast<const VELMVisualizationColor&>(source));
        // Derives what a constructed color must hold from the assignment case: a channel that was
        // taken over stays, one that was not becomes U. For {5, U, 7, 8} the assignment expects
        // {1, 2, 3, 8}, so the constructed color is {U, U, U, 8}. This works because the sources'
        // 5 to 8 differ from the target's 1 to 4.
        Channels fromUndefined{c.expected.r == c.source.r ? c.source.r : U,
                               c.expected.g == c.source.g ? c.source.g : U,
                               c.expected.b == c.source.b ? c.source.b : U,
                               c.expected.a == c.source.a ? c.source.a : U};
        EXPECT_TRUE(Read(constructed) == fromUndefined);
    }
}

TEST(Color, CopiesAndSelfAssignment) {
    VELMDefaultVisualizationColor source = Color(10, 20, 30, U);
    VELMDefaultVisualizationColor target = Color(1, 2, 3, 4);
    target = source; // the default-class assignment copies all four channels, undefined ones too
    EXPECT_TRUE(Read(target) == (Channels{10, 20, 30, U}));
    VELMDefaultVisualizationColor copy(source);
    EXPECT_TRUE(Read(copy) == (Channels{10, 20, 30, U}));
    // Going through the interface reaches the assignment that reads by getters, here with the
    // target as its own source; the undefined alpha has to stay undefined.
    const VELMVisualizationColor& self = target;
    target = self;
    EXPECT_TRUE(Read(target) == (Channels{10, 20, 30, U}));
}

TEST(Hidden, SetMarkAndCopies) {
    VELMDefaultVisualizationHidden hidden;
    // Preset to the opposite of the expected value, so the check on false proves that the failing
    // getter wrote it.
    bool value = true;
    EXPECT_EQ(hidden.GetHidden(value), VELM_RESULT_FAILURE);
    EXPECT_FALSE(value);
    // An explicit false is different from unset: the value reads the same, but the getter now
    // succeeds.
    EXPECT_EQ(hidden.SetHidden(false), VELM_RESULT_SUCCESS);
    value = true;
    EXPECT_EQ(hidden.GetHidden(value), VELM_RESULT_SUCCESS);
    EXPECT_FALSE(value);
    hidden.SetHidden(true);
    VELMDefaultVisualizationHidden copy(hidden);
    EXPECT_EQ(copy.GetHidden(value), VELM_RESULT_SUCCESS);
    EXPECT_TRUE(value);
    // Assigning an unset object over one set to true must take away the mark as well, or copy
    // would go on reporting success.
    VELMDefaultVisualizationHidden unset;
    copy = unset;
    EXPECT_EQ(copy.GetHidden(value), VELM_RESULT_FAILURE) << "the set mark is copied too";
}

// GoogleTest constructs a new fixture for each test, so id starts out with neither a number nor a
// text.
class EntityIDTest : public ::testing::Test {
protected:
    // Drops the result code, so an unknown number shows up as -1. The initial 0 would remain if
    // the getter wrote nothing.
    std::int32_t Number() const {
        std::int32_t n = 0;
        id.GetLongEntityID(n);
        return n;
    }
    std::string Text() const {
        VELMString text;
        id.GetStringEntityID(text);
        return text.toUTF8();
    }
    VELMDefaultVisualizationEntityID id;
};

TEST_F(EntityIDTest, NewIdentifierKnowsNeither) {
    std::int32_t n = 0;
    VELMString text("x");
    EXPECT_EQ(id.GetLongEntityID(n), VELM_RESULT_FAILURE);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(id.GetStringEntityID(text), VELM_RESULT_FAILURE);
    EXPECT_EQ(text.toUTF8(), "VELMVisualizationEntityIDUnknown");
    EXPECT_EQ(VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_STR_UNKNOWN.toUTF8(),
              "VELMVisualizationEntityIDUnknown");
    EXPECT_EQ(VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_NUM_UNKNOWN, -1);
}

TEST_F(EntityIDTest, NumberLocksOutTextUntilSetBackToUnknown) {
    EXPECT_EQ(id.SetLongEntityID(42), VELM_RESULT_SUCCESS);
    std::int32_t n = 0;
    EXPECT_EQ(id.GetLongEntityID(n), VELM_RESULT_SUCCESS);
    EXPECT_EQ(n, 42);
    // The refused text is not stored either: reading it still gives the unknown marker.
    EXPECT_EQ(id.SetStringEntityID("face"), VELM_RESULT_FAILURE);
    EXPECT_EQ(Text(), "VELMVisualizationEntityIDUnknown");
    EXPECT_EQ(id.SetLongEntityID(43), VELM_RESULT_SUCCESS) << "the same kind overwrites";
    // Storing the marker -1 counts as clearing the number, which lifts the lock on the text.
    EXPECT_EQ(id.SetLongEntityID(-1), VELM_RESULT_SUCCESS);
    EXPECT_EQ(id.SetStringEntityID("face"), VELM_RESULT_SUCCESS);
    VELMString text;
    EXPECT_EQ(id.GetStringEntityID(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.toUTF8(), "face");
}

TEST_F(EntityIDTest, TextLocksOutNumberUntilSetBackToUnknown) {
    EXPECT_EQ(id.SetStringEntityID("edge-3"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(id.SetLongEntityID(5), VELM_RESULT_FAILURE);
    EXPECT_EQ(Number(), -1);
    EXPECT_EQ(id.SetStringEntityID("edge-4"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Text(), "edge-4");
    // The marker string plays the part that -1 plays for numbers: storing it succeeds and frees
    // the identifier for a number.
    EXPECT_EQ(id.SetStringEntityID(VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_STR_UNKNOWN),
              VELM_RESULT_SUCCESS);
    EXPECT_EQ(id.SetLongEntityID(5), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Number(), 5);
}

// Only the marker string means unknown. An empty text is a value like others and locks out the
// number.
TEST_F(EntityIDTest, EmptyTextIsAKnownText) {
    EXPECT_EQ(id.SetStringEntityID(""), VELM_RESULT_SUCCESS);
    VELMString text("x");
    EXPECT_EQ(id.GetStringEntityID(text), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.length(), 0);
    EXPECT_EQ(id.SetLongEntityID(1), VELM_RESULT_FAILURE);
}

TEST_F(EntityIDTest, CopiesOwnTheirText) {
    id.SetStringEntityID("solid-1");
    {
        VELMDefaultVisualizationEntityID copy(id);
        VELMDefaultVisualizationEntityID assigned;
        // The target holds a number beforehand, so the assignment has to drop 9 as well as take
        // the text; keeping both would break the rule that one kind excludes the other.
        assigned.SetLongEntityID(9);
        assigned = id;
        // Changing the source after both copies were made would show through in them if they
        // shared its text.
        id.SetStringEntityID("solid-2");
        VELMString text;
        EXPECT_EQ(copy.GetStringEntityID(text), VELM_RESULT_SUCCESS);
        EXPECT_EQ(text.toUTF8(), "solid-1");
        EXPECT_EQ(assigned.GetStringEntityID(text), VELM_RESULT_SUCCESS);
        EXPECT_EQ(text.toUTF8(), "solid-1");
        std::int32_t n = 0;
        EXPECT_EQ(assigned.GetLongEntityID(n), VELM_RESULT_FAILURE) << "the number is copied too";
    }
    VELMDefaultVisualizationEntityID numeric;
    numeric.SetLongEntityID(7);
    // Here id holds "solid-2" and the source only a number, so the old text must go back to the
    // unknown marker.
    id = numeric;
    EXPECT_EQ(Number(), 7);
    EXPECT_EQ(Text(), "VELMVisualizationEntityIDUnknown") << "a source without text leaves none";
    // Self-assignment must not clear the value before reading it.
    id = id;
    EXPECT_EQ(Number(), 7);
}
} // namespace

// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using CountedColor = DestructionCounter<VELMDefaultVisualizationColor>;
using CountedEntityID = DestructionCounter<VELMDefaultVisualizationEntityID>;
using CountedProperties = DestructionCounter<VELMDefaultVisualizationTextProperties>;

// Returns an object at count 0, so a handle or a text has to take it or it leaks. Direction and
// normal are fixed unit vectors at right angles; only the anchor differs from call to call.
VELMDefaultVisualizationTextProperties* PlacedAt(float x, float y, float z) {
    auto* properties = new VELMDefaultVisualizationTextProperties;
    float anchor[3] = {x, y, z};
    float direction[3] = {1, 0, 0};
    float normal[3] = {0, 0, 1};
    properties->SetTextProperties(anchor, direction, normal);
    return properties;
}

// Everything a reader can see of a text, with the counts of what it holds.
struct Seen {
    // Part of the compared state, so an unfilled text differs from one filled with an empty
    // string, although both read back as "".
    VELMResult textResult = VELM_RESULT_SUCCESS;
    std::string text;
    VELMVisualizationTextProperties* properties = nullptr;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationEntityID* id = nullptr;
    // A count of 0 here stands for a null pointer as well as for an unheld object; the pointers
    // are compared too, so the two cases stay apart.
    std::uint32_t propertiesCount = 0;
    std::uint32_t colorCount = 0;
    std::uint32_t idCount = 0;

    // Pointers are compared by address, so an object swapped for another with the same values
    // counts as a change.
    bool operator==(const Seen& other) const {
        return textResult == other.textResult && text == other.text &&
               properties == other.properties && color == other.color && id == other.id &&
               propertiesCount == other.propertiesCount && colorCount == other.colorCount &&
               idCount == other.idCount;
    }
};

// The pointers in the result are borrowed. Reading them raises no count, so two looks at an
// unchanged text are equal, and they stay usable only while the text or some other holder keeps
// the objects.
Seen Look(VELMDefaultVisualizationText& text) {
    Seen seen;
    VELMString string;
    // The result is recorded and not asserted, because the refused calls below are also tried on
    // texts that were never filled, where this getter fails.
    seen.textResult = text.GetText(string, seen.properties, seen.color);
    seen.text = string.toUTF8();
    text.GetEntityID(seen.id);
    // An unfilled text hands back null here, so the pointer has to be tested before its count is
    // read.
    seen.propertiesCount = seen.properties ? seen.properties->GetReferenceCount() : 0;
    seen.colorCount = seen.color ? seen.color->GetReferenceCount() : 0;
    seen.idCount = seen.id ? seen.id->GetReferenceCount() : 0;
    return seen;
}

TEST(Text, NewTextHoldsNothing) {
    VELMDefaultVisualizationText text;
    // The out parameters start with content and non-null pointers. A getter that fails without
    // touching them would then be caught, which null starting values could not show.
    VELMString string("left over");
    // These live on the stack at count 0 and serve only as stale addresses. The getter has to
    // overwrite the pointers without releasing what they point at.
    VELMDefaultVisualizationTextProperties scratchProperties;
    VELMDefaultVisualizationColor scratchColor;
    VELMVisualizationTextProperties* properties = &scratchProperties;
    VELMVisualizationColor* color = &scratchColor;
    EXPECT_EQ(text.GetText(string, properties, color), VELM_RESULT_FAILURE);
    EXPECT_EQ(string.length(), 0);
    EXPECT_EQ(properties, nullptr);
    EXPECT_EQ(color, nullptr);
    VELMDefaultVisualizationEntityID scratchID;
    VELMVisualizationEntityID* id = &scratchID;
    EXPECT_EQ(text.GetEntityID(id), VELM_RESULT_FAILURE);
    EXPECT_EQ(id, nullptr);
    VELMString pid;
    EXPECT_EQ(text.GetPID(pid), VELM_RESULT_FAILURE);
    VELMString type;
    // The type name does not depend on the fill, so it is the one query here that succeeds on an
    // empty text.
    EXPECT_EQ(text.GetType(type), VELM_RESULT_SUCCESS);
    EXPECT_EQ(type.toUTF8(), "VELMVisualizationText");
}

TEST(Text, FilledWithoutColorOrIdentifierGetsUndefinedOnes) {
    VELMDefaultVisualizationTextPropertiesHandle placed(PlacedAt(1, 2, 3));
    VELMDefaultVisualizationText text;
    // The string mixes ASCII with characters that take two and three bytes in UTF-8, so a
    // conversion that drops or narrows characters shows up when the text is read back.
    ASSERT_EQ(text.SetText("Ø 12 ◆ A", placed, nullptr, nullptr), VELM_RESULT_SUCCESS);
    VELMString string;
    VELMVisualizationTextProperties* properties = nullptr;
    VELMVisualizationColor* color = nullptr;
    ASSERT_EQ(text.GetText(string, properties, color), VELM_RESULT_SUCCESS);
    EXPECT_EQ(string.toUTF8(), "Ø 12 ◆ A");
    EXPECT_EQ(properties, static_cast<VELMDefaultVisualizationTextProperties*>(placed));
    // One count belongs to the handle and one to the text; a getter that raised the count for its
    // caller would make it 3.
    EXPECT_EQ(placed->GetReferenceCount(), 2u);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->GetReferenceCount(), 1u) << "held by the text alone";
    std::uint16_t rgb[3];
    std::uint16_t alpha = 0;
    // The color made for the text exists but carries no value: asking the text for it succeeds,
    // while asking the color for its channels or alpha fails. Readers have to check both results.
    EXPECT_EQ(color->GetRGBColor(rgb), VELM_RESULT_FAILURE);
    EXPECT_EQ(color->GetAlpha(alpha), VELM_RESULT_FAILURE);
    VELMVisualizationEntityID* id = nullptr;
    ASSERT_EQ(text.GetEntityID(id), VELM_RESULT_SUCCESS);
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->GetReferenceCount(), 1u);
    std::int32_t number = 0;
    VELMString name;
    // The identifier made for the text is likewise undefined, in its number form and in its string
    // form.
    EXPECT_EQ(id->GetLongEntityID(number), VELM_RESULT_FAILURE);
    EXPECT_EQ(id->GetStringEntityID(name), VELM_RESULT_FAILURE);
}

TEST(Text, GivenColorAndIdentifierAreSharedNotCopied) {
    VELMDefaultVisualizationTextPropertiesHandle placed(PlacedAt(0, 0, 0));
    VELMDefaultVisualizationColorHandle red(new VELMDefaultVisualizationColor);
    const std::uint16_t channels[3] = {255, 0, 0};
    red->SetRGBColor(channels);
    VELMDefaultVisualizationEntityIDHandle tag(new VELMDefaultVisualizationEntityID);
    tag->SetLongEntityID(42);
    VELMDefaultVisualizationText first;
    VELMDefaultVisualizationText second;
    ASSERT_EQ(first.SetText("A", placed, red, tag), VELM_RESULT_SUCCESS);
    ASSERT_EQ(second.SetText("B", placed, red, tag), VELM_RESULT_SUCCESS);
    Seen one = Look(first);
    Seen two = Look(second);
    EXPECT_EQ(one.color, static_cast<VELMDefaultVisualizationColor*>(red));
    EXPECT_EQ(two.color, one.color);
    EXPECT_EQ(one.id, static_cast<VELMDefaultVisualizationEntityID*>(tag));
    EXPECT_EQ(two.id, one.id);
    // The handle and the two texts make 3. A text that copied its arguments would leave each count
    // at 1, and a lending getter adds nothing.
    EXPECT_EQ(red->GetReferenceCount(), 3u);
    EXPECT_EQ(tag->GetReferenceCount(), 3u);
    EXPECT_EQ(placed->GetReferenceCount(), 3u);
}

// Text properties are placement data the text never interprets: whatever floats they hold,
// NaN and infinities included, reach the reader bit for bit.
TEST(Text, NonFinitePlacementPassesThroughUnchanged) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    float anchor[3] = {nan, 1, -inf};
    float direction[3] = {inf, 0, 0};
    float normal[3] = {0, nan, 1};
    VELMDefaultVisualizationTextPropertiesHandle placed(new VELMDefaultVisualizationTextProperties);
    placed->SetTextProperties(anchor, direction, normal);
    VELMDefaultVisualizationText text;
    ASSERT_EQ(text.SetText("x", placed, nullptr, nullptr), VELM_RESULT_SUCCESS);
    VELMString string;
    VELMVisualizationTextProperties* properties = nullptr;
    VELMVisualizationColor* color = nullptr;
    ASSERT_EQ(text.GetText(string, properties, color), VELM_RESULT_SUCCESS);
    // Holds the three vectors one after another: anchor from index 0, direction from 3, normal
    // from 6, the same layout as the expected array.
    float read[9];
    EXPECT_EQ(properties->GetTextProperties(read, read + 3, read + 6), VELM_RESULT_SUCCESS);
    const float expected[9] = {nan, 1, -inf, inf, 0, 0, 0, nan, 1};
    // NaN is unequal to itself, so comparing values would fail even for a perfect copy. Comparing
    // bytes works, and it also tells 0 from -0.
    EXPECT_EQ(std::memcmp(read, expected, sizeof read), 0);
}

TEST(Text, EmptyStringFillsTheTextOnce) {
    VELMDefaultVisualizationTextPropertiesHandle placed(PlacedAt(0, 0, 0));
    VELMDefaultVisualizationText text;
    ASSERT_EQ(text.SetText("", placed, nullptr, nullptr), VELM_RESULT_SUCCESS);
    // Starts with content, so a length of 0 afterwards proves that the getter wrote the empty
    // string.
    VELMString string("not empty");
    VELMVisualizationTextProperties* properties = nullptr;
    VELMVisualizationColor* color = nullptr;
    EXPECT_EQ(text.GetText(string, properties, color), VELM_RESULT_SUCCESS);
    EXPECT_EQ(string.length(), 0);
    EXPECT_NE(properties, nullptr);
    EXPECT_EQ(text.SetText("", placed, nullptr, nullptr), VELM_RESULT_FAILURE)
        << "an empty string still leaves the text filled";
    // The handle and the first fill make 2; a refused second fill that still raised the properties
    // would leave 3.
    EXPECT_EQ(placed->GetReferenceCount(), 2u);
}

// Each case prepares a text, makes one refused call, and expects the stated code with every
// visible part of the text (and every count it holds) as it was before the call.
TEST(Text, RefusedCallsChangeNothing) {
    // One row of the table. The text is filled if asked, then prepared, then act makes the call
    // under test; act also receives fresh properties that it may offer or ignore.
    struct Case {
        const char* name;
        bool fillFirst;
        std::function<void(VELMDefaultVisualizationText&)> prepare;
        std::function<VELMResult(VELMDefaultVisualizationText&, VELMVisualizationTextProperties*)>
            act;
        VELMResult expected;
    };
    // Held by handles for the whole test, so the spares survive each case's text, and a count that
    // a case raised falls back when that text is destroyed.
    VELMDefaultVisualizationColorHandle spareColor(new VELMDefaultVisualizationColor);
    VELMDefaultVisualizationEntityIDHandle spareID(new VELMDefaultVisualizationEntityID);
    auto none = [](VELMDefaultVisualizationText&) {};
    const std::vector<Case> cases = {
        {"null properties on an empty text", false, none,
         [](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties*) {
             return t.SetText("A", nullptr, nullptr, nullptr);
         },
         VELM_RESULT_INVALID_ARGUMENT},
        {"null properties on a filled text", true, none,
         [](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties*) {
             // The text is already filled, yet the expected code is the one for a bad argument:
             // the null check outranks the check for a second fill.
             return t.SetText("A", nullptr, nullptr, nullptr);
         },
         VELM_RESULT_INVALID_ARGUMENT},
        {"second fill", true, none,
         [&](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties* p) {
             // Offers new properties, color and identifier together, so the counts of all three
             // would reveal a refusal that comes after something was taken.
             return t.SetText("B", p, spareColor, spareID);
         },
         VELM_RESULT_FAILURE},
        {"fill after a color was set", false,
         [&](VELMDefaultVisualizationText& t) { t.SetTextColor(spareColor); },
         [](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties* p) {
             // This text holds a color but neither string nor properties. The color alone is
             // enough to make the fill refuse, so callers have to fill first and recolor
             // afterwards.
             return t.SetText("B", p, nullptr, nullptr);
         },
         VELM_RESULT_FAILURE},
        {"fill after an identifier was set", false,
         [&](VELMDefaultVisualizationText& t) { t.SetEntityID(spareID); },
         [](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties* p) {
             // The same holds for an identifier set before the fill, even though the text shows no
             // string yet.
             return t.SetText("B", p, nullptr, nullptr);
         },
         VELM_RESULT_FAILURE},
        {"null color on a filled text", true, none,
         [](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties*) {
             return t.SetTextColor(nullptr);
         },
         VELM_RESULT_INVALID_ARGUMENT},
        {"null color on an empty text", false, none,
         [](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties*) {
             return t.SetTextColor(nullptr);
         },
         VELM_RESULT_INVALID_ARGUMENT},
        {"null identifier on a filled text", true, none,
         [](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties*) {
             return t.SetEntityID(nullptr);
         },
         VELM_RESULT_INVALID_ARGUMENT},
        {"null identifier on an empty text", false, none,
         [](VELMDefaultVisualizationText& t, VELMVisualizationTextProperties*) {
             return t.SetEntityID(nullptr);
         },
         VELM_RESULT_INVALID_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text may hold the first properties while the act is offered the other ones. Two
        // distinct objects make a wrongful replacement visible in the pointer comparison.
        VELMDefaultVisualizationTextPropertiesHandle first(PlacedAt(1, 1, 1));
        VELMDefaultVisualizationTextPropertiesHandle other(PlacedAt(2, 2, 2));
        VELMDefaultVisualizationText text;
        if (c.fillFirst) {
            // A failed ASSERT leaves the whole test and skips the remaining cases, whereas the
            // EXPECT lines below let the loop go on.
            ASSERT_EQ(text.SetText("first", first, nullptr, nullptr), VELM_RESULT_SUCCESS);
        }
        c.prepare(text);
        const Seen before = Look(text);
        // Read after prepare, which may have given a spare to the text: the color then stands at
        // 2, handle and text, and otherwise at 1.
        const std::uint32_t spareColorCount = spareColor->GetReferenceCount();
        const std::uint32_t spareIDCount = spareID->GetReferenceCount();
        EXPECT_EQ(c.act(text, other), c.expected);
        EXPECT_TRUE(Look(text) == before);
        EXPECT_EQ(other->GetReferenceCount(), 1u) << "the refused properties were not taken";
        EXPECT_EQ(spareColor->GetReferenceCount(), spareColorCount);
        EXPECT_EQ(spareID->GetReferenceCount(), spareIDCount);
    }
}

TEST(Text, RefusedFillWithNullPropertiesLeavesTheTextFillable) {
    VELMDefaultVisualizationTextPropertiesHandle placed(PlacedAt(0, 0, 0));
    VELMDefaultVisualizationText text;
    // A refusal over a null argument must not use up the one fill that a text accepts, so the same
    // text takes valid properties right after it.
    EXPECT_EQ(text.SetText("A", nullptr, nullptr, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(text.SetText("A", placed, nullptr, nullptr), VELM_RESULT_SUCCESS);
}

TEST(Text, SharedPropertiesLiveUntilTheLastTextGoes) {
    int destroyed = 0;
    // No handle holds these properties, so their count equals the number of texts that share them
    // and the last text's release deletes them.
    auto* shared = new CountedProperties(&destroyed);
    // The texts are plain pointers, so that each can be deleted at a chosen moment.
    auto* first = new VELMDefaultVisualizationText;
    auto* second = new VELMDefaultVisualizationText;
    auto* third = new VELMDefaultVisualizationText;
    first->SetText("1", shared, nullptr, nullptr);
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    second->SetText("2", shared, nullptr, nullptr);
    third->SetText("3", shared, nullptr, nullptr);
    EXPECT_EQ(shared->GetReferenceCount(), 3u);
    // The texts go in the order second, first, third, which differs from the order of filling: the
    // properties' life depends on the count and not on who took them first.
    delete second;
    EXPECT_EQ(shared->GetReferenceCount(), 2u);
    delete first;
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    EXPECT_EQ(destroyed, 0);
    // From here on the shared pointer dangles; only the counter may still be read.
    delete third;
    EXPECT_EQ(destroyed, 1) << "deleted with the last text, once";
}

TEST(Text, DestructionReleasesEveryMemberOnce) {
    int destroyed = 0;
    {
        VELMDefaultVisualizationTextHandle text(new VELMDefaultVisualizationText);
        // The three objects are created in the call and have no other holder. They share one
        // counter, so the final 3 means one destruction for each of them.
        text->SetText("T", new CountedProperties(&destroyed), new CountedColor(&destroyed),
                      new CountedEntityID(&destroyed));
        text->SetPID("pmi-1");
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 3);
}

TEST(Text, SettingTheHeldColorOrIdentifierAgainKeepsIt) {
    int destroyed = 0;
    {
        VELMDefaultVisualizationTextPropertiesHandle placed(PlacedAt(0, 0, 0));
        VELMDefaultVisualizationText text;
        // The text will be the sole owner of both objects. Setting the same object again would
        // delete it if the old one were released before the new one was raised.
        auto* color = new CountedColor(&destroyed);
        auto* id = new CountedEntityID(&destroyed);
        ASSERT_EQ(text.SetText("T", placed, color, id), VELM_RESULT_SUCCESS);
        EXPECT_EQ(text.SetTextColor(color), VELM_RESULT_SUCCESS);
        EXPECT_EQ(text.SetEntityID(id), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 0);
        EXPECT_EQ(color->GetReferenceCount(), 1u);
        EXPECT_EQ(id->GetReferenceCount(), 1u);
        Seen seen = Look(text);
        EXPECT_EQ(seen.color, color);
        EXPECT_EQ(seen.id, id);

        // A filled text still takes a new color and identifier, letting go of the old ones.
        auto* newColor = new CountedColor(&destroyed);
        // The first color had only the text as holder, so this call deletes it and the color
        // pointer must not be used any more.
        EXPECT_EQ(text.SetTextColor(newColor), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 1);
        EXPECT_EQ(text.SetEntityID(new CountedEntityID(&destroyed)), VELM_RESULT_SUCCESS);
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(Look(text).color, newColor);
    }
    // Two objects went when they were replaced and two more with the text: 2 + 2 = 4. The
    // properties are of the plain class and do not add to the counter.
    EXPECT_EQ(destroyed, 4);
}

// A host that derives from the default text sees the fill's color and identifier arrive
// through its own setters.
TEST(Text, FillGoesThroughTheSetterSlots) {
    struct Recording : VELMDefaultVisualizationText {
        VELMResult SetTextColor(VELMVisualizationColor* color) override {
            colors.push_back(color);
            // Forwarding is what makes the text hold the color; an override that only recorded it
            // would leave the text without one.
            return VELMDefaultVisualizationText::SetTextColor(color);
        }
        VELMResult SetEntityID(VELMVisualizationEntityID* id) override {
            ids.push_back(id);
            return VELMDefaultVisualizationText::SetEntityID(id);
        }
        std::vector<VELMVisualizationColor*> colors;
        std::vector<VELMVisualizationEntityID*> ids;
    };
    VELMDefaultVisualizationTextPropertiesHandle placed(PlacedAt(0, 0, 0));
    VELMDefaultVisualizationColorHandle given(new VELMDefaultVisualizationColor);
    Recording text;
    // The color is given and the identifier is left null, so one call covers both ways: an object
    // passed on and an object created by the fill.
    ASSERT_EQ(text.SetText("T", placed, given, nullptr), VELM_RESULT_SUCCESS);
    // Checks that the setter ran once, and guards the index on the next line.
    ASSERT_EQ(text.colors.size(), 1u);
    EXPECT_EQ(text.colors[0], static_cast<VELMDefaultVisualizationColor*>(given));
    ASSERT_EQ(text.ids.size(), 1u);
    VELMVisualizationEntityID* held = nullptr;
    text.GetEntityID(held);
    EXPECT_EQ(text.ids[0], held) << "the created identifier, passed through the slot";
}

// Setters that keep nothing: the fill still succeeds, and the color and identifier made for it
// are deleted again instead of leaked (the sanitizer and memcheck runs would report them).
TEST(Text, StandInsThatNoSetterTookAreDeleted) {
    struct Refusing : VELMDefaultVisualizationText {
        VELMResult SetTextColor(VELMVisualizationColor*) override { return VELM_RESULT_FAILURE; }
        VELMResult SetEntityID(VELMVisualizationEntityID*) override { return VELM_RESULT_FAILURE; }
    };
    VELMDefaultVisualizationTextPropertiesHandle placed(PlacedAt(0, 0, 0));
    Refusing text;
    // The fill reports success although both setters answered with failure, so its result does not
    // tell whether the color and identifier were kept.
    ASSERT_EQ(text.SetText("T", placed, nullptr, nullptr), VELM_RESULT_SUCCESS);
    const Seen seen = Look(text);
    EXPECT_EQ(seen.text, "T");
    // Null here shows that the fill stores the color through the setter alone and does not write
    // the member behind the override's back.
    EXPECT_EQ(seen.color, nullptr);
    EXPECT_EQ(seen.id, nullptr);
}

TEST(Text, PidIsKeptAsGiven) {
    VELMDefaultVisualizationText text;
    VELMString pid;
    EXPECT_EQ(text.SetPID("note-7"), VELM_RESULT_SUCCESS);
    EXPECT_EQ(text.GetPID(pid), VELM_RESULT_SUCCESS);
    EXPECT_EQ(pid.toUTF8(), "note-7");
    EXPECT_EQ(text.SetPID(""), VELM_RESULT_SUCCESS);
    // An empty PID is accepted but reads back as missing, so readers cannot tell it from one that
    // was never set.
    EXPECT_EQ(text.GetPID(pid), VELM_RESULT_FAILURE);
    VELMDefaultVisualizationTextPropertiesHandle placed(PlacedAt(0, 0, 0));
    EXPECT_EQ(text.SetText("T", placed, nullptr, nullptr), VELM_RESULT_SUCCESS)
        << "a PID does not fill the text";
}
} // namespace

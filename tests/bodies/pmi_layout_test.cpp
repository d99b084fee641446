// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "bodies/PMIFixtures.h"

namespace {
// The diamond that joins cell contents, in UTF-8.
#define SEP "\u25C6"

const Float3 kAlongX = {1, 0, 0};
const Float3 kUpZ = {0, 0, 1};

using Strings_t = std::vector<std::string>;

// The four-line frame of x = 0, 10, 20, 30 with one text anchored at (1, 1, 0).
class FourLineFrame : public ::testing::Test {
protected:
    VELMDefaultVisualizationPMIBodyHandle body{new VELMDefaultVisualizationPMIBody};

    VELMVisualizationTextProperties* AddText(const char* utf8, Float3 anchor = {1, 1, 0}) {
        VELMVisualizationTextProperties* properties = NewPlacement(anchor, kAlongX, kUpZ);
        body->AddText(NewText(utf8, properties));
        return properties;
    }
};

TEST_F(FourLineFrame, SplitsIntoTheCellsAtTheAnchorsOffsetFromEachBorder) {
    AddFourLineFrame(*body);
    VELMVisualizationTextPropertiesHandle source(AddText("A" SEP "B" SEP "C"));
    const std::vector<LaidOutText> texts = ReadTexts(*body);
    ASSERT_EQ(Strings(texts), (Strings_t{"A", "B", "C"}));
    EXPECT_EQ(texts[0].properties, static_cast<VELMVisualizationTextProperties*>(source))
        << "the first cell keeps the text's placement";
    EXPECT_EQ(texts[0].anchor, (Float3{1, 1, 0}));
    // margins 1 and 1 from the start of the first line, applied at the start of each border
    EXPECT_EQ(texts[1].anchor, (Float3{11, 1, 0}));
    EXPECT_EQ(texts[2].anchor, (Float3{21, 1, 0}));
    for (int i = 1; i < 3; ++i) {
        EXPECT_NE(texts[i].properties, static_cast<VELMVisualizationTextProperties*>(source)) << i;
        EXPECT_EQ(texts[i].direction, kAlongX) << i;
        EXPECT_EQ(texts[i].normal, kUpZ) << i;
        EXPECT_FALSE(texts[i].hasFont) << i;
    }
}

TEST_F(FourLineFrame, AnchorHalfwayUpLandsAtTheEndsOfTheFurtherBorders) {
    AddFourLineFrame(*body);
    AddText("A" SEP "B" SEP "C", {1, 2.5f, 0});
    const std::vector<LaidOutText> texts = ReadTexts(*body);
    ASSERT_EQ(Strings(texts), (Strings_t{"A", "B", "C"}));
    // margins 1 and 0 from the middle of the first line; the anchor is equally far from both
    // ends of every further line, so each is measured from its end point
    EXPECT_EQ(texts[1].anchor, (Float3{11, 5, 0}));
    EXPECT_EQ(texts[2].anchor, (Float3{21, 5, 0}));
}

TEST_F(FourLineFrame, TextsThatDoNotFitTheFrameStayAsTheyAre) {
    struct Case {
        const char* what;
        const char* string;
        Float3 thirdFrom, thirdTo;
    };
    const Case cases[] = {
        {"two substrings, four lines", "A" SEP "B", {20, 0, 0}, {20, 5, 0}},
        {"four substrings, four lines", "A" SEP "B" SEP "C" SEP "D", {20, 0, 0}, {20, 5, 0}},
        {"no separator", "A", {20, 0, 0}, {20, 5, 0}},
        {"half-height line beside the anchor's height",
         "A" SEP "B" SEP "C",
         {20, 3, 0},
         {20, 5.5f, 0}},
        {"line of another length", "A" SEP "B" SEP "C", {20, 0, 0}, {20, 4, 0}},
    };
    for (const Case& c : cases) {
        VELMDefaultVisualizationPMIBodyHandle one(new VELMDefaultVisualizationPMIBody);
        AddFourLineFrame(*one, c.thirdFrom, c.thirdTo);
        VELMVisualizationTextHandle source(
            NewText(c.string, NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
        one->AddText(source);
        const std::vector<LaidOutText> texts = ReadTexts(*one);
        ASSERT_EQ(texts.size(), 1u) << c.what;
        EXPECT_EQ(texts[0].text, c.string) << c.what;
        VELMVisualizationText* listed = nullptr;
        one->GetText(0, listed);
        EXPECT_EQ(listed, static_cast<VELMVisualizationText*>(source))
            << c.what << ": the very same text";
    }
}

TEST_F(FourLineFrame, HalfHeightLineSpanningTheAnchorIsABorder) {
    AddFourLineFrame(*body, {20, 0, 0}, {20, 2.5f, 0});
    AddText("A" SEP "B" SEP "C");
    const std::vector<LaidOutText> texts = ReadTexts(*body);
    ASSERT_EQ(Strings(texts), (Strings_t{"A", "B", "C"}));
    EXPECT_EQ(texts[2].anchor, (Float3{21, 1, 0}));
}

TEST_F(FourLineFrame, LinesBeforeTheAnchorsCellAreDropped) {
    body->AddWire(NewLine({-10, 0, 0}, {-10, 5, 0}));
    AddFourLineFrame(*body);
    AddText("A" SEP "B" SEP "C");
    const std::vector<LaidOutText> texts = ReadTexts(*body);
    ASSERT_EQ(Strings(texts), (Strings_t{"A", "B", "C"}));
    EXPECT_EQ(texts[1].anchor, (Float3{11, 1, 0}));
}

TEST_F(FourLineFrame, FirstBorderDrawnTwiceCountsOnce) {
    // Equally close lines: the later one is the first border, so the earlier one sorts before
    // it and is dropped.
    body->AddWire(NewLine({0, 0, 0}, {0, 5, 0}));
    AddFourLineFrame(*body);
    AddText("A" SEP "B" SEP "C");
    EXPECT_EQ(Strings(ReadTexts(*body)), (Strings_t{"A", "B", "C"}));
}

TEST_F(FourLineFrame, EmptyCellsKeepTheirPlaces) {
    AddFourLineFrame(*body);
    AddText(SEP "B" SEP);
    const std::vector<LaidOutText> texts = ReadTexts(*body);
    ASSERT_EQ(Strings(texts), (Strings_t{"", "B", ""}));
    EXPECT_EQ(texts[2].anchor, (Float3{21, 1, 0}));
}

TEST(PMILayout, ClosedWireContributesItsClosingLine) {
    // A rectangle x 0..10, y 0..5 drawn as one polyline, its left side only as the closing
    // line from (0, 5) back to (0, 0); then the lines at x = 20 and 30.
    for (const int format : {1, 2, 3}) {
        VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
        body->AddWire(NewPolyline({0, 0, 0, 10, 0, 0, 10, 5, 0, 0, 5, 0}, format, {0, 3, 6, 9}));
        body->AddWire(NewLine({20, 0, 0}, {20, 5, 0}));
        body->AddWire(NewLine({30, 0, 0}, {30, 5, 0}));
        body->AddText(NewText("A" SEP "B" SEP "C", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
        const std::vector<LaidOutText> texts = ReadTexts(*body);
        if (format == 1) {
            EXPECT_EQ(Strings(texts), (Strings_t{"A" SEP "B" SEP "C"})) << "open: 3 lines";
            continue;
        }
        ASSERT_EQ(Strings(texts), (Strings_t{"A", "B", "C"})) << format;
        // the closing line runs downwards, so its end point is the base: margins 1 and 1
        EXPECT_EQ(texts[1].anchor, (Float3{11, 1, 0})) << format;
        EXPECT_EQ(texts[2].anchor, (Float3{21, 1, 0})) << format;
    }
}

TEST(PMILayout, FramesInOtherPlanesAndDirections) {
    struct Case {
        const char* what;
        std::vector<std::pair<Float3, Float3>> lines;
        Float3 anchor, direction, normal;
        const char* string;
        std::vector<Float3> anchors; // of the appended texts
    };
    const Case cases[] = {
        // Plane x = 2, text along +y, cells 6 wide, lines 4 high along z. Margins from the
        // start (2, 0, 0) of the first line: 1 along y, 0.5 along z.
        {"plane x = 2 along y",
         {{{2, 0, 0}, {2, 0, 4}},
          {{2, 6, 0}, {2, 6, 4}},
          {{2, 12, 0}, {2, 12, 4}},
          {{2, 0, 0}, {2, 12, 0}},
          {{2, 0, 4}, {2, 12, 4}}},
         {2, 1, 0.5f},
         {0, 1, 0},
         {1, 0, 0},
         "A" SEP "B",
         {{2, 7, 0.5f}}},
        // Plane z = 0, text along -x, cells 8 wide, lines 3 high. The anchor is nearest the
        // middle of the first line: margins 1 and 0.5, applied from the start of each further
        // line, which lands half a unit up, not at the anchor's height.
        {"plane z = 0 along -x",
         {{{0, 0, 0}, {0, 3, 0}}, {{-8, 0, 0}, {-8, 3, 0}}, {{-16, 0, 0}, {-16, 3, 0}}},
         {-1, 1, 0},
         {-1, 0, 0},
         {0, 0, -1},
         "A" SEP "B",
         {{-9, 0.5f, 0}}},
        // Plane y = -3, text along +z, lines drawn downwards along x, cells 5 wide. Margins from
        // the end (1, -3, 0) of the first line: 1 along z, 0.5 along x; the further lines are
        // measured from their start points and moved towards -x.
        {"plane y = -3 along z",
         {{{4, -3, 0}, {1, -3, 0}},
          {{4, -3, 5}, {1, -3, 5}},
          {{4, -3, 10}, {1, -3, 10}},
          {{4, -3, 15}, {1, -3, 15}}},
         {1.5f, -3, 1},
         {0, 0, 1},
         {0, 1, 0},
         "A" SEP "B" SEP "C",
         {{3.5f, -3, 6}, {3.5f, -3, 11}}},
    };
    for (const Case& c : cases) {
        VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
        for (const auto& line : c.lines) {
            body->AddWire(NewLine(line.first, line.second));
        }
        body->AddText(NewText(c.string, NewPlacement(c.anchor, c.direction, c.normal)));
        const std::vector<LaidOutText> texts = ReadTexts(*body);
        ASSERT_EQ(texts.size(), c.anchors.size() + 1) << c.what;
        EXPECT_EQ(texts[0].anchor, c.anchor) << c.what;
        for (std::size_t i = 0; i < c.anchors.size(); ++i) {
            EXPECT_EQ(texts[i + 1].anchor, c.anchors[i]) << c.what << " text " << i + 1;
            EXPECT_EQ(texts[i + 1].direction, c.direction) << c.what;
            EXPECT_EQ(texts[i + 1].normal, c.normal) << c.what;
        }
    }
}

TEST(PMILayout, LinesWithAnIndexOutsideTheirCoordinatesAreLeftOut) {
    // The line at x = 30 is drawn by a polyline of two points (6 floats) whose definition also
    // names points it does not have; the lines through them are ignored, the line 0-3 counts.
    const std::vector<std::vector<int>> definitions = {
        {0, 3, 6}, {-3, 0, 3}, {0, 3, 4}, {0, 3, INT_MAX}, {INT_MIN, 0, 3}, {0, 3, 9, -3}};
    for (const std::vector<int>& indices : definitions) {
        for (const int format : {1, 2}) {
            VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
            body->AddWire(NewLine({0, 0, 0}, {0, 5, 0}));
            body->AddWire(NewLine({10, 0, 0}, {10, 5, 0}));
            body->AddWire(NewLine({20, 0, 0}, {20, 5, 0}));
            body->AddWire(NewPolyline({30, 0, 0, 30, 5, 0}, format, indices));
            body->AddWire(NewPolyline({40, 0, 0, 40, 5, 0}, format, {6, 9}));
            body->AddText(NewText("A" SEP "B" SEP "C", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
            const std::vector<LaidOutText> texts = ReadTexts(*body);
            ASSERT_EQ(Strings(texts), (Strings_t{"A", "B", "C"}))
                << indices[0] << " " << indices[2] << " format " << format;
            EXPECT_EQ(texts[2].anchor, (Float3{21, 1, 0}));
        }
    }
}

TEST(PMILayout, ReplacedTextsKeepTheirIndexAndNewOnesFollowAllEarlierTexts) {
    VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
    AddFourLineFrame(*body);
    body->AddText(NewText("A" SEP "B" SEP "C", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
    body->AddText(NewText("plain", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
    // Anchored in the second cell: the first border is x = 10, and the anchor is nearest the
    // middle of it, so the margins are 2 and 0.5.
    body->AddText(NewText("D" SEP "E", NewPlacement({12, 2, 0}, kAlongX, kUpZ)));
    const std::vector<LaidOutText> texts = ReadTexts(*body);
    ASSERT_EQ(Strings(texts), (Strings_t{"A", "plain", "D", "B", "C", "E"}));
    EXPECT_EQ(texts[5].anchor, (Float3{22, 0.5f, 0}));
}

TEST(PMILayout, TextsWithoutFrameOrPlacementStayAsTheyAre) {
    // no wires at all, and a wire without geometry
    for (const bool plainWire : {false, true}) {
        VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
        if (plainWire) {
            body->AddWire(new VELMDefaultVisualizationWire);
        }
        body->AddText(NewText("A" SEP "B", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
        EXPECT_EQ(Strings(ReadTexts(*body)), (Strings_t{"A" SEP "B"})) << plainWire;
    }
    // a text never filled, and properties never placed
    VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
    AddFourLineFrame(*body);
    body->AddText(new VELMDefaultVisualizationText);
    body->AddText(NewText("A" SEP "B" SEP "C", new VELMDefaultVisualizationTextProperties));
    EXPECT_EQ(Strings(ReadTexts(*body)), (Strings_t{"", "A" SEP "B" SEP "C"}));
}

TEST(PMILayout, RunsOnceAndNeverSplitsLaterTexts) {
    VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
    AddFourLineFrame(*body);
    body->AddText(NewText("A" SEP "B" SEP "C", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
    int count = 0;
    EXPECT_EQ(body->GetTextCount(count), VELM_RESULT_SUCCESS);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(body->GetTextCount(count), VELM_RESULT_SUCCESS);
    EXPECT_EQ(count, 3) << "the second call lays out nothing";
    EXPECT_EQ(body->AddText(NewText("D" SEP "E" SEP "F", NewPlacement({1, 1, 0}, kAlongX, kUpZ))),
              VELM_RESULT_SUCCESS);
    EXPECT_EQ(Strings(ReadTexts(*body)), (Strings_t{"A", "B", "C", "D" SEP "E" SEP "F"}));
}

TEST(PMILayout, GetTextOutsideTheTextsDoesNotLayOut) {
    VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
    AddFourLineFrame(*body);
    body->AddText(NewText("A" SEP "B" SEP "C", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
    for (const int index : {-1, 1, 2, INT_MAX}) {
        VELMDefaultVisualizationText stale;
        VELMVisualizationText* text = &stale;
        EXPECT_EQ(body->GetText(index, text), VELM_RESULT_INVALID_ARGUMENT) << index;
        EXPECT_EQ(text, nullptr);
    }
    // still unresolved: a text added now is laid out too
    body->AddText(NewText("D" SEP "E" SEP "F", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
    VELMVisualizationText* text = nullptr;
    EXPECT_EQ(body->GetText(1, text), VELM_RESULT_SUCCESS) << "a valid index lays out";
    EXPECT_EQ(Strings(ReadTexts(*body)), (Strings_t{"A", "D", "B", "C", "E", "F"}));
}

TEST(PMILayout, ReplacedTextIsReleasedAndEveryNewObjectWithTheBody) {
    using CountedText = DestructionCounter<VELMDefaultVisualizationText>;
    using CountedPlacement = DestructionCounter<VELMDefaultVisualizationTextProperties>;
    int textsDestroyed = 0;
    int placementsDestroyed = 0;
    auto* placement = new CountedPlacement(&placementsDestroyed);
    VELMVisualizationTextPropertiesHandle placementHolder(placement);
    VELMVisualizationTextHandle holder;
    Float3 anchor = {1, 1, 0}, direction = kAlongX, normal = kUpZ;
    placement->SetTextProperties(anchor.data(), direction.data(), normal.data());
    VELMVisualizationFontHandle font(new VELMDefaultVisualizationFont);
    placement->SetFont(font);
    {
        VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
        AddFourLineFrame(*body);
        auto* kept = new CountedText(&textsDestroyed);
        kept->SetText("A" SEP "B" SEP "C", placement, nullptr, nullptr);
        auto* dropped = new CountedText(&textsDestroyed);
        dropped->SetText("D" SEP "E" SEP "F", placement, nullptr, nullptr);
        holder = kept;
        body->AddText(kept);
        body->AddText(dropped);

        const std::vector<LaidOutText> texts = ReadTexts(*body);
        ASSERT_EQ(Strings(texts), (Strings_t{"A", "D", "B", "C", "E", "F"}));
        EXPECT_EQ(textsDestroyed, 1) << "the body held the second source text alone";
        EXPECT_EQ(kept->GetReferenceCount(), 1u) << "the caller's handle is its last holder";
        VELMString string;
        VELMVisualizationTextProperties* properties = nullptr;
        VELMVisualizationColor* color = nullptr;
        kept->GetText(string, properties, color);
        EXPECT_EQ(string.toUTF8(), "A" SEP "B" SEP "C") << "the released source is untouched";
        // the caller, the first source and the two replacements share the placement
        EXPECT_EQ(placement->GetReferenceCount(), 4u);
        EXPECT_TRUE(texts[0].hasFont && texts[1].hasFont) << "the placement keeps its font";

        // every new text has a color and an identifier of its own
        for (int i = 0; i < 6; ++i) {
            VELMVisualizationText* text = nullptr;
            body->GetText(i, text);
            VELMVisualizationEntityID* id = nullptr;
            EXPECT_EQ(text->GetEntityID(id), VELM_RESULT_SUCCESS) << i;
            text->GetText(string, properties, color);
            EXPECT_NE(color, nullptr) << i;
            EXPECT_EQ(text->GetReferenceCount(), 1u) << i << ": held once, by the body";
        }
    }
    EXPECT_EQ(textsDestroyed, 1) << "the caller's handle still holds the first source";
    EXPECT_EQ(placementsDestroyed, 0);
    EXPECT_EQ(placement->GetReferenceCount(), 2u) << "the caller and the first source";
    EXPECT_EQ(font->GetReferenceCount(), 2u);
}

#if defined(__GLIBC__)
// Bytes in use on glibc's heap, or -1 where that heap is not the one in use (a sanitizer's or
// a checker's allocator, which glibc's figures do not see).
long long HeapBytesInUse() {
    const auto inUse = [] {
        const struct mallinfo2 info = mallinfo2();
        return static_cast<long long>(info.uordblks + info.hblkhd);
    };
    const long long before = inUse();
    // Kept in a volatile so that the compiler cannot leave the allocation out.
    void* volatile probe = std::malloc(1 << 16);
    const long long during = inUse();
    std::free(probe);
    return during - before >= (1 << 16) ? inUse() : -1;
}
#endif

// The frame lines are looked for among all of a body's wires and serve the layout alone: once it
// has run, their room goes with it, however many wires the body has.
TEST(PMILayout, KeepsNoRoomForFrameLinesAfterItRuns) {
#if defined(__GLIBC__)
    VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
    AddFourLineFrame(*body);
    constexpr int kLeaders = 2000;
    for (int i = 0; i < kLeaders; ++i) {
        const float x = static_cast<float>(40 + i);
        body->AddWire(NewLine({x, 0, 0}, {x + 3, 4, 0})); // slanted: never a cell border
    }
    body->AddText(NewText("A" SEP "B" SEP "C", NewPlacement({1, 1, 0}, kAlongX, kUpZ)));
    const long long before = HeapBytesInUse();
    if (before < 0) {
        GTEST_SKIP() << "glibc's heap is not the allocator in use";
    }
    int count = 0;
    ASSERT_EQ(body->GetTextCount(count), VELM_RESULT_SUCCESS);
    ASSERT_EQ(count, 3);
    const long long added = HeapBytesInUse() - before;
    // Room for a segment of every wire is what the search reserves; the two new texts and their
    // parts are a small fraction of it.
    EXPECT_LT(added, static_cast<long long>(kLeaders * sizeof(VELMVisualizationLineSegment)) / 8)
        << added << " bytes kept after the layout";
#else
    GTEST_SKIP() << "measured on glibc's heap only";
#endif
}

} // namespace

// SPDX-License-Identifier: Apache-2.0
// The stroke font's reader of Hershey .jhf files: glyphs placed as the font draws them (x from
// the glyph's left edge, y up from the baseline), pen lifts honoured, and files it cannot read
// refused with the file, the line and why.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "writers/StrokeFont.h"

namespace {

using velmscene::StrokeFont;

std::string WriteFont(const std::string& name, const std::string& text) {
    const std::filesystem::path dir = VELM_SCENEIO_TEST_SCRATCH;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// The space and the exclamation mark of the roman simplex font, as hershey-fonts-data has them;
// the points below are those libhersheyfont gives for the same lines.
const char kSpace[] = "  699  1JZ";
const char kExclamation[] = "  714  9MWRFRT RRYQZR[SZRY";

TEST(StrokeFontFile, PlacesEachStrokeFromTheLeftEdgeAndTheBaseline) {
    std::string error;
    const auto font = StrokeFont::Load(
        WriteFont("two.jhf", std::string(kSpace) + "\r\n" + kExclamation + "\n"), error);
    ASSERT_NE(font, nullptr) << error;
    std::vector<float> segments;
    // '!' twice: the second starts one advance (the glyph's width, 10) further along.
    EXPECT_FLOAT_EQ(font->Strokes("!!", segments), 20.0f);
    const std::vector<float> bang = {5, 21, 5, 7, // the stem, then the pen lifts
                                     5, 2,  4, 1, 4, 1, 5, 0, 5, 0, 6, 1, 6, 1, 5, 2};
    ASSERT_EQ(segments.size(), 2 * bang.size());
    for (std::size_t i = 0; i < bang.size(); ++i) {
        EXPECT_EQ(segments[i], bang[i]) << i;
        EXPECT_EQ(segments[bang.size() + i], bang[i] + (i % 2 == 0 ? 10.0f : 0.0f)) << i;
    }
    // The space draws nothing and advances 16; '"' is not in this file: an empty box.
    segments.clear();
    EXPECT_FLOAT_EQ(font->Strokes(" ", segments), 16.0f);
    EXPECT_TRUE(segments.empty());
    EXPECT_FLOAT_EQ(font->Strokes("\"", segments), 16.0f);
    EXPECT_EQ(segments.size(), 16u);
}

TEST(StrokeFontFile, TheInstalledFontDrawsEveryPrintableCharacter) {
    std::string error;
    const StrokeFont* font = StrokeFont::Default(error);
    ASSERT_NE(font, nullptr) << error;
    for (char c = '!'; c <= '~'; ++c) {
        std::vector<float> segments;
        const float advance = font->Strokes(std::string(1, c), segments);
        EXPECT_GT(advance, 0.0f) << c;
        ASSERT_FALSE(segments.empty()) << c;
        for (std::size_t i = 0; i < segments.size(); i += 2) {
            // Within the advance, and from below the descenders to above the capitals.
            EXPECT_GE(segments[i], 0.0f) << c;
            EXPECT_LE(segments[i], advance) << c;
            EXPECT_GE(segments[i + 1], -12.0f) << c;
            EXPECT_LE(segments[i + 1], 1.5f * StrokeFont::kCapHeight) << c;
        }
    }
}

TEST(StrokeFontFile, RefusesWhatIsNotAFontWithTheLineAndWhy) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"", ": holds no glyph"},
        {"  699  1J", ":1: not a glyph"},
        {"  6x9  1JZ", ":1: not a glyph"},
        {"  699  0", ":1: not a glyph"},
        {"  699  2JZ", ":1: glyph 699 says 2 pairs but has 1"},
        {"  699  1JZ\n  714  2MWRF R", ":2: glyph 714 says 2 pairs but has 3"},
        {"  699  1ZJ", ":1: glyph 699 has no edges"},
        {"  714  3MWRF\tR", ":1: glyph 714: column 13 is not a coordinate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = WriteFont("bad.jhf", c.text);
        std::string error;
        EXPECT_EQ(StrokeFont::Load(path, error), nullptr);
        EXPECT_EQ(error.rfind(path + c.says, 0), 0u) << error;
    }
    std::string error;
    EXPECT_EQ(StrokeFont::Load(WriteFont("", "") + "/missing.jhf", error), nullptr);
    EXPECT_NE(error.find("missing.jhf: cannot be read"), std::string::npos) << error;
}

} // namespace

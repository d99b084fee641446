// SPDX-License-Identifier: Apache-2.0
#pragma once

// Stroke glyphs for annotation texts, so that any glTF viewer can show them as lines: the
// Hershey roman simplex font for ASCII (read from its .jhf file, Debian's hershey-fonts-data), and
// strokes of our own for the few symbols annotations write (the tolerance characteristics,
// diameter, degree, plus-minus and the cell separator). A character that neither knows is
// drawn as an empty box, so that nothing of a string disappears without a trace.

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace velmscene {

class StrokeFont {
public:
    // Glyph units: the height of a capital letter above the baseline.
    static constexpr float kCapHeight = 21.0f;

    // The font, loaded once from the roman simplex file found when the library was built;
    // null with error when that file is missing or malformed.
    static const StrokeFont* Default(std::string& error);

    // Reads a Hershey font in the .jhf format: one glyph a line, the first for the space and
    // each next for the next ASCII character; lines past '~' are ignored. Null with error (the
    // file, the line and what is wrong) when the file cannot be read or a line is malformed.
    static std::unique_ptr<StrokeFont> Load(const std::string& path, std::string& error);

    StrokeFont(const StrokeFont&) = delete;
    StrokeFont& operator=(const StrokeFont&) = delete;

    // Appends the strokes of a UTF-8 string as line segments, four floats each (x0, y0, x1, y1)
    // in glyph units: x along the line of text from the pen's start at 0, y up from the
    // baseline. Returns the advance of the whole string.
    float Strokes(const std::string& utf8, std::vector<float>& segments) const;

private:
    // A glyph of the file: its advance and its strokes, as segments like those of Strokes with
    // the pen at 0. A glyph of advance 0 is one the font does not have.
    struct Glyph {
        float advance = 0.0f;
        std::vector<float> segments;
    };
    static constexpr char kFirst = ' ';
    static constexpr char kLast = '~';

    StrokeFont() = default;
    // One line of a .jhf file into glyph (nothing is kept when glyph is null); false with why.
    static bool ParseGlyph(const std::string& line, Glyph* glyph, std::string& why);

    std::array<Glyph, kLast - kFirst + 1> m_glyphs;
};

} // namespace velmscene

#pragma once

// Stroke glyphs for annotation texts, so that any glTF viewer can show them as lines: the
// Hershey roman simplex font for ASCII (Debian's libhersheyfont and hershey-fonts-data), and
// strokes of our own for the few symbols annotations write (the tolerance characteristics,
// diameter, degree, plus-minus and the cell separator). A character that neither knows is
// drawn as an empty box, so that nothing of a string disappears without a trace.

#include <string>
#include <vector>

struct hershey_font;

namespace velmscene {

class StrokeFont {
public:
    // Glyph units: the height of a capital letter above the baseline.
    static constexpr float kCapHeight = 21.0f;

    // The font, loaded once; null with error when the font data is not installed.
    static const StrokeFont* Default(std::string& error);

    StrokeFont(const StrokeFont&) = delete;
    StrokeFont& operator=(const StrokeFont&) = delete;
    ~StrokeFont();

    // Appends the strokes of a UTF-8 string as line segments, four floats each (x0, y0, x1, y1)
    // in glyph units: x along the line of text from the pen's start at 0, y up from the
    // baseline. Returns the advance of the whole string.
    float Strokes(const std::string& utf8, std::vector<float>& segments) const;

private:
    explicit StrokeFont(hershey_font* font) : m_font(font) {}

    hershey_font* m_font;
};

} // namespace velmscene

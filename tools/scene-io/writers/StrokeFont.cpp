// SPDX-License-Identifier: Apache-2.0
#include "writers/StrokeFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>

namespace velmscene {
namespace {

// The pieces of a symbol, in glyph units like the Hershey glyphs (capitals 21 high, the
// baseline at 0).
struct Pen {
    std::vector<float>& segments;
    float x; // the pen's start

    void Line(float x0, float y0, float x1, float y1) {
        segments.insert(segments.end(), {x + x0, y0, x + x1, y1});
    }
    // A closed or open chain through the listed points, x and y in turn.
    void Chain(std::initializer_list<float> xy, bool closed) {
        const float* p = xy.begin();
        const std::size_t n = xy.size() / 2;
        for (std::size_t i = 0; i + 1 < n; ++i) {
            Line(p[2 * i], p[2 * i + 1], p[2 * i + 2], p[2 * i + 3]);
        }
        if (closed && n > 2) {
            Line(p[2 * n - 2], p[2 * n - 1], p[0], p[1]);
        }
    }
    // An arc of a circle from angle a0 to a1 (degrees, counter-clockwise), 24 steps a turn.
    void Arc(float cx, float cy, float r, float a0, float a1) {
        const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) / 15.0f)));
        const double step = (a1 - a0) / steps * M_PI / 180.0;
        const double start = a0 * M_PI / 180.0;
        for (int i = 0; i < steps; ++i) {
            const double t0 = start + i * step;
            const double t1 = t0 + step;
            Line(static_cast<float>(cx + r * std::cos(t0)),
                 static_cast<float>(cy + r * std::sin(t0)),
                 static_cast<float>(cx + r * std::cos(t1)),
                 static_cast<float>(cy + r * std::sin(t1)));
        }
    }
    void Circle(float cx, float cy, float r) { Arc(cx, cy, r, 0.0f, 360.0f); }
};

// Draws one of the symbols annotations write; returns its advance, or 0 when it is not one.
float Symbol(std::uint32_t code, Pen pen) {
    switch (code) {
    case 0x23E5: // flatness: a parallelogram
        pen.Chain({2, 4, 14, 4, 18, 14, 6, 14}, true);
        return 20;
    case 0x23E4: // straightness
        pen.Line(2, 9, 18, 9);
        return 20;
    case 0x25CB: // circularity
        pen.Circle(10, 9, 8);
        return 20;
    case 0x232D: // cylindricity
        pen.Circle(10, 9, 6);
        pen.Line(2, 1, 8, 17);
        pen.Line(12, 1, 18, 17);
        return 20;
    case 0x2312: // profile of a line
        pen.Arc(10, 4, 8, 0, 180);
        return 20;
    case 0x2313: // profile of a surface
        pen.Arc(10, 4, 8, 0, 180);
        pen.Line(2, 4, 18, 4);
        return 20;
    case 0x27C2: // perpendicularity
        pen.Line(10, 2, 10, 18);
        pen.Line(2, 2, 18, 2);
        return 20;
    case 0x2225: // parallelism
        pen.Line(4, 2, 10, 18);
        pen.Line(10, 2, 16, 18);
        return 20;
    case 0x2220: // angularity
        pen.Chain({18, 2, 2, 2, 16, 14}, false);
        return 20;
    case 0x2316: // position
        pen.Circle(10, 9, 6);
        pen.Line(10, 0, 10, 18);
        pen.Line(1, 9, 19, 9);
        return 20;
    case 0x25CE: // concentricity
        pen.Circle(10, 9, 8);
        pen.Circle(10, 9, 4);
        return 20;
    case 0x232F: // symmetry
        pen.Line(5, 4, 15, 4);
        pen.Line(1, 9, 19, 9);
        pen.Line(5, 14, 15, 14);
        return 20;
    case 0x2197: // circular runout
        pen.Line(3, 2, 17, 16);
        pen.Chain({10, 16, 17, 16, 17, 9}, false);
        return 20;
    case 0x2330: // total runout
        pen.Line(2, 2, 18, 2);
        pen.Line(3, 4, 13, 14);
        pen.Line(8, 4, 18, 14);
        pen.Chain({8, 14, 13, 14, 13, 9}, false);
        pen.Chain({13, 14, 18, 14, 18, 9}, false);
        return 20;
    case 0x2300: // diameter
    case 0x00D8:
        pen.Circle(10, 9, 7);
        pen.Line(3, 2, 17, 16);
        return 20;
    case 0x00B0: // degree
        pen.Circle(4, 18, 3);
        return 9;
    case 0x00B1: // plus-minus
        pen.Line(10, 17, 10, 5);
        pen.Line(3, 11, 17, 11);
        pen.Line(3, 2, 17, 2);
        return 20;
    case 0x25C6: // the separator between cells, where a text was not laid out
        pen.Chain({4, 9, 9, 14, 14, 9, 9, 4}, true);
        return 18;
    default:
        return 0;
    }
}

// The next code point of a UTF-8 string; malformed bytes stand for themselves.
std::uint32_t NextCode(const std::string& text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (i + extra >= text.size()) {
        extra = 0;
    }
    std::uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        code = code << 6 | (byte(i + k) & 0x3F);
    }
    i += 1 + extra;
    return code;
}

} // namespace

// A .jhf line: the glyph's number in columns 1-5, the count of coordinate pairs in columns 6-8,
// then the pairs, each coordinate a character whose distance from 'R' is its value: first the
// left and right edges of the glyph, then the strokes' points, " R" lifting the pen between
// strokes. The font's y runs down with the baseline at 9: here x starts at the left edge and
// y runs up from the baseline, as Strokes gives them.
bool StrokeFont::ParseGlyph(const std::string& line, Glyph* glyph, std::string& why) {
    const auto number = [&](std::size_t from, std::size_t size, int& value) {
        value = 0;
        bool digits = false;
        for (std::size_t i = from; i < from + size; ++i) {
            const char c = line[i];
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                digits = true;
            } else if (c != ' ' || digits) {
                return false;
            }
        }
        return digits;
    };
    int glyphNumber = 0;
    int pairs = 0;
    if (line.size() < 10 || !number(0, 5, glyphNumber) || !number(5, 3, pairs) || pairs < 1) {
        why = "not a glyph (a number, a count of pairs and the glyph's edges)";
        return false;
    }
    if (line.size() != 8 + 2 * static_cast<std::size_t>(pairs)) {
        why = "glyph " + std::to_string(glyphNumber) + " says " + std::to_string(pairs) +
              " pairs but has " + std::to_string((line.size() - 8) / 2);
        return false;
    }
    const auto coordinate = [](char c) { return c >= '!' && c <= '~'; };
    const char left = line[8];
    const char right = line[9];
    if (!coordinate(left) || !coordinate(right) || right < left) {
        why = "glyph " + std::to_string(glyphNumber) + " has no edges";
        return false;
    }
    Glyph parsed;
    parsed.advance = static_cast<float>(right - left);
    bool penDown = false;
    float lastX = 0.0f, lastY = 0.0f;
    for (std::size_t i = 10; i < line.size(); i += 2) {
        if (line[i] == ' ' && line[i + 1] == 'R') {
            penDown = false;
            continue;
        }
        if (!coordinate(line[i]) || !coordinate(line[i + 1])) {
            why = "glyph " + std::to_string(glyphNumber) + ": column " + std::to_string(i + 1) +
                  " is not a coordinate";
            return false;
        }
        const float x = static_cast<float>(line[i] - left);
        const float y = static_cast<float>('R' + 9 - line[i + 1]);
        if (penDown) {
            parsed.segments.insert(parsed.segments.end(), {lastX, lastY, x, y});
        }
        lastX = x;
        lastY = y;
        penDown = true;
    }
    if (glyph) {
        *glyph = std::move(parsed);
    }
    return true;
}

const StrokeFont* StrokeFont::Default(std::string& error) {
    // Loaded once per process: the font file is read and parsed on first use only.
    static std::string loadError;
    static const std::unique_ptr<StrokeFont> font = Load(VELM_HERSHEY_FONT, loadError);
    if (!font) {
        error = loadError + " (the Hershey fonts of hershey-fonts-data)";
        return nullptr;
    }
    return font.get();
}

std::unique_ptr<StrokeFont> StrokeFont::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return nullptr;
    }
    std::unique_ptr<StrokeFont> font(new StrokeFont);
    std::string line;
    std::size_t count = 0;
    for (; std::getline(in, line); ++count) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::string why;
        if (!ParseGlyph(line, count < font->m_glyphs.size() ? &font->m_glyphs[count] : nullptr,
                        why)) {
            error = path + ":" + std::to_string(count + 1) + ": " + why;
            return nullptr;
        }
    }
    if (in.bad() || count == 0) {
        error = path + (count == 0 ? ": holds no glyph" : ": cannot be read");
        return nullptr;
    }
    return font;
}

float StrokeFont::Strokes(const std::string& utf8, std::vector<float>& segments) const {
    float x = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t code = NextCode(utf8, i);
        const Glyph* glyph =
            code >= static_cast<std::uint32_t>(kFirst) && code <= static_cast<std::uint32_t>(kLast)
                ? &m_glyphs[code - kFirst]
                : nullptr;
        if (glyph && glyph->advance > 0.0f) {
            for (std::size_t k = 0; k < glyph->segments.size(); k += 2) {
                segments.push_back(x + glyph->segments[k]);
                segments.push_back(glyph->segments[k + 1]);
            }
            x += glyph->advance;
            continue;
        }
        const float advance = Symbol(code, Pen{segments, x});
        if (advance > 0.0f) {
            x += advance;
            continue;
        }
        // Neither a glyph nor a symbol: an empty box of a capital's height.
        Pen{segments, x}.Chain({2, 0, 14, 0, 14, 21, 2, 21}, true);
        x += 16.0f;
    }
    return x;
}

} // namespace velmscene

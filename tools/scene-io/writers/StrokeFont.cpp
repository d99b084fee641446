#include "writers/StrokeFont.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

// The library's header declares C functions without saying so.
extern "C" {
#include <hersheyfont.h>
}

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

const StrokeFont* StrokeFont::Default(std::string& error) {
    // Loaded once per process: the font file is read and parsed on first use only.
    static hershey_font* const font = hershey_font_load("rowmans");
    static const StrokeFont instance(font);
    if (!font) {
        error = "the Hershey font rowmans is not installed (hershey-fonts-data)";
        return nullptr;
    }
    return &instance;
}

StrokeFont::~StrokeFont() {
    if (m_font) {
        hershey_font_free(m_font);
    }
}

float StrokeFont::Strokes(const std::string& utf8, std::vector<float>& segments) const {
    float x = 0.0f;
    for (std::size_t i = 0; i < utf8.size();) {
        const std::uint32_t code = NextCode(utf8, i);
        const hershey_glyph* glyph =
            code >= 32 && code < 127 ? hershey_font_glyph(m_font, static_cast<unsigned char>(code))
                                     : nullptr;
        if (glyph && glyph->width > 0) {
            for (const hershey_path* path = glyph->paths; path; path = path->next) {
                for (int v = 0; v + 1 < path->nverts; ++v) {
                    segments.insert(segments.end(),
                                    {x + path->verts[v].x, static_cast<float>(path->verts[v].y),
                                     x + path->verts[v + 1].x,
                                     static_cast<float>(path->verts[v + 1].y)});
                }
            }
            x += glyph->width;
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

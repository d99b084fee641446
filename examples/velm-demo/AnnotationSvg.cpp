// SPDX-License-Identifier: Apache-2.0
// The annotation picture of the demo. It reads the body through the interfaces only, the way
// a viewer would, so what it draws is what a consumer gets.
#include "AnnotationSvg.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "DemoConsumer.h"

namespace demo {
namespace {

// Working vector in double precision: the library's floats are widened by FromFloats before any
// product or square root is taken.
struct Vec {
    double x = 0, y = 0, z = 0;
};

double Dot(const Vec& a, const Vec& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
// Right-handed product, so the order of the arguments sets the sign: (0,0,1) with (1,0,0) gives
// (0,1,0), which is how ReadTexts gets "up" from the normal and the text direction.
Vec Cross(const Vec& a, const Vec& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Scales v to length 1 in place. On false v is left as it was, so the caller must test the result
// before relying on a unit vector.
bool Normalize(Vec& v) {
    const double length = std::sqrt(Dot(v, v));
    // A zero length would divide by zero; isfinite also turns away NaN and lengths that became
    // infinite.
    if (!(length > 0) || !std::isfinite(length)) {
        return false;
    }
    v = {v.x / length, v.y / length, v.z / length};
    return true;
}
Vec FromFloats(const float* xyz) {
    return {xyz[0], xyz[1], xyz[2]};
}

// A point of the picture: along the text direction, and up in the text's plane.
struct Flat {
    double s = 0, t = 0;
};

// One wire after projection. With closed set, Write uses an SVG polygon, which draws the last
// segment back to the first point without that point being repeated.
struct Chain {
    std::vector<Flat> points;
    bool closed = false;
    std::string color;
};

// One text after projection. A height of FLT_MAX means "not known": ReadTexts tries to fill it
// from another label, and Write has its own fallback for what remains.
struct Label {
    std::string text;
    Flat anchor;
    double angle = 0; // degrees, counter-clockwise from the picture's s axis
    float height = FLT_MAX;
};

// Makes text fit for XML content and attributes. It works byte by byte, which leaves UTF-8 intact
// because the bytes of a multi-byte character are never one of the four replaced here. "A<B"
// becomes "A&lt;B".
std::string Escape(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Gives a color as SVG text, with black for a null pointer or a color that yields no RGB. Channels
// 255, 128, 0 become "#ff8000".
std::string ColorOf(const VELMVisualizationColor* color) {
    std::uint16_t rgb[3];
    if (!color || color->GetRGBColor(rgb).IsFailure()) {
        return "black";
    }
    // Channels of a defined color are below 256: two hex digits each.
    char text[16];
    // The mask holds each channel to two digits, so the result is seven characters and fits the
    // buffer.
    std::snprintf(text, sizeof text, "#%02x%02x%02x", rgb[0] & 0xffu, rgb[1] & 0xffu,
                  rgb[2] & 0xffu);
    return text;
}

// Works in two steps: Read flattens the body into chains and labels, and Write turns these into
// SVG. The body is held by reference and is asked for its name again in Write, so it must outlive
// the picture.
class Picture {
public:
    explicit Picture(const VELMVisualizationPMIBody& body) : m_body(body) {}

    void Read() {
        // Texts come first because they set m_right and m_up, which ReadWires projects onto. In
        // the other order the wires would be flattened on the default x and y axes.
        ReadTexts();
        ReadWires();
    }

    bool Write(const std::string& path, std::string& error) const;

private:
    // Drops the component along the normal. No origin is subtracted, so the results can lie
    // anywhere; Write shifts them by the bounds.
    Flat Project(const Vec& p) const { return {Dot(p, m_right), Dot(p, m_up)}; }

    void ReadTexts() {
        int count = 0;
        m_body.GetTextCount(count);
        for (int index = 0; index < count; ++index) {
            VELMVisualizationText* text = nullptr;
            VELMString string;
            VELMVisualizationTextProperties* properties = nullptr;
            VELMVisualizationColor* color = nullptr;
            if (m_body.GetText(index, text).IsFailure() ||
                text->GetText(string, properties, color).IsFailure()) {
                continue;
            }
            float anchor[3], direction[3], normal[3];
            properties->GetTextProperties(anchor, direction, normal);
            Vec right = FromFloats(direction);
            Vec out = FromFloats(normal);
            // A text whose direction or normal has no usable length leaves the choice to the next
            // one. Once the plane is set, the test stops at its first term and later texts no
            // longer change it.
            if (!m_planeSet && Normalize(right) && Normalize(out)) {
                // The first text fixes the plane the picture is drawn in.
                m_right = right;
                // With the text running along x and the normal along z this gives y. It is
                // normalized afterwards because direction and normal need not be exactly
                // perpendicular.
                m_up = Cross(out, right);
                m_planeSet = Normalize(m_up);
            }
            Label label;
            label.text = string.toUTF8();
            label.anchor = Project(FromFloats(anchor));
            const Vec along = FromFloats(direction);
            // atan2 depends on the ratio of the two products only, so the direction need not have
            // unit length. A text running along m_up gets atan2(1, 0), which is 90 degrees.
            label.angle =
                std::atan2(Dot(along, m_up), Dot(along, m_right)) * 180.0 / 3.14159265358979323846;
            VELMVisualizationFontHandle font;
            // Without a font the height stays FLT_MAX, the mark that the two loops further down
            // look for.
            if (properties->GetFont(font).IsSuccess()) {
                font->GetTextHeight(label.height);
            }
            m_labels.push_back(label);
        }
        // Cells the layout filled carry no font of their own: they take the frame's height.
        float height = FLT_MAX;
        // The first known height serves for all labels without one: FLT_MAX, 3.5, FLT_MAX becomes
        // 3.5 three times. If none is known, they all stay at FLT_MAX.
        for (const Label& label : m_labels) {
            if (label.height != FLT_MAX) {
                height = label.height;
                break;
            }
        }
        for (Label& label : m_labels) {
            label.height = label.height != FLT_MAX ? label.height : height;
        }
    }

    void ReadWires() {
        int count = 0;
        m_body.GetWireCount(count);
        for (int index = 0; index < count; ++index) {
            VELMVisualizationWire* wire = nullptr;
            VELMVisualizationPointsArray* points = nullptr;
            VELMVisualizationLineDefinitionArray* definition = nullptr;
            VELMVisualizationColor* color = nullptr;
            const float* xyz = nullptr;
            int pointCount = 0;
            VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat format;
            const int* offsets = nullptr;
            int offsetCount = 0;
            // The order matters: each pointer is used only after the call that sets it has
            // succeeded, and the first failure skips the wire.
            if (m_body.GetWire(index, wire).IsFailure() || wire->GetPoints(points).IsFailure() ||
                points->GetPoints(xyz, pointCount).IsFailure() ||
                wire->GetLineDefinition(definition, color).IsFailure() ||
                definition->GetLineDefinitionData(format, offsets, offsetCount).IsFailure()) {
                continue;
            }
            Chain chain;
            // Formats 2 and 3 are drawn as closed chains, every other one as an open chain.
            chain.closed = format == 2 || format == 3;
            chain.color = ColorOf(color);
            for (int k = 0; k < offsetCount; ++k) {
                const int offset = offsets[k];
                // An offset that is not a point of the wire draws nothing.
                if (offset < 0 || offset % 3 != 0 || offset / 3 >= pointCount) {
                    continue;
                }
                chain.points.push_back(Project(FromFloats(xyz + offset)));
            }
            // Fewer than two points make no segment, so such a wire leaves no chain.
            if (chain.points.size() >= 2) {
                m_chains.push_back(chain);
            }
        }
    }

    const VELMVisualizationPMIBody& m_body;
    bool m_planeSet = false;
    Vec m_right{1, 0, 0};
    Vec m_up{0, 1, 0};
    std::vector<Chain> m_chains;
    std::vector<Label> m_labels;
};

// Finds the bounds, derives every size from them, then writes the file in one pass: wires, then
// dots, then texts, so that later ones lie on top.
bool Picture::Write(const std::string& path, std::string& error) const {
    // bounds: the wires, and each text as a box of its height and a guessed width
    double minS = DBL_MAX, maxS = -DBL_MAX, minT = DBL_MAX, maxT = -DBL_MAX;
    // fmin and fmax return the other operand when one is NaN, so such a coordinate does not spoil
    // the bounds.
    auto cover = [&](double s, double t) {
        minS = std::fmin(minS, s);
        maxS = std::fmax(maxS, s);
        minT = std::fmin(minT, t);
        maxT = std::fmax(maxT, t);
    };
    for (const Chain& chain : m_chains) {
        for (const Flat& p : chain.points) {
            cover(p.s, p.t);
        }
    }
    for (const Label& label : m_labels) {
        const double height = label.height != FLT_MAX ? label.height : 1.0;
        cover(label.anchor.s, label.anchor.t);
        // A text of 4 bytes at height 5 is taken to be 12 wide and 5 high.
        cover(label.anchor.s + 0.6 * height * static_cast<double>(label.text.size()),
              label.anchor.t + height);
    }
    // With nothing covered the minimum is still above the maximum. The unit box keeps the width, a
    // divisor below, from becoming meaningless.
    if (minS > maxS) {
        minS = minT = 0;
        maxS = maxT = 1;
    }
    // Margin and stroke follow the larger side, so small and large annotations look alike. For
    // contents of 100 by 50 the margin is 8, the view box 116 by 66, the stroke 0.4, and the
    // picture 900 by 512 pixels.
    const double extent = std::fmax(maxS - minS, maxT - minT);
    const double margin = 0.08 * extent;
    const double width = maxS - minS + 2 * margin;
    const double height = maxT - minT + 2 * margin;
    const double pixels = 900.0 / width;
    const double stroke = extent / 250.0;
    // The picture's y axis points down.
    auto x = [&](const Flat& p) { return p.s - minS + margin; };
    // The topmost point, at maxT, lands one margin below the upper edge.
    auto y = [&](const Flat& p) { return maxT - p.t + margin; };

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    VELMString name;
    m_body.GetDisplayName(name);
    std::fprintf(file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    // Only width and height are in pixels. The view box is in model units, so all coordinates,
    // radii and font sizes after it are too.
    std::fprintf(file,
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" "
                 "viewBox=\"0 0 %g %g\">\n",
                 width * pixels, height * pixels, width, height);
    std::fprintf(file, "  <title>%s, seen in the plane of its text</title>\n",
                 Escape(name.toUTF8()).c_str());
    std::fprintf(file, "  <rect width=\"%g\" height=\"%g\" fill=\"white\"/>\n", width, height);
    std::fprintf(file,
                 "  <g fill=\"none\" stroke-width=\"%g\" stroke-linejoin=\"round\" "
                 "stroke-linecap=\"round\">\n",
                 stroke);
    for (const Chain& chain : m_chains) {
        std::fprintf(file, "    <%s stroke=\"%s\" points=\"", chain.closed ? "polygon" : "polyline",
                     chain.color.c_str());
        for (std::size_t k = 0; k < chain.points.size(); ++k) {
            std::fprintf(file, "%s%g,%g", k > 0 ? " " : "", x(chain.points[k]), y(chain.points[k]));
        }
        std::fprintf(file, "\"/>\n");
    }
    std::fprintf(file, "  </g>\n");
    // Dots at the anchors show where each text was placed, whatever the font makes of it.
    std::fprintf(file, "  <g fill=\"#d0443a\">\n");
    for (const Label& label : m_labels) {
        std::fprintf(file, "    <circle cx=\"%g\" cy=\"%g\" r=\"%g\"/>\n", x(label.anchor),
                     y(label.anchor), 1.8 * stroke);
    }
    std::fprintf(file, "  </g>\n");
    std::fprintf(file, "  <g font-family=\"DejaVu Sans, sans-serif\" fill=\"black\">\n");
    for (const Label& label : m_labels) {
        // When no text gave a height, a tenth of the extent keeps the text in proportion to the
        // picture.
        const double size = label.height != FLT_MAX ? label.height : extent / 10.0;
        std::fprintf(file, "    <text x=\"%g\" y=\"%g\" font-size=\"%g\"", x(label.anchor),
                     y(label.anchor), size);
        // A positive SVG rotation turns clockwise on the screen, hence the minus sign. Turning
        // about the anchor keeps the text at its dot. The tolerance spares texts that are parallel
        // to the first one a rotation made of rounding error.
        if (std::fabs(label.angle) > 1e-6) {
            std::fprintf(file, " transform=\"rotate(%g %g %g)\"", -label.angle, x(label.anchor),
                         y(label.anchor));
        }
        std::fprintf(file, ">%s</text>\n", Escape(label.text).c_str());
    }
    std::fprintf(file, "  </g>\n</svg>\n");
    // The error flag must be read before fclose ends the stream. fclose is tested too, since it
    // writes out what is still buffered and can fail there; it stands first in the condition so
    // that the file is closed in either case.
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        error = path + ": write failed";
        return false;
    }
    return true;
}

} // namespace

bool WriteAnnotationSvg(const VELMVisualizationPMIBody& body, const std::string& path,
                        std::string& error) {
    Picture picture(body);
    // Read must run before Write, which draws only what Read collected.
    picture.Read();
    return picture.Write(path, error);
}

} // namespace demo

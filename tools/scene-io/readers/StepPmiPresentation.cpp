// SPDX-License-Identifier: Apache-2.0
#include "readers/StepPmiPresentation.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <gp_Vec.hxx>

#include "readers/StepBuild.h"
#if defined(VELM_SCENE_GLTF)
#include "writers/StrokeFont.h"
#endif

namespace velmscene {
namespace step {
namespace {

using Node = VELMVisualizationSceneGraphNode;

// The character that joins a frame's cells in one text, for the library's layout.
const char kCellSeparator[] = "\xE2\x97\x86"; // U+25C6

gp_Dir DirOf(const double xyz[3], const gp_Dir& fallback) {
    const gp_Vec v(xyz[0], xyz[1], xyz[2]);
    return v.Magnitude() > 1e-12 ? gp_Dir(v) : fallback;
}

// The component of v across the plane of normal n, or null when v is along n.
bool InPlane(const gp_Vec& v, const gp_Dir& n, gp_Dir& out) {
    const gp_Vec across = v - gp_Vec(n) * v.Dot(gp_Vec(n));
    if (across.Magnitude() < 1e-9) {
        return false;
    }
    out = gp_Dir(across);
    return true;
}

// The normal of a plane that holds m, as near the facing side as such a plane can be.
gp_Dir NormalAcross(const gp_Dir& m, const Facing::Side& facing) {
    gp_Dir normal;
    if (InPlane(gp_Vec(facing.normal), m, normal) && std::fabs(facing.normal.Dot(m)) < 0.9) {
        return normal;
    }
    // Looking along m: the world axis most nearly across it.
    const gp_Dir axes[] = {gp_Dir(0, 0, 1), gp_Dir(0, 1, 0), gp_Dir(1, 0, 0)};
    const gp_Dir* best = &axes[0];
    for (const gp_Dir& axis : axes) {
        if (std::fabs(axis.Dot(m)) < std::fabs(best->Dot(m)) - 1e-9) {
            best = &axis;
        }
    }
    return InPlane(gp_Vec(*best), m, normal) ? normal : *best;
}

gp_Pnt Along(const gp_Pnt& p, const gp_Dir& d, double distance) {
    return p.Translated(gp_Vec(d) * distance);
}

gp_Pnt ProjectToPlane(const gp_Pnt& p, const gp_Pnt& origin, const gp_Dir& n) {
    return p.Translated(gp_Vec(n) * -gp_Vec(origin, p).Dot(gp_Vec(n)));
}

class Drawing {
public:
    Drawing(VELMDefaultVisualizationPMIBody& body, long long& polylines)
        : m_body(body), m_polylines(polylines) {}

    bool Line(const std::vector<gp_Pnt>& points) {
        std::vector<float> xyz;
        for (const gp_Pnt& p : points) {
            xyz.insert(xyz.end(), {static_cast<float>(p.X()), static_cast<float>(p.Y()),
                                   static_cast<float>(p.Z())});
        }
        VELMDefaultVisualizationPolylineHandle line = NewPolyline(xyz, nullptr, VELMString());
        if (!line || m_body.AddWire(line).IsFailure()) {
            return false;
        }
        ++m_polylines;
        return true;
    }

    // An arrow head at tip pointing along -back (its wings lie back along back), in the plane
    // of normal n: a closed triangle.
    bool Arrow(const gp_Pnt& tip, const gp_Dir& back, const gp_Dir& n, double length) {
        const gp_Dir side = n.Crossed(back);
        const gp_Pnt base = Along(tip, back, length);
        return Line({tip, Along(base, side, 0.3 * length), Along(base, side, -0.3 * length), tip});
    }

    bool Text(const std::string& utf8, const gp_Pnt& anchor, const gp_Dir& direction,
              const gp_Dir& normal, double height) {
        VELMDefaultVisualizationTextPropertiesHandle properties(
            new (std::nothrow) VELMDefaultVisualizationTextProperties);
        VELMDefaultVisualizationTextHandle text(new (std::nothrow) VELMDefaultVisualizationText);
        VELMDefaultVisualizationFontHandle font(new (std::nothrow) VELMDefaultVisualizationFont);
        if (!properties || !text || !font) {
            return false;
        }
        float point[3] = {static_cast<float>(anchor.X()), static_cast<float>(anchor.Y()),
                          static_cast<float>(anchor.Z())};
        float along[3] = {static_cast<float>(direction.X()), static_cast<float>(direction.Y()),
                          static_cast<float>(direction.Z())};
        float across[3] = {static_cast<float>(normal.X()), static_cast<float>(normal.Y()),
                           static_cast<float>(normal.Z())};
        return font->SetTextHeight(static_cast<float>(height)).IsSuccess() &&
               properties->SetTextProperties(point, along, across).IsSuccess() &&
               properties->SetFont(VELMVisualizationFontHandle(font)).IsSuccess() &&
               text->SetText(VELMString(utf8.c_str()), properties, nullptr, nullptr).IsSuccess() &&
               m_body.AddText(text).IsSuccess();
    }

private:
    VELMDefaultVisualizationPMIBody& m_body;
    long long& m_polylines;
};

// The plane an item's text is written in: the file's placeholder, else one through the
// feature that holds the measured direction (or the world's XY plane).
struct Plane {
    gp_Pnt origin;
    gp_Dir direction{1, 0, 0};
    gp_Dir normal{0, 0, 1};
    gp_Dir Up() const { return normal.Crossed(direction); }
};

// A frame of cells around a text whose anchor is a margin inside the first cell: each cell's
// left and right borders across the text direction, the top and bottom along it. Returns the
// frame's width.
double FrameWidth(const std::vector<std::string>& cells, double height) {
    double width = 0.0;
    for (const std::string& cell : cells) {
        width += TextWidth(cell, height) + height;
    }
    return width;
}

bool Frame(Drawing& drawing, const std::vector<std::string>& cells, const gp_Pnt& anchor,
           const Plane& plane, double height) {
    const double margin = 0.5 * height;
    const double frameHeight = 2.0 * height;
    const gp_Dir up = plane.Up();
    const gp_Pnt origin = Along(Along(anchor, plane.direction, -margin), up, -margin);
    auto at = [&](double along, double across) {
        return Along(Along(origin, plane.direction, along), up, across);
    };
    double border = 0.0;
    if (!drawing.Line({at(0, 0), at(0, frameHeight)})) {
        return false;
    }
    for (const std::string& cell : cells) {
        border += TextWidth(cell, height) + 2.0 * margin;
        if (!drawing.Line({at(border, 0), at(border, frameHeight)})) {
            return false;
        }
    }
    return drawing.Line({at(0, 0), at(border, 0)}) &&
           drawing.Line({at(0, frameHeight), at(border, frameHeight)});
}

std::string Joined(const std::vector<std::string>& cells) {
    std::string text;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        text += (i > 0 ? kCellSeparator : "") + cells[i];
    }
    return text;
}

// A linear dimension between two connection points: extension lines from them to the
// dimension line, which has an arrow at each end and the text above its middle (or at the
// file's text position, reached by the dimension line extended).
bool LinearDimension(Drawing& drawing, const SemanticItem& item, const gp_Pnt& p1, const gp_Pnt& p2,
                     bool hasMeasure, const gp_Dir& measured, const Facing& facing, double height,
                     TextPlacer& placer) {
    const std::string& text = item.cells.front();
    const double width = TextWidth(text, height);
    Plane plane;
    gp_Dir m(1, 0, 0);
    if (item.placed) {
        plane.origin = gp_Pnt(item.origin[0], item.origin[1], item.origin[2]);
        plane.normal = DirOf(item.normal, gp_Dir(0, 0, 1));
        plane.direction = DirOf(item.direction, gp_Dir(1, 0, 0));
        if (!InPlane(gp_Vec(p1, p2), plane.normal, m)) {
            m = plane.direction;
        }
        gp_Dir along;
        if (hasMeasure && InPlane(gp_Vec(measured), plane.normal, along) &&
            std::fabs(along.Dot(gp_Dir(gp_Vec(measured)))) > 0.99) {
            m = along.Dot(m) < 0 ? along.Reversed() : along;
        }
    } else {
        if (p1.Distance(p2) > 1e-9) {
            m = gp_Dir(gp_Vec(p1, p2));
        }
        // A distance to a plane is measured along the plane's normal.
        if (hasMeasure) {
            m = gp_Vec(measured).Dot(gp_Vec(p1, p2)) < 0 ? measured.Reversed() : measured;
        }
        plane.normal = NormalAcross(m, facing.Across(m));
        InPlane(gp_Vec(m), plane.normal, m);
        plane.direction = m;
        plane.origin = p1;
    }
    const gp_Dir& n = plane.normal;
    const gp_Pnt q1 = ProjectToPlane(p1, plane.origin, n);
    const gp_Pnt q2 = ProjectToPlane(p2, plane.origin, n);
    const gp_Dir o = n.Crossed(m);
    double offset = item.placed ? gp_Vec(q1, plane.origin).Dot(gp_Vec(o)) : 3.0 * height;
    // A text written along its line stands on it: the line runs just below the text.
    const double along = n.Crossed(plane.direction).Dot(o);
    if (item.placed && std::fabs(along) > 0.7) {
        offset -= 0.4 * height * along;
    }
    if (std::fabs(offset) < height) {
        offset = offset < 0 ? -2.0 * height : 2.0 * height;
    }
    const double side = offset < 0 ? -1.0 : 1.0;
    const gp_Pnt a = Along(q1, o, offset);
    const gp_Pnt b = Along(q2, o, offset - gp_Vec(q1, q2).Dot(gp_Vec(o)));
    const double gap = 0.4 * height, over = 0.8 * height;
    if (!drawing.Line({Along(q1, o, side * gap), Along(a, o, side * over)}) ||
        !drawing.Line({Along(q2, o, side * gap), Along(b, o, side * over)})) {
        return false;
    }
    const double span = a.Distance(b);
    const gp_Dir u = span > 1e-9 ? gp_Dir(gp_Vec(a, b)) : m;
    // Arrows inside the extension lines when there is room, outside pointing in otherwise.
    const bool inside = span > 3.0 * height;
    std::vector<gp_Pnt> line{a, b};
    if (!inside) {
        line = {Along(a, u, -2.0 * height), Along(b, u, 2.0 * height)};
    }
    gp_Pnt anchor;
    gp_Dir direction = u;
    if (item.placed) {
        anchor = plane.origin;
        direction = plane.direction;
        const double s = gp_Vec(a, anchor).Dot(gp_Vec(u));
        if (s < gp_Vec(a, line.front()).Dot(gp_Vec(u))) {
            line.front() = Along(a, u, s);
        } else if (s + width > gp_Vec(a, line.back()).Dot(gp_Vec(u))) {
            line.back() = Along(a, u, s + width);
        }
    } else {
        // Read from below or from the right: left to right, or upwards where the line stands
        // (near) upright in the view.
        const Facing::Side view = facing.Across(m);
        const double rightwards = u.Dot(view.right);
        if (rightwards < -0.1 ||
            (std::fabs(rightwards) <= 0.1 && u.Dot(view.normal.Crossed(view.right)) < 0)) {
            direction = u.Reversed();
        }
        const gp_Dir up = n.Crossed(direction);
        const gp_Pnt middle((a.XYZ() + b.XYZ()) / 2.0);
        anchor = Along(middle, direction, -width / 2.0);
        anchor = Along(anchor, up, up.Dot(o) * side > 0 ? 0.5 * height : -1.5 * height);
        anchor = placer.Place(anchor, direction, n, width, height, true);
        // A text moved off the line is reached by a leader.
        const gp_Pnt onLine = ProjectToPlane(anchor, a, o);
        if (onLine.Distance(anchor) > 2.0 * height) {
            if (!drawing.Line({Along(onLine, direction, width / 2.0),
                               Along(anchor, direction, width / 2.0)})) {
                return false;
            }
        }
    }
    if (item.placed) {
        placer.Place(anchor, direction, n, width, height, false);
    }
    return drawing.Line(line) && drawing.Arrow(a, inside ? u : u.Reversed(), n, height) &&
           drawing.Arrow(b, inside ? u.Reversed() : u, n, height) &&
           drawing.Text(text, anchor, direction, n, height);
}

// A diameter or radius of a cylinder: the line across (or from the axis to) the circle with
// its arrows, on to the text.
bool CircleDimension(Drawing& drawing, const SemanticItem& item, const FeatureGeometry& feature,
                     const Facing& facing, double height, TextPlacer& placer) {
    const std::string& text = item.cells.front();
    const double width = TextWidth(text, height);
    const gp_Pnt centre = feature.axis.Location();
    const gp_Dir axis = feature.axis.Direction();
    // Out from the axis towards the face itself (a hole's half, an arc's middle).
    gp_Dir u;
    if (!InPlane(gp_Vec(centre, feature.surface), axis, u) &&
        !InPlane(gp_Vec(facing.Front().right), axis, u)) {
        InPlane(gp_Vec(facing.Front().normal), axis, u);
    }
    gp_Pnt anchor;
    gp_Dir direction, n;
    if (item.placed) {
        anchor = gp_Pnt(item.origin[0], item.origin[1], item.origin[2]);
        n = DirOf(item.normal, axis);
        direction = DirOf(item.direction, gp_Dir(1, 0, 0));
        InPlane(gp_Vec(centre, anchor), axis, u);
    } else {
        const Facing::Side side = facing.Across(u);
        n = NormalAcross(u, side);
        direction = u.Dot(side.right) < 0 ? u.Reversed() : u;
    }
    // A radius from near the axis (a long one from a few heights inside the surface), a
    // diameter across.
    const gp_Pnt b = Along(centre, u, feature.radius);
    const gp_Pnt a = item.radius ? Along(b, u, -std::min(feature.radius, 6.0 * height))
                                 : Along(centre, u, -feature.radius);
    if (!item.placed) {
        anchor = Along(b, u, 1.5 * height);
        if (direction.Dot(u) < 0) {
            anchor = Along(anchor, direction, -width);
        }
        anchor = placer.Place(anchor, direction, n, width, height, true);
    } else {
        placer.Place(anchor, direction, n, width, height, false);
    }
    const gp_Dir back = u.Reversed();
    return drawing.Line({a, b, anchor}) && drawing.Arrow(b, back, n, height) &&
           (item.radius || drawing.Arrow(a, u, n, height)) &&
           drawing.Text(text, anchor, direction, n, height);
}

// Where a frame or a label goes when the file does not say: beside its feature, up and to
// the right, facing the facing side.
Plane FramePlane(const SemanticItem& item, const gp_Pnt& feature, const Facing& facing,
                 double height) {
    Plane plane;
    plane.normal = facing.Front().normal;
    plane.direction = facing.Front().right;
    if (item.placed) {
        plane.origin = gp_Pnt(item.origin[0], item.origin[1], item.origin[2]);
        plane.normal = DirOf(item.normal, gp_Dir(0, 0, 1));
        plane.direction = DirOf(item.direction, gp_Dir(1, 0, 0));
    } else {
        plane.origin =
            Along(Along(feature, plane.Up(), 5.0 * height), plane.direction, 3.0 * height);
    }
    return plane;
}

} // namespace

Facing::Side Facing::Across(const gp_Dir& m) const {
    Side best = Front();
    for (const Side& side : sides) {
        if (std::fabs(side.normal.Dot(m)) < std::fabs(best.normal.Dot(m)) - 1e-9) {
            best = side;
        }
    }
    return best;
}

gp_Pnt TextPlacer::Place(const gp_Pnt& anchor, const gp_Dir& direction, const gp_Dir& normal,
                         double width, double height, bool move) {
    Box box{anchor, direction, normal, width, height};
    const gp_Dir up = normal.Crossed(direction);
    for (int tries = 0; move && tries < 64 && Overlaps(box); ++tries) {
        box.anchor = Along(box.anchor, up, 1.5 * height);
    }
    m_boxes.push_back(box);
    return box.anchor;
}

bool TextPlacer::Overlaps(const Box& box) const {
    for (const Box& other : m_boxes) {
        // Texts facing the same way cover each other in a view along that way, at any depth.
        if (std::fabs(other.normal.Dot(box.normal)) < 0.99) {
            continue;
        }
        // Two rectangles of a plane overlap unless their shadows on one of their four sides'
        // directions are apart.
        const Box* boxes[2] = {&box, &other};
        bool apart = false;
        for (const Box* side : boxes) {
            for (const gp_Dir& axis : {side->direction, side->normal.Crossed(side->direction)}) {
                double low[2] = {1e300, 1e300}, high[2] = {-1e300, -1e300};
                for (int k = 0; k < 2; ++k) {
                    const Box& b = *boxes[k];
                    const gp_Dir up = b.normal.Crossed(b.direction);
                    for (int corner = 0; corner < 4; ++corner) {
                        const gp_Pnt p =
                            Along(Along(b.anchor, b.direction, corner & 1 ? b.width : 0.0), up,
                                  corner & 2 ? b.height : 0.0);
                        const double at = gp_Vec(p.XYZ()).Dot(gp_Vec(axis));
                        low[k] = std::min(low[k], at);
                        high[k] = std::max(high[k], at);
                    }
                }
                // Half a text height of clearance between them.
                const double clearance = 0.5 * std::max(box.height, other.height);
                apart = apart || high[0] + clearance <= low[1] || high[1] + clearance <= low[0];
            }
        }
        if (!apart) {
            return true;
        }
    }
    return false;
}

double TextWidth(const std::string& utf8, double height) {
#if defined(VELM_SCENE_GLTF)
    std::string error;
    static const StrokeFont* font = StrokeFont::Default(error);
    if (font) {
        std::vector<float> segments;
        return font->Strokes(utf8, segments) * height / StrokeFont::kCapHeight;
    }
#endif
    // Without the stroke font: a character is about as wide as it is high.
    std::size_t characters = 0;
    for (unsigned char c : utf8) {
        characters += (c & 0xC0) != 0x80;
    }
    return 0.9 * height * static_cast<double>(characters);
}

bool BuildPresentation(const SemanticItem& item, const FeatureGeometry& feature,
                       const Facing& facing, double height, TextPlacer& placer,
                       VELMDefaultVisualizationPMIBody& body, long long& polylines) {
    Drawing drawing(body, polylines);
    if (item.cells.empty()) {
        return true;
    }
    const gp_Pnt target = feature.points.empty()
                              ? gp_Pnt(item.origin[0], item.origin[1], item.origin[2])
                              : feature.points.front();
    if (item.branch == SemanticItem::Branch::kDimension) {
        if ((item.radius || item.diameter) && feature.cylinder) {
            return CircleDimension(drawing, item, feature, facing, height, placer);
        }
        if (feature.points.size() >= 2) {
            return LinearDimension(drawing, item, feature.points[0], feature.points[1],
                                   feature.planar, feature.planeNormal, facing, height, placer);
        }
    }
    // A frame (tolerance, datum, or a dimension with a single feature) on a leader.
    const bool framed = item.branch != SemanticItem::Branch::kDimension;
    std::vector<std::string> cells = item.cells;
    Plane plane = FramePlane(item, target, facing, height);
    const double width = framed ? FrameWidth(cells, height) : TextWidth(cells.front(), height);
    const double boxHeight = framed ? 2.0 * height : height;
    // The frame's box, a margin below and before its text, is what must stay clear of others.
    const double margin = framed ? 0.5 * height : 0.0;
    const gp_Dir up = plane.Up();
    const gp_Pnt corner =
        placer.Place(Along(Along(plane.origin, plane.direction, -margin), up, -margin),
                     plane.direction, plane.normal, width, boxHeight, !item.placed);
    plane.origin = Along(Along(corner, plane.direction, margin), up, margin);
    if (framed && !Frame(drawing, cells, plane.origin, plane, height)) {
        return false;
    }
    // The leader leaves the frame's bottom edge (a datum's from its middle) for the feature.
    const gp_Pnt bottom =
        Along(Along(plane.origin, up, -margin), plane.direction,
              item.branch == SemanticItem::Branch::kDatum ? width / 2.0 - margin : 0.0);
    if (!feature.points.empty() && bottom.Distance(target) > 1e-9) {
        const gp_Dir back(gp_Vec(target, bottom));
        if (!drawing.Line({bottom, target})) {
            return false;
        }
        if (item.branch == SemanticItem::Branch::kDatum) {
            // The datum triangle, filled by its outline's nested copies.
            const gp_Dir side = plane.normal.Crossed(back);
            for (double scale : {1.0, 0.66, 0.33}) {
                const double half = 0.5 * height * scale;
                const gp_Pnt apex = Along(target, back, height * scale);
                if (!drawing.Line({Along(target, side, half), Along(target, side, -half), apex,
                                   Along(target, side, half)})) {
                    return false;
                }
            }
        } else if (!drawing.Arrow(target, back, plane.normal, height)) {
            return false;
        }
    }
    return drawing.Text(framed ? Joined(cells) : cells.front(), plane.origin, plane.direction,
                        plane.normal, height);
}

} // namespace step
} // namespace velmscene

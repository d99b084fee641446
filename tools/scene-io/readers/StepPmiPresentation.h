// SPDX-License-Identifier: Apache-2.0
#pragma once

// A drawing for semantic PMI the file does not draw: a dimension's text with its dimension
// line, arrows and extension lines to its connection points (or a leader to its feature); a
// feature control frame, laid out into its cells by the library, with a leader to its feature;
// a datum's label in its frame on a leader ending in the datum triangle. Texts stand where the
// file's placeholder puts them, else beside their feature in an annotation plane of their own,
// moved until they cover no other generated text of that plane.

#include <vector>

#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>

#include <VELMVisualizationRep.h>

#include "readers/StepSemanticValues.h"

namespace velmscene {
namespace step {

// Where an item's features are: a point on each of its shape aspects' features (relating
// first; a cylinder's point on its axis), and the first feature's cylinder, if it is one.
struct FeatureGeometry {
    std::vector<gp_Pnt> points;
    bool cylinder = false;
    gp_Ax1 axis;
    double radius = 0.0;
    gp_Pnt surface; // the cylinder's centre of area, on its surface
    // The normal of the first planar feature, if one is: a distance to it is measured along it.
    bool planar = false;
    gp_Dir planeNormal;
};

// The sides generated annotations face where the file places none: towards the viewers of the
// file's saved views (each view's right the texts' direction), else the world's +Z.
struct Facing {
    struct Side {
        gp_Dir normal{0, 0, 1};
        gp_Dir right{1, 0, 0};
    };
    std::vector<Side> sides; // in the views' order
    // The first view's side.
    Side Front() const { return sides.empty() ? Side() : sides.front(); }
    // The side whose normal is most nearly across m: the view that sees a length along m best.
    Side Across(const gp_Dir& m) const;
};

// The boxes of the texts placed so far: a box is moved along its plane's up direction until it
// overlaps none of those facing the same way, wherever they stand along that way (a view
// along it would show them on one another).
class TextPlacer {
public:
    // The anchor at which a text of width and height (from its anchor along direction and up =
    // normal x direction) covers no earlier box; the box is kept. With move false the anchor is
    // kept as given.
    gp_Pnt Place(const gp_Pnt& anchor, const gp_Dir& direction, const gp_Dir& normal, double width,
                 double height, bool move);

private:
    struct Box {
        gp_Pnt anchor;
        gp_Dir direction, normal;
        double width, height;
    };
    bool Overlaps(const Box& box) const;
    std::vector<Box> m_boxes;
};

// The advance of a UTF-8 string written at height (the stroke font's, else an estimate).
double TextWidth(const std::string& utf8, double height);

// Adds the item's drawing to body: polylines (counted in polylines) and one text (a frame's
// cells joined by the library's separator) of the given height. False when memory runs out.
bool BuildPresentation(const SemanticItem& item, const FeatureGeometry& feature,
                       const Facing& facing, double height, TextPlacer& placer,
                       VELMDefaultVisualizationPMIBody& body, long long& polylines);

} // namespace step
} // namespace velmscene

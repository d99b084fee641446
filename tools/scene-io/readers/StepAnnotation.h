// SPDX-License-Identifier: Apache-2.0
#pragma once

// One drawn annotation as the STEP readers find it in the file, before it becomes a PMI node:
// what an annotation occurrence draws, in model coordinates.

#include <string>
#include <vector>

namespace velmscene {
namespace step {

// A text as the file places it: its string at its anchor (the start of its base line), written
// along direction in the plane of normal, height 0 where the file gives none.
struct DrawnText {
    std::string string;
    double anchor[3] = {0, 0, 0};
    double direction[3] = {1, 0, 0};
    double normal[3] = {0, 0, 1};
    double height = 0;
};

struct DrawnAnnotation {
    std::string name;
    // What it is, in words ("linear dimension"), where the file says so beside its name (the
    // type of the callout that lists it); empty otherwise.
    std::string kind;
    int fileId = 0; // the annotation occurrence's number in the file (#N)
    std::vector<std::vector<float>> polylines; // xyz per point
    // The filled parts (glyph strokes, arrow heads, frame fills): one triangle list, xyz per
    // vertex and three vertex numbers per triangle.
    std::vector<float> fillXyz;
    std::vector<int> fillTriangles;
    std::vector<DrawnText> texts;
    bool hasColor = false;
    double rgb[3] = {0, 0, 0};
    bool hidden = false;    // invisible in the file, by itself or by its layer
    std::vector<int> faces; // file numbers of the triangulated faces it applies to
};

} // namespace step
} // namespace velmscene

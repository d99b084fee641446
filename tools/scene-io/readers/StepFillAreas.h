// SPDX-License-Identifier: Apache-2.0
#pragma once

// The fill of an annotation fill area: its boundaries (closed curves in one plane, as
// polylines) become triangles, the boundaries inside another one holes in it, those inside a
// hole filled again (the counters of glyphs).

#include <string>
#include <vector>

#include <gp_Pnt.hxx>

namespace velmscene {
namespace step {

// Appends the triangles filling the boundaries to xyz (three floats a vertex) and triangles
// (vertex numbers of xyz); deflection bounds the meshing of the plane. False, with why, when the
// boundaries are not closed polygons in one plane; nothing is appended then.
bool FillBoundaries(const std::vector<std::vector<gp_Pnt>>& boundaries, double deflection,
                    std::vector<float>& xyz, std::vector<int>& triangles, std::string& why);

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// The curves of annotation occurrences as polylines: polylines point for point, lines, circles,
// conics, B-splines and trimmed curves discretised with the faces' chordal deflection, composite
// curves segment by segment, geometric sets and curve sets member by member. Curves of a
// drawing sheet are two-dimensional: their points come with z = 0.

#include <string>
#include <vector>

#include <Standard_Handle.hxx>
#include <Standard_Transient.hxx>
#include <gp_Pnt.hxx>

class StepData_StepModel;

namespace velmscene {
namespace step {

struct CurvePolylines {
    std::vector<std::vector<gp_Pnt>> polylines;
    bool planar = false; // two-dimensional (a drawing sheet's)
    // One line per member left out, naming its entity.
    std::vector<std::string> problems;
};

// True when item is a curve or a set of curves (whatever its members turn out to be).
bool IsCurveItem(const Handle(Standard_Transient) & item);

// Discretises item (a curve or a set of curves) with the chordal deflection (above 0) and the
// angular deflection in radians; the model numbers the entities named in problems.
void DiscretiseCurves(const Handle(StepData_StepModel) & model,
                      const Handle(Standard_Transient) & item, double deflection,
                      double angularDeflection, CurvePolylines& out);

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// The annotation occurrences that are not tessellated, read from the file's entities: curve
// occurrences and occurrences over curves or sets of curves (polylines, trimmed curves, circles,
// B-splines, composite curves), fill area occurrences (outlined and filled), text occurrences (text
// literals, dimension texts, composite texts), each in the colour and text height of its styles.
// What a drawing sheet draws goes into the model in the plane of the view it stands beside, and
// that view shows it. Items the file hides (by themselves or by their layer) are marked hidden,
// tessellated ones included.

#include <string>
#include <vector>

#include <Standard_Handle.hxx>

#include "readers/StepTessellated.h"

class StepData_StepModel;

namespace velmscene {
namespace step {

// Appends the occurrences to content's annotations (and to the views that show them) after the
// tessellated ones read by ReadTessellated. Curves are discretised with the chordal deflection
// (the faces'; 0 takes 0.001 of the triangulated faces' extent) and the angular one. An item
// that is malformed, or an occurrence that draws nothing, is left out with a line in warnings
// naming its entity; so is each occurrence of a pre-defined symbol (an arrow head), which the
// file gives no geometry for.
void ReadAnnotationOccurrences(const Handle(StepData_StepModel) & model, double deflection,
                               double angularDeflection, TessellatedContent& content,
                               std::vector<std::string>& warnings);

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// The presentation styles of annotation occurrences: the colour their curves, fills and texts
// are drawn in, and the height of their texts.

#include <vector>

#include <Standard_Handle.hxx>
#include <Standard_Transient.hxx>

#include "readers/StepEntities.h"

class StepVisual_Colour;

namespace velmscene {
namespace step {

// The colour's channels from 0 to 1 (a pre-defined colour by its name); false when it names
// none.
bool ColorOf(const Handle(StepVisual_Colour) & colour, double rgb[3]);

struct AnnotationStyle {
    bool hasColor = false;
    double rgb[3] = {0, 0, 0};
    double textHeight = 0; // the box height of a text style, 0 when none
};

// The style the presentation style assignments give: the colour of their curve style, else of
// their fill area, text or symbol style; the box height of their text style. The styles Open
// CASCADE does not read into an assignment (text and symbol styles) are found through the
// assignment's record in the file.
AnnotationStyle StyleOf(const std::vector<Handle(Standard_Transient)>& assignments,
                        const Handle(StepData_StepModel) & model, const FileRecords& records,
                        const EntityIndex& entities);

} // namespace step
} // namespace velmscene

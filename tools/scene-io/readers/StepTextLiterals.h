// SPDX-License-Identifier: Apache-2.0
#pragma once

// The texts of annotation occurrences: text literals (and the literals of dimension texts, which
// Open CASCADE does not know) at their placement, composite texts literal by literal. A text of
// a drawing sheet is two-dimensional: its anchor comes with z = 0, its normal is +z.

#include <string>
#include <vector>

#include <Standard_Handle.hxx>
#include <Standard_Transient.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

class StepData_StepModel;

namespace velmscene {
namespace step {

struct PlacedText {
    std::string string;
    gp_Pnt anchor;
    gp_Dir direction{1, 0, 0};
    gp_Dir normal{0, 0, 1};
    bool planar = false; // two-dimensional (a drawing sheet's)
};

// True when item is a text literal, a composite text or a dimension text.
bool IsTextItem(const Handle(Standard_Transient) & item);

// The texts of item; one line in problems for each member left out, naming its entity.
void ReadTexts(const Handle(StepData_StepModel) & model, const Handle(Standard_Transient) & item,
               std::vector<PlacedText>& texts, std::vector<std::string>& problems);

} // namespace step
} // namespace velmscene

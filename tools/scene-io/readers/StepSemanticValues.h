// SPDX-License-Identifier: Apache-2.0
#pragma once

// The semantic PMI of a STEP file read from its entities (Open CASCADE's entity model, not its
// GD&T reader, which reads tolerance values as 0, ranges as 0 and datums once per reference):
// dimensions with their values, plus/minus deviations, limits and fits; geometric tolerances
// with their feature control frame's cells; datums with their labels. Each item says which
// shape aspects it applies to, which annotation occurrences draw it (by the draughting model
// item associations) and where the file places its text when it gives a placeholder.

#include <map>
#include <string>
#include <vector>

#include <Standard_Handle.hxx>

#include <VELMSceneIO.h>

class StepData_StepModel;

namespace velmscene {
namespace step {

struct SemanticItem {
    enum class Branch { kDimension, kTolerance, kDatum };
    int fileId = 0; // the item's entity (#N)
    Branch branch = Branch::kDimension;
    const VELMString* kind = nullptr; // the node's name (a VELMVisualizationSceneGraphNode kind)
    std::string name;                 // the entity's own name
    SemanticPmi content;              // appliesTo is left to the caller
    // What a drawing writes: a dimension's text ("R25 ±0.2"), or a frame's cells.
    std::vector<std::string> cells;
    bool radius = false, diameter = false;
    std::vector<int> aspects;  // the shape aspects it applies to (#N), relating first
    std::vector<int> drawnBy;  // the annotation occurrences that draw it (#N)
    std::vector<int> callouts; // the callouts associated with it, drawn or placeholders (#N)
    // Where the file's placeholder puts the text: origin, text direction and normal.
    bool placed = false;
    double origin[3] = {0, 0, 0}, direction[3] = {1, 0, 0}, normal[3] = {0, 0, 1};
    double textHeight = 0.0; // 0: the file gives none
};

// The number written as the file means it: all its digits (15 significant at most), or with
// the decimals of a format qualifier.
std::string FormatNumber(double value, int decimals = -1);

// Every dimension, tolerance and datum of the model, in the file's order. An item whose
// references are broken is dropped with a warning naming its entity.
std::vector<SemanticItem> ReadSemanticItems(const Handle(StepData_StepModel) & model,
                                            std::vector<std::string>& warnings);

} // namespace step
} // namespace velmscene

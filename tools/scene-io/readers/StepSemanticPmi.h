// SPDX-License-Identifier: Apache-2.0
#pragma once

// Semantic PMI of a STEP file (dimensions, geometric tolerances, datums, read from its
// entities) into the visualization: an item the file draws travels as data with its drawing
// (its content in the extras under the drawn annotation's PID); an item the file does not draw
// gets a drawing of its own, a PMI body on a node of its kind, and its content under that
// body's PID. Either way it is linked to the faces it applies to.

#include <map>
#include <string>
#include <vector>

#include <Standard_Handle.hxx>
#include <TDocStd_Document.hxx>

#include <VELMSceneIO.h>

#include "readers/StepPmi.h"

class StepData_StepModel;
class Transfer_TransientProcess;

namespace velmscene {
namespace step {

// The PID of the generated drawing of the semantic item #fileId.
std::string SemanticPID(int fileId);

struct SemanticSources {
    std::string path; // the file, for what Open CASCADE's entity model does not keep
    Handle(StepData_StepModel) model;
    // Open CASCADE's transfer: the shapes made from the file's faces.
    Handle(Transfer_TransientProcess) process;
    Handle(TDocStd_Document) document;
    FacePIDs facePIDs;
    // The drawn annotations already built (their PMI node): an item whose drawings all show
    // nothing (a kind of drawing not read) gets a drawing of its own after all.
    const VELMVisualizationSceneGraphNode* drawn = nullptr;
    // The model's bounding-box diagonal: the text height where the file gives none is 1/40 of
    // it, so that text reads alike on a small block and a large part.
    double diagonal = 0.0;
};

// What the drawn annotations are after the semantic items: the kind of the item each draws, by
// the drawing's PID, and the PID of the generated drawing of each undrawn item, by the callouts
// the file associates with it (the views list those).
struct SemanticLinks {
    std::map<std::string, const VELMString*> kinds;
    std::map<int, std::string> calloutPIDs;
    // The generated drawing standing in for an empty drawing of the file, by the drawing's PID.
    std::map<std::string, std::string> standIns;
};

// Every semantic item into branches (the undrawn) and extras (all), and how they are drawn
// into links. Broken items are dropped with a warning. False, with error, when memory runs out.
bool BuildSemanticPmi(const SemanticSources& sources, PmiBranches& branches, PmiCounts& counts,
                      ModelExtras& extras, SemanticLinks& links, std::vector<std::string>& warnings,
                      std::string& error);

// Names each drawn annotation's node below pmi after the kind of the item it draws: a
// drawing's own name says less ("Linear Size.1" draws a radius). False when a node refuses.
bool NameDrawnBySemantic(VELMVisualizationSceneGraphNode& pmi, const SemanticLinks& links);

// The annotations each saved view shows, by the name of its camera, for the views whose
// draughting models list callouts or occurrences: the drawings (TAO#, or the generated drawing
// standing in for an empty one; a view already in shown keeps its list of them), and the
// generated drawings of the undrawn items whose callouts they list (SEM#).
void AddShownByViews(const Handle(StepData_StepModel) & model, const SemanticLinks& links,
                     std::map<std::string, std::vector<std::string>>& shown);

} // namespace step
} // namespace velmscene

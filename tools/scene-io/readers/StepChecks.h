// SPDX-License-Identifier: Apache-2.0
#pragma once

// The entities of a parsed STEP file checked before Open CASCADE's transfer and readers run
// over them: references its parser could not resolve (each entity named), a product structure that
// Open CASCADE's transfer would follow without end or past the stack, and the entities whose
// nulls the GD&T and saved view readers follow without a check. What these find costs the
// entity or the phase, never the process.

#include <string>
#include <vector>

#include <Standard_Handle.hxx>

class Interface_Graph;
class StepData_StepModel;
class Transfer_TransientProcess;

namespace velmscene {
namespace step {

// Open CASCADE's transfer follows the product structure by recursion: a structure deeper than
// this many levels of next assembly usage is refused, far above real assemblies and far below
// what the stack holds.
constexpr int kMaxProductDepth = 1000;

// What a check found: one line per fault for the report's warnings (at most a few of each
// kind are named, then how many more), and the counts for its losses.
struct EntityFindings {
    std::vector<std::string> warnings;
    std::vector<std::pair<std::string, long long>> losses;
};

// What the transfer may do, decided from the entities before it runs.
struct TransferPlan {
    bool gdt = true;   // the GD&T reader may run
    bool views = true; // the saved view reader may run
};

// The references Open CASCADE's parser could not resolve (each leaves a null where it
// stood), named by the missing entity, and the other faults it reported for the file.
void CheckParsedEntities(const Handle(StepData_StepModel) & model, EntityFindings& findings);

// False, with error naming the products, when a product is its own assembly (directly or
// through others) or the structure is deeper than kMaxProductDepth. Reads the model's next
// assembly usages alone, without recursion.
bool CheckProductStructure(const Handle(StepData_StepModel) & model, std::string& error);

// False, with error naming the entities, when a representation item (geometry, topology)
// refers back to itself, directly or through others: Open CASCADE's transfer would follow
// it until the stack runs out. graph is the work session's graph of the model;
// mayReferToItself is false only where the file's text shows that no record names itself
// (MayNameItself).
bool CheckReferenceCycles(const Interface_Graph& graph, bool mayReferToItself, std::string& error);

// Turns off the GD&T or the saved view reader when an entity it would follow has a null where
// a reference is required, or an empty list where one is needed, with a warning naming it.
TransferPlan PlanTransfer(const Handle(StepData_StepModel) & model, EntityFindings& findings);

// The entities Open CASCADE's transfer failed on (its check list), named as above.
void CheckTransferredEntities(const Handle(StepData_StepModel) & model,
                              const Handle(Transfer_TransientProcess) & process,
                              EntityFindings& findings);

} // namespace step
} // namespace velmscene

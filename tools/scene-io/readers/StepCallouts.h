// SPDX-License-Identifier: Apache-2.0
#pragma once

// What draws what in a STEP file's entity model: the annotation occurrences a callout holds
// (typed by Open CASCADE or a complex instance it leaves undefined, read from its parts through
// StepEntities), and
// what each saved view's draughting model shows.

#include <map>
#include <string>
#include <vector>

#include <Standard_Handle.hxx>
#include <Standard_Transient.hxx>

class StepData_StepModel;

namespace velmscene {
namespace step {

// Appends the annotation occurrences (#N) item stands for: itself when it is one, or a
// callout's contents.
void OccurrencesOf(const Handle(StepData_StepModel) & model,
                   const Handle(Standard_Transient) & item, std::vector<int>& drawn);

// What each saved view's draughting model shows, by the name of the view's camera: the
// annotation occurrences it lists, directly or through its callouts, and those callouts (#N).
struct ViewContents {
    std::vector<int> occurrences;
    std::vector<int> callouts;
};
std::map<std::string, ViewContents> ContentsOfViews(const Handle(StepData_StepModel) & model);

} // namespace step
} // namespace velmscene

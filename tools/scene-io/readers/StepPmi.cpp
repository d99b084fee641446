// SPDX-License-Identifier: Apache-2.0
#include "readers/StepPmi.h"

#include <TCollection_AsciiString.hxx>
#include <TDF_Tool.hxx>

#include "readers/StepBuild.h"

namespace velmscene {
namespace step {

// Files PMI items under named branch nodes and derives their PIDs from document labels. Add builds
// on AddNode, which finds or makes the branch and hangs a new node below it; Add then gives that
// node its body.
bool PmiBranches::Add(const VELMString& branch, const VELMString& kind,
                      VELMVisualizationPMIBody* body) {
    VELMDefaultVisualizationSceneGraphNode* node = AddNode(branch, kind);
    return node && node->SetVisualizationPMIBody(body).IsSuccess();
}

VELMDefaultVisualizationSceneGraphNode* PmiBranches::AddNode(const VELMString& branch,
                                                             const VELMString& kind) {
    VELMDefaultVisualizationSceneGraphNodeHandle& holder = m_branches[branch.utf16()];
    if (!holder) {
        holder = NewNode(branch);
        if (!holder || m_pmi.AddChild(holder).IsFailure()) {
            // Emptied so that a later call tries again instead of using an unattached branch.
            holder = VELMDefaultVisualizationSceneGraphNodeHandle();
            return nullptr;
        }
    }
    VELMDefaultVisualizationSceneGraphNodeHandle node = NewNode(kind);
    if (!node || holder->AddChild(node).IsFailure()) {
        return nullptr;
    }
    return node;
}

// An entry such as 0:1:4:2 gives PMI:0:1:4:2, distinct for each label within one document.
std::string PmiPID(const TDF_Label& label) {
    TCollection_AsciiString entry;
    TDF_Tool::Entry(label, entry);
    return std::string("PMI:") + entry.ToCString();
}

} // namespace step
} // namespace velmscene

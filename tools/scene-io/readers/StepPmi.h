// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the STEP reader's PMI parts share: the branches of the PMI node the items go to, the
// counts of what they built, and the PIDs of Open CASCADE's PMI items.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <TDF_Label.hxx>
#include <TDocStd_Document.hxx>

#include <VELMVisualizationRep.h>

namespace velmscene {
namespace step {

// The PIDs of the faces of the shape at a label (a part or a sub-shape of one).
using FacePIDs = std::function<std::vector<std::string>(const TDF_Label&)>;

struct PmiCounts {
    int dimensions = 0, tolerances = 0, datums = 0, notes = 0;
    long long polylines = 0;
};

// The PMI branch nodes (Dimensions, GeomTols, Datums, Notes) below pmi, made when first used.
class PmiBranches {
public:
    explicit PmiBranches(VELMDefaultVisualizationSceneGraphNode& pmi) : m_pmi(pmi) {}
    // Adds a node named kind holding body to the branch; false when memory runs out.
    bool Add(const VELMString& branch, const VELMString& kind, VELMVisualizationPMIBody* body);
    // Adds an empty node named kind to the branch and lends it (the branch holds it); null
    // when memory runs out.
    VELMDefaultVisualizationSceneGraphNode* AddNode(const VELMString& branch,
                                                    const VELMString& kind);

private:
    VELMDefaultVisualizationSceneGraphNode& m_pmi;
    std::map<std::u16string, VELMDefaultVisualizationSceneGraphNodeHandle> m_branches;
};

// The PID of the PMI item of an Open CASCADE label.
std::string PmiPID(const TDF_Label& label);

} // namespace step
} // namespace velmscene

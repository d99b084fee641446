#pragma once

// Semantic PMI and saved views of an Open CASCADE document: dimensions, geometric tolerances
// and datums as PMI bodies of texts placed in their annotation planes (a feature control frame
// as its frame and one text whose cells are joined by U+25C6, laid out by the library), linked
// to the faces they apply to; the saved views as views and captures.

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

private:
    VELMDefaultVisualizationSceneGraphNode& m_pmi;
    std::map<std::u16string, VELMDefaultVisualizationSceneGraphNodeHandle> m_branches;
};

// The PID of the PMI item of an Open CASCADE label.
std::string PmiPID(const TDF_Label& label);

// Dimensions, tolerances and datums of the document into branches. False, with error, when
// memory runs out.
bool BuildSemanticPmi(const Handle(TDocStd_Document) & document, const FacePIDs& facePIDs,
                      PmiBranches& branches, PmiCounts& counts, std::string& error);

// The saved views. shownBy gives, by view name, the PIDs of the annotations a view shows
// when Open CASCADE links it to none (tessellated annotations, which it does not translate).
bool BuildViews(const Handle(TDocStd_Document) & document,
                const std::map<std::string, std::vector<std::string>>& shownBy,
                VELMDefaultVisualizationViewArray& views,
                VELMDefaultVisualizationCaptureArray& captures, int& count, std::string& error);

} // namespace step
} // namespace velmscene

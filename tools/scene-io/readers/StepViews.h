#pragma once

// The saved views of an Open CASCADE document, as views and captures of the visualization.

#include <map>
#include <string>
#include <vector>

#include <TDocStd_Document.hxx>

#include <VELMVisualizationRep.h>

namespace velmscene {
namespace step {

// The saved views. shownBy gives, by view name, the PIDs of the annotations a view shows
// when Open CASCADE links it to none (tessellated annotations, which it does not translate).
bool BuildViews(const Handle(TDocStd_Document) & document,
                const std::map<std::string, std::vector<std::string>>& shownBy,
                VELMDefaultVisualizationViewArray& views,
                VELMDefaultVisualizationCaptureArray& captures, int& count, std::string& error);

} // namespace step
} // namespace velmscene

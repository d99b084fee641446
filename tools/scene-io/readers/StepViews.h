// SPDX-License-Identifier: Apache-2.0
#pragma once

// The saved views of an Open CASCADE document, as views and captures of the visualization.

#include <map>
#include <string>
#include <vector>

#include <TDocStd_Document.hxx>

#include <VELMVisualizationRep.h>

#include "readers/StepCameras.h"

namespace velmscene {
namespace step {

// The saved views: Open CASCADE's, each with the annotations it shows, and the camera read
// from the file's entities (Open CASCADE misplaces it). The views take the cameras of their
// name in file order; a view whose camera is not usable is left out. shownBy gives, by view
// name, the PIDs of the annotations a view shows when Open CASCADE links it to none
// (tessellated annotations, which it does not translate).
bool BuildViews(const Handle(TDocStd_Document) & document, const std::vector<StepCamera>& cameras,
                const std::map<std::string, std::vector<std::string>>& shownBy,
                VELMDefaultVisualizationViewArray& views,
                VELMDefaultVisualizationCaptureArray& captures, int& count,
                std::vector<std::string>& warnings, std::string& error);

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// The triangulated faces of a tessellated file as the geometry of the visualization.

#include <string>

#include <VELMVisualizationRep.h>

#include "readers/StepBuild.h"
#include "readers/StepReader.h"
#include "readers/StepTessellated.h"

namespace velmscene {
namespace step {

// The triangulated faces, one leaf per tessellated solid or shell (faces that none lists go to
// one more leaf), below a node named product. False when memory runs out.
bool BuildTessellatedGeometry(const TessellatedContent& content, const std::string& product,
                              VELMDefaultVisualizationSceneGraphNode& geometry, StepReport& report,
                              ColorCache& colors);

} // namespace step
} // namespace velmscene

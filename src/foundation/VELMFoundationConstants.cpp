// SPDX-License-Identifier: Apache-2.0
// The foundation's exported string constants, all in this one unit: they are built in this
// order when the module loads and destroyed in reverse when it unloads.
#include "VELMVisualizationAttribute.h"
#include "foundation/VisualizationRepType.h"

const VELMString
    VELMVisualizationAttribute::VELM_VIS_ATTR_BOUNDINGVOLUME("VELMVisualizationBoundingVolume");
const VELMString VELMVisualizationAttribute::VELM_VIS_ATTR_COLOR("VELMVisualizationColor");
const VELMString VELMVisualizationAttribute::VELM_VIS_ATTR_FONT("VELMVisualizationFont");
const VELMString VELMVisualizationAttribute::VELM_VIS_ATTR_HIDDEN("VELMVisualizationHidden");
const VELMString VELMVisualizationAttribute::VELM_VIS_ATTR_TRANSFORM("VELMVisualizationTransform");

namespace {
VELMRepType gVisualizationRepType("Visualization");
} // namespace

VELMRepType& VisualizationRepType() {
    return gVisualizationRepType;
}

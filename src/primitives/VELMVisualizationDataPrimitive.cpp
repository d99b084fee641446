// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationDataPrimitive.h"

// Defines the defaulted destructor of VELMVisualizationDataPrimitive outside the class body.
VELMVisualizationDataPrimitive::~VELMVisualizationDataPrimitive() = default;

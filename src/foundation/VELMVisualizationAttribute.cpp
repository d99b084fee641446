// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationAttribute.h"

VELMVisualizationAttribute::~VELMVisualizationAttribute() = default;

// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationDataArray.h"

// Emits the destructor in this unit; members and bases clean up through their own destructors.
VELMVisualizationDataArray::~VELMVisualizationDataArray() = default;

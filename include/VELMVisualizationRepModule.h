// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMVisualizationRepExport.h"

// Marker export by which hosts recognise the module: takes nothing, returns 1, does nothing
// else. Exported under this unadorned name.
extern "C" VELM_VISREP_API int ORVANDE_QRN5_INTERNAL_VELMVisualizationRep();

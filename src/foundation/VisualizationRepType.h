// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMRepType.h"

// The module's one "Visualization" rep type: the exporters and the importer report it, and the
// scene queries ask documents for their exporter by it. Built when the module loads
// (VELMFoundationConstants.cpp) and destroyed when it unloads.
VELMRepType& VisualizationRepType();

// SPDX-License-Identifier: Apache-2.0
// The plug-ins' exported constants.
#include "VELMVisualizationExporter.h"

// Emitted here so that the Windows module exports it (see docs/architecture.md, Constants).
constexpr const char* VELMVisualizationExporter::VELMZEK3DBagWrapType;

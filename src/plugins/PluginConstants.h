#pragma once

#include "VELMRepType.h"

// The module's one "Visualization" rep type, shared by the exporters and the importer. It is
// built when the module loads and lives until it unloads.
VELMRepType& VisualizationRepType();

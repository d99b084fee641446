#pragma once

#include "VELMRepType.h"

// The scene queries' own "Visualization" rep type, by which they ask a document for its
// visualization exporter; equal to the exporters' own. Built when the module loads.
VELMRepType& SceneVisualizationRepType();

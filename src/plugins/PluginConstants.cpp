// The plug-ins' static objects, all in this one unit: built in this order when the module loads
// and destroyed in reverse when it unloads.
#include "plugins/PluginConstants.h"

#include "VELMVisualizationExporter.h"

namespace {
VELMRepType gVisualizationRepType("Visualization");
} // namespace

// Emitted here so that the Windows module exports it (see docs/architecture.md, Constants).
constexpr const char* VELMVisualizationExporter::VELMZEK3DBagWrapType;

VELMRepType& VisualizationRepType() {
    return gVisualizationRepType;
}

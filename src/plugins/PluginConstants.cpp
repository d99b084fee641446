// The plug-ins' static objects, all in this one unit: built in this order when the module loads
// and destroyed in reverse when it unloads.
#include "plugins/PluginConstants.h"

namespace {
VELMRepType gVisualizationRepType("Visualization");
} // namespace

VELMRepType& VisualizationRepType() {
    return gVisualizationRepType;
}

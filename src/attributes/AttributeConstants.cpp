// The appearance attributes' exported string constants, all in this one unit: they are built in
// this order when the module loads and destroyed in reverse when it unloads.
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationFont.h"

const VELMString
    VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_STR_UNKNOWN("VELMVisualizationEntityIDUnknown");
const VELMString VELMVisualizationFont::VELM_VIZ_DEFAULT_FONT_NAME("");

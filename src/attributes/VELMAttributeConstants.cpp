// SPDX-License-Identifier: Apache-2.0
// The appearance attributes' exported string constants, all in this one unit: they are built in
// this order when the module loads and destroyed in reverse when it unloads.
#include "VELMVisualizationColor.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationFont.h"

const VELMString
    VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_STR_UNKNOWN("VELMVisualizationEntityIDUnknown");
const VELMString VELMVisualizationFont::VELM_VIZ_DEFAULT_FONT_NAME("");

// The numeric constants are defined in their headers; these definitions make the module emit
// them, and so export them: a Windows DLL exports only what it emits, and a program that takes
// one's address (or binds it to a reference) imports it from here.
constexpr std::uint16_t VELMVisualizationColor::VELM_VIS_COLOR_UNDEFINED;
constexpr std::int32_t VELMVisualizationEntityID::VELM_VIS_ENTITY_ID_NUM_UNKNOWN;
constexpr float VELMVisualizationFont::VELM_VIZ_SLANT_ANGLE_MIN;
constexpr float VELMVisualizationFont::VELM_VIZ_SLANT_ANGLE_MAX;
constexpr float VELMVisualizationFont::VELM_VIZ_SLANT_ANGLE_NONE;
constexpr float VELMVisualizationFont::VELM_VIZ_ROTATION_ANGLE_MIN;
constexpr float VELMVisualizationFont::VELM_VIZ_ROTATION_ANGLE_MAX;

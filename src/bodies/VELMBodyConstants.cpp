// SPDX-License-Identifier: Apache-2.0
// The bodies' exported string constants, all in this one unit: built in this order when the
// module loads and destroyed in reverse when it unloads.
#include "VELMVisualizationBody.h"

const VELMString VELMVisualizationBody::VELM_VIS_BODY_MESH("VELMVisualizationMeshBody");
const VELMString VELMVisualizationBody::VELM_VIS_BODY_PMI("VELMVisualizationPMIBody");
const VELMString VELMVisualizationBody::VELM_VIS_BODY_POINT("VELMVisualizationPointBody");
const VELMString VELMVisualizationBody::VELM_VIS_BODY_WIRE("VELMVisualizationWireBody");

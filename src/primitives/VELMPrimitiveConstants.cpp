// SPDX-License-Identifier: Apache-2.0
// The data primitives' exported string constants, all in this one unit: built in this order
// when the module loads and destroyed in reverse when it unloads.
#include "VELMVisualizationData.h"

const VELMString VELMVisualizationData::VELM_VIS_DATA_POINTS("VELMVisualizationPoints");
const VELMString VELMVisualizationData::VELM_VIS_DATA_WIRE("VELMVisualizationWire");
const VELMString VELMVisualizationData::VELM_VIS_DATA_POLYLINE("VELMVisualizationPolyline");
const VELMString VELMVisualizationData::VELM_VIS_DATA_MESH("VELMVisualizationMesh");
const VELMString VELMVisualizationData::VELM_VIS_DATA_TEXT("VELMVisualizationText");

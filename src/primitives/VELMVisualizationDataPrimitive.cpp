/*
 * Defines the defaulted destructor of VELMVisualizationDataPrimitive out of line.
 */
#include "VELMVisualizationDataPrimitive.h"

VELMVisualizationDataPrimitive::~VELMVisualizationDataPrimitive() = default;

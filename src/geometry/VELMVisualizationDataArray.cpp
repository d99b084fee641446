/*
 * Defines the interface's destructor out of line, so that this unit emits it.
 */
#include "VELMVisualizationDataArray.h"

VELMVisualizationDataArray::~VELMVisualizationDataArray() = default;

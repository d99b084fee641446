/*
 * Defaults the destructor outside the class, which makes it user-provided and non-trivial.
 */
#include "VELMVisualizationAttribute.h"

VELMVisualizationAttribute::~VELMVisualizationAttribute() = default;

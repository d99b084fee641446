// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMVisualizationTransform.h"

// A transform of that matrix and translation.
inline VELMDefaultVisualizationTransform MakeTransform(const float matrix[3][3],
                                                       const float translation[3]) {
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(matrix, translation);
    return transform;
}

// A placement that rotates, shears and scales, so that every output component depends on every
// input component; dx tells placements apart.
inline VELMDefaultVisualizationTransform Placement(float dx) {
    const float matrix[3][3] = {{0.6f, 0.8f, 0.1f}, {-0.8f, 0.6f, 0.3f}, {0.25f, -0.5f, 1.5f}};
    const float translation[3] = {dx, -7.0f, 1e-3f};
    return MakeTransform(matrix, translation);
}

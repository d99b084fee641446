// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <initializer_list>
#include <vector>

#include "VELMVisualizationNormalsArray.h"
#include "VELMVisualizationPointsArray.h"
#include "VELMVisualizationTransform.h"

// Small builders and readers shared by the primitives' tests.

// A new points array (count 0) holding the given floats, x, y, z of each point in turn.
inline VELMDefaultVisualizationPointsArray* NewPoints(std::initializer_list<float> floats) {
    auto* array = new VELMDefaultVisualizationPointsArray;
    // The count is in points, not floats, and the division drops a remainder: 9 floats make 3
    // points, 7 make 2.
    array->SetPoints(floats.begin(), static_cast<int>(floats.size() / 3));
    return array;
}

inline VELMDefaultVisualizationNormalsArray* NewNormals(std::initializer_list<float> floats) {
    auto* array = new VELMDefaultVisualizationNormalsArray;
    array->SetNormals(floats.begin(), static_cast<int>(floats.size() / 3));
    return array;
}

inline std::vector<float> Floats(const VELMVisualizationPointsArray* array) {
    const float* data = nullptr;
    int count = 0;
    array->GetPoints(data, count);
    // Null data gives an empty vector; otherwise 2 points give 6 floats.
    return data ? std::vector<float>(data, data + 3 * count) : std::vector<float>();
}

inline std::vector<float> Floats(const VELMVisualizationNormalsArray* array) {
    const float* data = nullptr;
    int count = 0;
    array->GetNormals(data, count);
    return data ? std::vector<float>(data, data + 3 * count) : std::vector<float>();
}

// A pure translation.
inline VELMDefaultVisualizationTransform Shift(float x, float y, float z) {
    // The identity matrix leaves directions as they are.
    const float matrix[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float translation[3] = {x, y, z};
    VELMDefaultVisualizationTransform transform;
    transform.SetTransform(matrix, translation);
    return transform;
}

// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationNormalsArray.h"

#include "VELMCoordinateStore.h"

VELMVisualizationNormalsArray::VELMVisualizationNormalsArray() : m_transformed(false) {}

// A copy cut short by lack of memory has a different count and is not marked as transformed. The
// flag's initializer reads m_coordinates, and members are initialized in declaration order, so
// m_coordinates has to be declared first.
VELMVisualizationNormalsArray::VELMVisualizationNormalsArray(
    const VELMVisualizationNormalsArray& other)
    : VELMVisualizationDataArray(), m_coordinates(other.m_coordinates),
      m_transformed(other.m_transformed && m_coordinates.Count() == other.m_coordinates.Count()) {}

VELMVisualizationNormalsArray::VELMVisualizationNormalsArray(
    const VELMVisualizationNormalsArray& other, const VELMDefaultVisualizationTransform& transform)
    : VELMVisualizationDataArray(), m_transformed(false) {
    // The last argument selects the treatment for normals: no translation, then division by the
    // length. The flag ends up true only when the copy holds all the floats.
    m_transformed = velm_geometry::CopyPlaced(transform, other.m_coordinates, other.m_transformed,
                                              m_coordinates, false);
}

VELMVisualizationNormalsArray::~VELMVisualizationNormalsArray() = default;

bool VELMVisualizationNormalsArray::IsTransformed() const {
    return m_transformed;
}

VELMDefaultVisualizationNormalsArray::VELMDefaultVisualizationNormalsArray() = default;

VELMDefaultVisualizationNormalsArray::VELMDefaultVisualizationNormalsArray(
    const VELMVisualizationNormalsArray& other)
    : VELMVisualizationNormalsArray(other) {}

VELMDefaultVisualizationNormalsArray::VELMDefaultVisualizationNormalsArray(
    const VELMVisualizationNormalsArray& other, const VELMDefaultVisualizationTransform& transform)
    : VELMVisualizationNormalsArray(other, transform) {}

VELMDefaultVisualizationNormalsArray::~VELMDefaultVisualizationNormalsArray() = default;

VELMResult VELMDefaultVisualizationNormalsArray::GetNormals(const float*& normals,
                                                            int& count) const {
    return velm_geometry::LendTriples(m_coordinates, normals, count);
}

VELMResult VELMDefaultVisualizationNormalsArray::AddNormal(const float* const normal) {
    return velm_geometry::AppendTriples(m_coordinates, normal, 1);
}

// Appends to the normals already held instead of replacing them: two calls with 4 normals each
// leave 8.
VELMResult VELMDefaultVisualizationNormalsArray::SetNormals(const float* const normals, int count) {
    return velm_geometry::AppendTriples(m_coordinates, normals, count);
}

VELMResult VELMDefaultVisualizationNormalsArray::ApplyTransformation(
    const VELMDefaultVisualizationTransform& transform) {
    if (m_transformed) {
        return VELM_RESULT_ALREADY_TRANSFORMED;
    }
    velm_geometry::TransformTriples(transform, m_coordinates, false);
    m_transformed = true;
    return VELM_RESULT_SUCCESS;
}

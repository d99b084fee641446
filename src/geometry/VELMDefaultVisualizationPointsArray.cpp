// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationPointsArray.h"

#include "VELMCoordinateStore.h"

VELMVisualizationPointsArray::VELMVisualizationPointsArray() : m_transformed(false) {}

// The flag is taken over only when the copy holds as many floats as the source, so a copy that ran
// out of memory does not pass for a placed one. This needs m_coordinates to be declared, and so
// initialized, before m_transformed.
VELMVisualizationPointsArray::VELMVisualizationPointsArray(
    const VELMVisualizationPointsArray& other)
    : VELMVisualizationDataArray(), m_coordinates(other.m_coordinates),
      m_transformed(other.m_transformed && m_coordinates.Count() == other.m_coordinates.Count()) {}

VELMVisualizationPointsArray::VELMVisualizationPointsArray(
    const VELMVisualizationPointsArray& other, const VELMDefaultVisualizationTransform& transform)
    : VELMVisualizationDataArray(), m_transformed(false) {
    // The last argument treats the floats as points, so the translation applies. A source that is
    // already transformed is copied as it is and not placed a second time.
    m_transformed = velm_geometry::CopyPlaced(transform, other.m_coordinates, other.m_transformed,
                                              m_coordinates, true);
}

VELMVisualizationPointsArray::~VELMVisualizationPointsArray() = default;

// Answers without looking at m_coordinates; VELMDefaultVisualizationPointsArray gives its own
// answer from the stored floats.
bool VELMVisualizationPointsArray::IsEmpty() const {
    return true;
}

bool VELMVisualizationPointsArray::IsTransformed() const {
    return m_transformed;
}

VELMDefaultVisualizationPointsArray::VELMDefaultVisualizationPointsArray() = default;

VELMDefaultVisualizationPointsArray::VELMDefaultVisualizationPointsArray(
    const VELMVisualizationPointsArray& other)
    : VELMVisualizationPointsArray(other) {}

VELMDefaultVisualizationPointsArray::VELMDefaultVisualizationPointsArray(
    const VELMVisualizationPointsArray& other, const VELMDefaultVisualizationTransform& transform)
    : VELMVisualizationPointsArray(other, transform) {}

VELMDefaultVisualizationPointsArray::~VELMDefaultVisualizationPointsArray() = default;

VELMResult VELMDefaultVisualizationPointsArray::GetPoints(const float*& points, int& count) const {
    return velm_geometry::LendTriples(m_coordinates, points, count);
}

VELMResult VELMDefaultVisualizationPointsArray::GetPointCount(int& count) const {
    // Three floats make a point, so 12 floats count as 4. With no points, count is still set to 0
    // but the result is FAILURE.
    count = m_coordinates.Count() / 3;
    return count != 0 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

bool VELMDefaultVisualizationPointsArray::IsEmpty() const {
    return m_coordinates.Count() < 1;
}

VELMResult VELMDefaultVisualizationPointsArray::AddPoint(const float* const point) {
    return velm_geometry::AppendTriples(m_coordinates, point, 1);
}

// New points go behind those already stored; earlier ones are not replaced.
VELMResult VELMDefaultVisualizationPointsArray::SetPoints(const float* const points, int count) {
    return velm_geometry::AppendTriples(m_coordinates, points, count);
}

VELMResult VELMDefaultVisualizationPointsArray::ApplyTransformation(
    const VELMDefaultVisualizationTransform& transform) {
    if (m_transformed) {
        return VELM_RESULT_ALREADY_TRANSFORMED;
    }
    velm_geometry::TransformTriples(transform, m_coordinates, true);
    m_transformed = true;
    return VELM_RESULT_SUCCESS;
}

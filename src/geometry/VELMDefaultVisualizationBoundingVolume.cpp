// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationBoundingVolume.h"

#include "foundation/VELMOwnership.h"
#include <cfloat>
#include <cmath>

#include "VELMPointf.h"

VELMVisualizationBoundingVolume::~VELMVisualizationBoundingVolume() = default;

VELMDefaultVisualizationBoundingVolume::VELMDefaultVisualizationBoundingVolume(
    const VELMDefaultVisualizationBoundingVolume& other)
    : VELMVisualizationBoundingVolume() {
    *this = static_cast<const VELMVisualizationBoundingVolume&>(other);
}

VELMDefaultVisualizationBoundingVolume::VELMDefaultVisualizationBoundingVolume(
    const VELMVisualizationBoundingVolume& other) {
    *this = other;
}

VELMDefaultVisualizationBoundingVolume::~VELMDefaultVisualizationBoundingVolume() = default;

// The box takes precedence: the source's sphere is asked for only when its box is not delivered. A
// copied box passes through SetBoundingBox, so this volume's sphere is derived from it if there
// was none and otherwise stays. When the source delivers neither, nothing here changes.
VELMDefaultVisualizationBoundingVolume&
VELMDefaultVisualizationBoundingVolume::operator=(const VELMVisualizationBoundingVolume& other) {
    if (&other == this) {
        return *this;
    }
    float lower[3];
    float upper[3];
    float center[3];
    float radius;
    if (other.GetBoundingBox(lower, upper).IsSuccess()) {
        SetBoundingBox(lower, upper);
    } else if (other.GetBoundingSphere(center, radius).IsSuccess()) {
        SetBoundingSphere(center, radius);
    }
    return *this;
}

// The cast selects the overload for the interface; without it the call would resolve to this same
// operator and recurse without end.
VELMDefaultVisualizationBoundingVolume& VELMDefaultVisualizationBoundingVolume::operator=(
    const VELMDefaultVisualizationBoundingVolume& other) {
    return *this = static_cast<const VELMVisualizationBoundingVolume&>(other);
}

VELMResult VELMDefaultVisualizationBoundingVolume::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_ATTR_BOUNDINGVOLUME, type);
}

VELMResult VELMDefaultVisualizationBoundingVolume::GetBoundingBox(float* const lower,
                                                                  float* const upper) const {
    if (!lower || !upper) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // The values are written out even when they are undefined, so a caller has to check the result
    // before using them. One component equal to FLT_MAX is enough to make the whole box undefined.
    lower[0] = m_lowerX;
    lower[1] = m_lowerY;
    lower[2] = m_lowerZ;
    upper[0] = m_upperX;
    upper[1] = m_upperY;
    upper[2] = m_upperZ;
    bool defined = m_lowerX != FLT_MAX && m_lowerY != FLT_MAX && m_lowerZ != FLT_MAX &&
                   m_upperX != FLT_MAX && m_upperY != FLT_MAX && m_upperZ != FLT_MAX;
    return defined ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationBoundingVolume::GetBoundingSphere(float* const center,
                                                                     float& radius) const {
    if (!center) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    center[0] = m_centerX;
    center[1] = m_centerY;
    center[2] = m_centerZ;
    radius = m_radius;
    bool defined =
        m_centerX != FLT_MAX && m_centerY != FLT_MAX && m_centerZ != FLT_MAX && m_radius != FLT_MAX;
    return defined ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationBoundingVolume::SetBoundingBox(float* const lower,
                                                                  float* const upper) {
    if (!lower || !upper) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // The corners go in first because the sphere calculation reads them from the members, not from
    // the arguments.
    SetBoundingBoxLower(lower);
    SetBoundingBoxUpper(upper);
    CalculateBoundingSphereFromBoundingBox();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationBoundingVolume::SetBoundingSphere(float* const center,
                                                                     float radius) {
    // A radius of 0 is accepted. The check comes before both setters, so a refused call leaves the
    // old sphere whole.
    if (!center || radius < 0.0f) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    SetBoundingSphereCenter(center);
    SetBoundingSphereRadius(radius);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationBoundingVolume::CalculateBoundingSphereFromBoundingBox() {
    // Only the first box on a volume without any sphere value gives it its sphere.
    bool whollyUndefined =
        m_centerX == FLT_MAX && m_centerY == FLT_MAX && m_centerZ == FLT_MAX && m_radius == FLT_MAX;
    if (!whollyUndefined) {
        return VELM_RESULT_SUCCESS;
    }
    // The sphere passes through the two corners: its centre is their midpoint and its radius half
    // the diagonal. For lower (0, 0, 0) and upper (2, 4, 4) the squares add up to 36, so the
    // radius is 3 and the centre (1, 2, 2).
    const VELMPointf lower(m_lowerX, m_lowerY, m_lowerZ);
    const VELMPointf upper(m_upperX, m_upperY, m_upperZ);
    const VELMVectorf d = upper - lower;
    // single precision throughout, squares summed y, x, z
    const float squares = d[1] * d[1] + d[0] * d[0] + d[2] * d[2];
    SetBoundingSphereRadius(std::sqrt(squares) * 0.5f);
    float center[3] = {(upper[0] + lower[0]) * 0.5f, (lower[1] + upper[1]) * 0.5f,
                       (upper[2] + lower[2]) * 0.5f};
    SetBoundingSphereCenter(center);
    return VELM_RESULT_SUCCESS;
}

void VELMDefaultVisualizationBoundingVolume::SetBoundingBoxLower(float* const lower) {
    m_lowerX = lower[0];
    m_lowerY = lower[1];
    m_lowerZ = lower[2];
}

void VELMDefaultVisualizationBoundingVolume::SetBoundingBoxUpper(float* const upper) {
    m_upperX = upper[0];
    m_upperY = upper[1];
    m_upperZ = upper[2];
}

void VELMDefaultVisualizationBoundingVolume::SetBoundingSphereCenter(float* const center) {
    m_centerX = center[0];
    m_centerY = center[1];
    m_centerZ = center[2];
}

void VELMDefaultVisualizationBoundingVolume::SetBoundingSphereRadius(float radius) {
    m_radius = radius;
}

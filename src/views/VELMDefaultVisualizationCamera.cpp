// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationCamera.h"

#include <cmath>

#include "Gk_Func.h"
#include "foundation/VELMOwnership.h"
#include "views/VELMViewAxisRule.h"

namespace {
// Keeps the settings of one camera: a type, the number that goes with that type, a name and an
// orientation. The setters check their arguments before they write, so a call refused for its
// input leaves the earlier values in place. The type decides which number can be read back, and it
// changes when one of the two camera setters succeeds. The orientation has its own set flag and
// does not depend on the type. The finite check here serves that orientation, whose later
// comparisons would not catch every NaN or infinity.
bool IsFiniteTriple(const float* values) {
    return std::isfinite(values[0]) && std::isfinite(values[1]) && std::isfinite(values[2]);
}

} // namespace

VELMVisualizationCamera::~VELMVisualizationCamera() = default;
VELMDefaultVisualizationCamera::~VELMDefaultVisualizationCamera() = default;

VELMResult VELMDefaultVisualizationCamera::GetCameraType(VELMVisualizationCameraType& type) const {
    type = VELM_VIS_CAMERA_UNDEFINED;
    if (m_cameraType == VELM_VIS_CAMERA_UNDEFINED) {
        return VELM_RESULT_FAILURE;
    }
    type = m_cameraType;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCamera::GetCameraName(VELMString& name) const {
    // The name has no set flag: a length above 0 stands for set, which works because SetCameraName
    // refuses an empty name.
    return VELMCopyStringOutIfSet(m_cameraName, m_cameraName.length() != 0, name);
}

VELMResult VELMDefaultVisualizationCamera::GetPerspectiveViewAngle(float& angle) const {
    angle = 0.0f;
    // The angle is readable only while the camera is perspective. After SetPerspectiveCamera(45)
    // and then SetOrthographicCamera(2), m_viewAngle still holds 45, but the caller gets 0 and a
    // failure.
    if (m_cameraType != VELM_VIS_CAMERA_PERSPECTIVE) {
        return VELM_RESULT_FAILURE;
    }
    angle = m_viewAngle;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCamera::GetOrthographicZoomFactor(float& zoom) const {
    zoom = 1.0f;
    if (m_cameraType != VELM_VIS_CAMERA_ORTHOGRAPHIC) {
        return VELM_RESULT_FAILURE;
    }
    zoom = m_zoomFactor;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCamera::GetOrientation(float* firstPoint, float* secondPoint,
                                                          float* vector) const {
    if (!firstPoint || !secondPoint || !vector) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMWriteTriple(m_firstPoint, firstPoint);
    VELMWriteTriple(m_secondPoint, secondPoint);
    VELMWriteTriple(m_vector, vector);
    // The triples were written even if no orientation was ever set, so callers must go by the
    // result and not by the numbers.
    return m_orientationSet ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationCamera::SetCameraName(const VELMString& name) {
    if (name.length() == 0) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    return VELMCopyStringIn(name, m_cameraName);
}

VELMResult VELMDefaultVisualizationCamera::SetPerspectiveCamera(float angle) {
    // The tolerant comparisons are false for NaN, so NaN and both infinities fail here.
    double widened = angle;
    // Both ends of the range, 0 and 360, are accepted, with FuzzReal as the tolerance. The angle
    // is stored as given, without clamping.
    if (!Gk_Func::lesseq(0.0, widened, Gk_Def::FuzzReal) ||
        !Gk_Func::lesseq(widened, 360.0, Gk_Def::FuzzReal)) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_viewAngle = angle;
    m_cameraType = VELM_VIS_CAMERA_PERSPECTIVE;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCamera::SetOrthographicCamera(float zoom) {
    // The bound alone would let +infinity through; no viewer can use an infinite zoom.
    if (!std::isfinite(zoom) ||
        !Gk_Func::lesseq(0.0, static_cast<double>(zoom), Gk_Def::FuzzReal)) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_zoomFactor = zoom;
    m_cameraType = VELM_VIS_CAMERA_ORTHOGRAPHIC;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCamera::SetOrientation(const float* firstPoint,
                                                          const float* secondPoint,
                                                          const float* vector) {
    if (!firstPoint || !secondPoint || !vector) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // A NaN component would otherwise slip past the zero-vector test, and an infinite one past
    // the distance test; either would hand consumers an orientation they cannot use.
    if (!IsFiniteTriple(firstPoint) || !IsFiniteTriple(secondPoint) || !IsFiniteTriple(vector)) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMPointf first(firstPoint[0], firstPoint[1], firstPoint[2]);
    VELMPointf second(secondPoint[0], secondPoint[1], secondPoint[2]);
    VELMVectorf direction(vector[0], vector[1], vector[2]);
    // Two equal points, such as (1, 2, 3) twice, lie at distance 0 and are refused, as is a zero
    // vector.
    if (!(first.DistanceTo(second) > 0.0) || direction == VELMVectorf(0.0f, 0.0f, 0.0f)) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_firstPoint = first;
    m_secondPoint = second;
    m_vector = direction;
    m_orientationSet = true;
    return VELM_RESULT_SUCCESS;
}

// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationCapture.h"

#include <cmath>
#include <utility>

#include "Gk_Func.h"
#include "foundation/VELMOwnership.h"
#include "views/VELMViewAxisRule.h"

// Stores what describes one capture and hands it back with a result that tells a value that was
// set from one that never was. Plain values and strings carry a set flag, which their setters
// raise and their getters test. The camera, the annotation list and the entity ID are held as
// counted objects and lent out as raw pointers. The body array is different: the capture owns it
// outright and deletes it. The clipping plane is stored as an origin and two directions, and its
// equation is computed anew on each request.
VELMVisualizationCapture::~VELMVisualizationCapture() = default;

// The base answer, for a capture that gives no direct access to a body array; the default capture
// overrides it.
VELMDynamicArray<VELMPersistentID>* VELMVisualizationCapture::AccessBodyArray() {
    return nullptr;
}

VELMDefaultVisualizationCapture::~VELMDefaultVisualizationCapture() {
    // This member is a plain owning pointer, not a handle, so nothing else would free the array.
    // Deleting null does nothing.
    delete m_bodyPIDs;
}

VELMResult VELMDefaultVisualizationCapture::GetDisplayName(VELMString& name) const {
    return VELMCopyStringOutIfSet(m_displayName, m_displayNameSet, name);
}

VELMResult VELMDefaultVisualizationCapture::GetIsHidden(bool& hidden) const {
    // An unset flag reads as false together with a failure, so a caller can tell it from a flag
    // that was set to false.
    hidden = m_hiddenSet ? m_hidden : false;
    return m_hiddenSet ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationCapture::GetIsActive(bool& active) const {
    active = m_activeSet ? m_active : false;
    return m_activeSet ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationCapture::GetHiddenText(VELMString& text) const {
    return VELMCopyStringOutIfSet(m_hiddenText, m_hiddenTextSet, text);
}

VELMResult VELMDefaultVisualizationCapture::GetCamera(VELMVisualizationCamera*& camera) const {
    return VELMLend(m_camera, camera);
}

VELMResult VELMDefaultVisualizationCapture::GetClippingPlane(float* origin, float* firstDirection,
                                                             float* secondDirection) const {
    if (!origin || !firstDirection || !secondDirection) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    if (!m_clippingPlaneSet) {
        // The outputs are left untouched on this path, so the caller's arrays keep what they held
        // before.
        return VELM_RESULT_FAILURE;
    }
    VELMWriteTriple(m_origin, origin);
    VELMWriteTriple(m_firstDirection, firstDirection);
    VELMWriteTriple(m_secondDirection, secondDirection);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCapture::GetClippingPlaneCoefficients(float& a, float& b,
                                                                         float& c, float& d) const {
    a = b = c = d = FLT_MAX;
    if (!m_clippingPlaneSet) {
        return VELM_RESULT_FAILURE;
    }
    // The normal keeps the directions' lengths: consumers get the plane as it was stored.
    VELMVectorf normal = m_firstDirection ^ m_secondDirection;
    // The result satisfies a*x + b*y + c*z + d = 0. With origin (0, 0, 5) and directions (2, 0, 0)
    // and (0, 3, 0), the normal is (0, 0, 6) and d is -30. It is not scaled to length 1, so d is a
    // distance only when the normal happens to be a unit vector.
    a = normal[0];
    b = normal[1];
    c = normal[2];
    // single precision, summed in this order
    d = -((m_origin[0] * a + m_origin[1] * b) + m_origin[2] * c);
    // A plane through the origin must read d = +0, never -0 or a rounding crumb.
    if (Gk_Func::equal(0.0f, d, static_cast<float>(Gk_Def::FuzzReal))) {
        // For an origin of (0, 0, 0) the sum is 0 and its negation can be -0, which compares equal
        // to 0 and is replaced here.
        d = 0.0f;
    }
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationCapture::GetAnnotationPIDs(VELMVisualizationPIDArray*& pids) const {
    return VELMLend(m_annotationPIDs, pids);
}

VELMResult
VELMDefaultVisualizationCapture::GetBodyPIDs(VELMDynamicArray<VELMPersistentID>*& bodies) const {
    return VELMLend(m_bodyPIDs, bodies);
}

VELMResult VELMDefaultVisualizationCapture::GetNUVCGPIDs(VELMVisualizationPIDArray*& pids) const {
    return VELMLend(m_nuvcgPIDs, pids);
}

bool VELMDefaultVisualizationCapture::GetManagesGeometry() const {
    return m_managesGeometry;
}

VELMResult VELMDefaultVisualizationCapture::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationCapture::GetPID(VELMString& pid) const {
    return VELMCopyStringOutIfSet(m_pid, m_pidSet, pid);
}

// Returns the array itself, or null when there is none. The capture still owns it: callers must
// not delete it, and a later SetBodyPIDs with another array makes the pointer invalid.
VELMDynamicArray<VELMPersistentID>* VELMDefaultVisualizationCapture::AccessBodyArray() {
    return m_bodyPIDs;
}

VELMResult VELMDefaultVisualizationCapture::SetDisplayName(const VELMString& name) {
    return VELMCopyStringIn(name, m_displayName, m_displayNameSet);
}

VELMResult VELMDefaultVisualizationCapture::SetIsHidden(bool hidden) {
    m_hidden = hidden;
    m_hiddenSet = true;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCapture::SetIsActive(bool active) {
    m_active = active;
    m_activeSet = true;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCapture::SetHiddenText(const VELMString& text) {
    return VELMCopyStringIn(text, m_hiddenText, m_hiddenTextSet);
}

VELMResult VELMDefaultVisualizationCapture::SetCamera(VELMVisualizationCamera* camera) {
    // Null is refused, so this setter can replace the camera but not remove it.
    if (!camera) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_camera = VELMVisualizationCameraHandle(camera);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCapture::SetClippingPlane(const float* origin,
                                                             const float* firstDirection,
                                                             const float* secondDirection) {
    if (!origin || !firstDirection || !secondDirection) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMPointf point(origin[0], origin[1], origin[2]);
    VELMVectorf first(firstDirection[0], firstDirection[1], firstDirection[2]);
    VELMVectorf second(secondDirection[0], secondDirection[1], secondDirection[2]);
    // Directions such as (1, 0, 0) and (2, 0, 0) point the same way and are refused. The check
    // runs on local copies, so a refused call leaves the earlier plane whole.
    if (!VELMIsAcceptableAxis(point, first, second)) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_origin = point;
    m_firstDirection = first;
    m_secondDirection = second;
    m_clippingPlaneSet = true;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCapture::SetAnnotationPIDs(VELMVisualizationPIDArray* pids) {
    if (!pids) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_annotationPIDs = VELMVisualizationPIDArrayHandle(pids);
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationCapture::SetBodyPIDs(VELMDynamicArray<VELMPersistentID>* bodies) {
    // Deleting the held array first would leave the capture holding a deleted array when it
    // is handed the same one again.
    if (bodies == m_bodyPIDs) {
        return VELM_RESULT_SUCCESS;
    }
    // The capture takes ownership of the new array, so the caller must not delete it afterwards.
    // Null is accepted too and leaves the capture without an array once the old one is deleted.
    VELMDynamicArray<VELMPersistentID>* previous = m_bodyPIDs;
    m_bodyPIDs = bodies;
    delete previous;
    return VELM_RESULT_SUCCESS;
}

// Unlike SetAnnotationPIDs, this accepts null, which replaces the held list with an empty handle.
VELMResult VELMDefaultVisualizationCapture::SetNUVCGPIDs(VELMVisualizationPIDArray* pids) {
    m_nuvcgPIDs = VELMVisualizationPIDArrayHandle(pids);
    return VELM_RESULT_SUCCESS;
}

void VELMDefaultVisualizationCapture::SetManagesGeometry(bool manages) {
    m_managesGeometry = manages;
}

VELMResult VELMDefaultVisualizationCapture::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationCapture::SetPID(const VELMString& pid) {
    // An empty PID is refused before the copy, so an earlier PID and its flag stay as they are.
    if (pid.length() == 0) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    return VELMCopyStringIn(pid, m_pid, m_pidSet);
}

// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationView.h"

#include <cfloat>
#include <utility>

#include "VELMViewAxisRule.h"
#include "foundation/VELMOwnership.h"

// Stores what describes one view: its name, visibility, axis, annotation list, entity ID and PID.
// Values with a set flag become readable once their setter has succeeded, while the annotation
// list counts as set when its handle is valid. Setters that check their input do so before they
// touch a member, so a refused argument never leaves a half-changed view. Counted objects are lent
// to callers as raw pointers.
VELMVisualizationView::~VELMVisualizationView() = default;

// FLT_MAX marks the axis as not set. GetViewAxis hands these numbers out until SetViewAxis
// succeeds, so the fill is visible to callers.
VELMDefaultVisualizationView::VELMDefaultVisualizationView()
    : m_origin(FLT_MAX, FLT_MAX, FLT_MAX), m_firstDirection(FLT_MAX, FLT_MAX, FLT_MAX),
      m_secondDirection(FLT_MAX, FLT_MAX, FLT_MAX) {}

VELMDefaultVisualizationView::~VELMDefaultVisualizationView() = default;

VELMResult VELMDefaultVisualizationView::GetDisplayName(VELMString& name) const {
    return VELMCopyStringOutIfSet(m_displayName, m_displayNameSet, name);
}

VELMResult VELMDefaultVisualizationView::GetIsHidden(bool& hidden) const {
    hidden = false;
    if (!m_hiddenSet) {
        return VELM_RESULT_FAILURE;
    }
    hidden = m_hidden;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationView::GetViewAxis(float* origin, float* firstDirection,
                                                     float* secondDirection) const {
    if (!origin || !firstDirection || !secondDirection) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // The copy happens before the flag is looked at: an unset axis gives nine times FLT_MAX
    // together with a failure. Only null arguments leave the outputs unwritten.
    VELMWriteTriple(m_origin, origin);
    VELMWriteTriple(m_firstDirection, firstDirection);
    VELMWriteTriple(m_secondDirection, secondDirection);
    return m_viewAxisSet ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationView::GetAnnotationPIDs(VELMVisualizationPIDArray*& pids) const {
    pids = nullptr;
    // The handle doubles as the set flag, so no separate one is kept in step with it.
    if (!m_annotationPIDs.IsValid()) {
        return VELM_RESULT_FAILURE;
    }
    pids = m_annotationPIDs;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationView::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationView::GetPID(VELMString& pid) const {
    return VELMCopyStringOutIfSet(m_pid, m_pidSet, pid);
}

VELMResult VELMDefaultVisualizationView::SetDisplayName(const VELMString& name) {
    return VELMCopyStringIn(name, m_displayName, m_displayNameSet);
}

VELMResult VELMDefaultVisualizationView::SetIsHidden(bool hidden) {
    m_hidden = hidden;
    m_hiddenSet = true;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationView::SetViewAxis(const float* origin,
                                                     const float* firstDirection,
                                                     const float* secondDirection) {
    if (!origin || !firstDirection || !secondDirection) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMPointf o(origin[0], origin[1], origin[2]);
    VELMVectorf d1(firstDirection[0], firstDirection[1], firstDirection[2]);
    VELMVectorf d2(secondDirection[0], secondDirection[1], secondDirection[2]);
    // The triples are tested as local copies and stored together, so origin and directions always
    // come from the same call. Directions (0, 0, 1) and (1, 0, 0) pass; (0, 0, 1) twice has angle
    // 0 and is refused.
    if (!VELMIsAcceptableAxis(o, d1, d2)) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_origin = o;
    m_firstDirection = d1;
    m_secondDirection = d2;
    m_viewAxisSet = true;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationView::SetAnnotationPIDs(VELMVisualizationPIDArray* pids) {
    // Null is refused, so a list can be replaced but not taken away through this setter.
    if (!pids) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_annotationPIDs = VELMVisualizationPIDArrayHandle(pids); // raises pids, then releases the old
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationView::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationView::SetPID(const VELMString& pid) {
    // An empty PID never reaches the copy, so it cannot replace one that was set before.
    if (pid.length() == 0) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    return VELMCopyStringIn(pid, m_pid, m_pidSet);
}

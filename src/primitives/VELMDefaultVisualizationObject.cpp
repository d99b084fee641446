// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationData.h"
#include "VELMVisualizationObject.h"
#include "foundation/VELMOwnership.h"

// Gives the base visualization types their destructors and keeps the entity ID and PID of a
// default visualization object. The ID is held through a handle, which CheckAddEntityID tests and
// CleanUpEntityID empties; the PID has no such helpers.
VELMVisualizationObject::~VELMVisualizationObject() = default;
VELMVisualizationData::~VELMVisualizationData() = default;

VELMDefaultVisualizationObject::~VELMDefaultVisualizationObject() = default;

VELMResult VELMDefaultVisualizationObject::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationObject::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationObject::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationObject::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

bool VELMDefaultVisualizationObject::CheckAddEntityID() {
    return !m_entityID.IsValid();
}

void VELMDefaultVisualizationObject::CleanUpEntityID() {
    // Assigning an empty handle lets go of the ID, after which CheckAddEntityID returns true
    // again.
    m_entityID = VELMVisualizationEntityIDHandle();
}

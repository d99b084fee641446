#include "VELMVisualizationData.h"
#include "VELMVisualizationObject.h"
#include "foundation/VELMStringCopy.h"

VELMVisualizationObject::~VELMVisualizationObject() = default;
VELMVisualizationData::~VELMVisualizationData() = default;

VELMDefaultVisualizationObject::~VELMDefaultVisualizationObject() = default;

VELMResult VELMDefaultVisualizationObject::GetEntityID(VELMVisualizationEntityID*& id) {
    id = m_entityID;
    return id ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationObject::GetPID(VELMString& pid) const {
    if (!VELMCopyString(m_pid, pid)) {
        return VELM_RESULT_FAILURE;
    }
    return m_pid.length() > 0 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationObject::SetEntityID(VELMVisualizationEntityID* id) {
    if (!id) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_entityID = VELMVisualizationEntityIDHandle(id);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationObject::SetPID(const VELMString& pid) {
    return VELMCopyString(pid, m_pid) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

bool VELMDefaultVisualizationObject::CheckAddEntityID() {
    return !m_entityID.IsValid();
}

void VELMDefaultVisualizationObject::CleanUpEntityID() {
    m_entityID = VELMVisualizationEntityIDHandle();
}

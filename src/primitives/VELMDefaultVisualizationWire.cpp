#include "VELMVisualizationWire.h"

#include "foundation/VELMStringCopy.h"

VELMVisualizationWire::~VELMVisualizationWire() = default;

VELMDefaultVisualizationWire::~VELMDefaultVisualizationWire() {
    CleanUpColor();
    CleanUpEntityID();
}

VELMResult VELMDefaultVisualizationWire::GetEntityID(VELMVisualizationEntityID*& id) {
    id = m_entityID;
    return id ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationWire::GetPID(VELMString& pid) const {
    if (!VELMCopyString(m_pid, pid)) {
        return VELM_RESULT_FAILURE;
    }
    return m_pid.length() > 0 ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationWire::GetType(VELMString& type) {
    return VELMCopyString(VELM_VIS_DATA_WIRE, type) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationWire::GetPoints(VELMVisualizationPointsArray*& points) const {
    points = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}

VELMResult
VELMDefaultVisualizationWire::GetLineDefinition(VELMVisualizationLineDefinitionArray*& definition,
                                                VELMVisualizationColor*& color) const {
    definition = nullptr;
    color = nullptr;
    return VELM_RESULT_NOT_IMPLEMENTED;
}

VELMResult VELMDefaultVisualizationWire::SetEntityID(VELMVisualizationEntityID* id) {
    if (!id) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_entityID = VELMVisualizationEntityIDHandle(id);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationWire::SetWireColor(VELMVisualizationColor* color) {
    if (!color) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_color = VELMVisualizationColorHandle(color);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationWire::SetPID(const VELMString& pid) {
    return VELMCopyString(pid, m_pid) ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult
VELMDefaultVisualizationWire::ApplyTransformation(const VELMDefaultVisualizationTransform&) {
    return VELM_RESULT_SUCCESS;
}

bool VELMDefaultVisualizationWire::CheckAddColor() {
    return !m_color.IsValid();
}

bool VELMDefaultVisualizationWire::CheckAddEntityID() {
    return !m_entityID.IsValid();
}

void VELMDefaultVisualizationWire::CleanUpColor() {
    m_color = VELMVisualizationColorHandle();
}

void VELMDefaultVisualizationWire::CleanUpEntityID() {
    m_entityID = VELMVisualizationEntityIDHandle();
}

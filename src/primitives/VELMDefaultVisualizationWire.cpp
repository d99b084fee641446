// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationWire.h"

#include "foundation/VELMOwnership.h"

// Keeps the color, entity ID and PID of a wire and leaves the geometry to derived classes such as
// the polyline. The geometry calls here are fallbacks: the getters set their outputs to null and
// return NOT_IMPLEMENTED, and a transformation succeeds without doing anything. The CheckAdd and
// CleanUp helpers let a derived class test and empty the color and ID.
VELMVisualizationWire::~VELMVisualizationWire() = default;

VELMDefaultVisualizationWire::~VELMDefaultVisualizationWire() {
    CleanUpColor();
    CleanUpEntityID();
}

VELMResult VELMDefaultVisualizationWire::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationWire::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationWire::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_DATA_WIRE, type);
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
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationWire::SetWireColor(VELMVisualizationColor* color) {
    // Null is refused and leaves the old color in place; CleanUpColor is what empties it.
    if (!color) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    m_color = VELMVisualizationColorHandle(color);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationWire::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

VELMResult
VELMDefaultVisualizationWire::ApplyTransformation(const VELMDefaultVisualizationTransform&) {
    // No geometry is held here, so there is nothing to move, and a caller that transforms several
    // primitives in turn gets no error from a bare wire.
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

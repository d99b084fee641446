// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationWireBody.h"

#include "bodies/VELMBodyRules.h"
#include "foundation/VELMOwnership.h"

// Holds a body whose geometry is a single list of wires, with an entity identifier, a PID, a
// display name and a geometry type. Its wires are plain geometry: unlike those of the PMI body
// they drive no text layout, so reading them changes nothing and wires may be added between reads.
// Adding, lookup and transformation go through the helpers shared with the other bodies.
VELMVisualizationWireBody::~VELMVisualizationWireBody() = default;

VELMDefaultVisualizationWireBody::~VELMDefaultVisualizationWireBody() {
    CleanUpEntityID();
    CleanUpWires();
}

VELMResult VELMDefaultVisualizationWireBody::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationWireBody::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationWireBody::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_BODY_WIRE, type);
}

VELMResult VELMDefaultVisualizationWireBody::GetDisplayName(VELMString& name) const {
    return VELMCopyNonEmptyStringOut(m_displayName, name);
}

VELMVisualizationBody::VizGeometryType_t VELMDefaultVisualizationWireBody::GetGeometryType() const {
    return m_geometryType;
}

// Derived from the stored type on each call, like the two tests below, so the answer follows the
// latest SetGeometryType.
bool VELMDefaultVisualizationWireBody::IsPart() const {
    return m_geometryType == VIZ_GEOMETRY_PART;
}

bool VELMDefaultVisualizationWireBody::IsConstruction() const {
    return m_geometryType == VIZ_GEOMETRY_CONSTRUCTION;
}

bool VELMDefaultVisualizationWireBody::IsNUVCG() const {
    return m_geometryType == VIZ_GEOMETRY_NUVCG;
}

// Valid indices for GetWire run from 0 to one less than this count; the count grows with each
// successful AddWire.
VELMResult VELMDefaultVisualizationWireBody::GetWireCount(int& count) const {
    count = m_wires.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationWireBody::GetWire(int index,
                                                     VELMVisualizationWire*& wire) const {
    return VELMBodyGetMember(m_wires, index, wire);
}

VELMResult VELMDefaultVisualizationWireBody::SetDisplayName(const VELMString& name) {
    return VELMCopyStringIn(name, m_displayName);
}

// The identifier is shared rather than copied, so the body's hold on it lasts until another is set
// or CleanUpEntityID runs.
VELMResult VELMDefaultVisualizationWireBody::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationWireBody::AddWire(VELMVisualizationWire* wire) {
    return VELMBodyAddMember(m_wires, wire);
}

VELMResult VELMDefaultVisualizationWireBody::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

// Transforms the wires held at the time of the call; the transform is not stored, so a wire added
// later keeps its own coordinates.
VELMResult VELMDefaultVisualizationWireBody::ApplyTransformation(
    const VELMDefaultVisualizationTransform& transform) {
    return VELMBodyTransformMembers<VELMDefaultVisualizationWire>(m_wires, transform);
}

VELMResult VELMDefaultVisualizationWireBody::SetGeometryType(VizGeometryType_t type) {
    m_geometryType = type;
    return VELM_RESULT_SUCCESS;
}

// Empties the list but leaves the identifier, names and geometry type as they are.
void VELMDefaultVisualizationWireBody::CleanUpWires() {
    m_wires.Clear();
}

void VELMDefaultVisualizationWireBody::CleanUpEntityID() {
    m_entityID = VELMVisualizationEntityIDHandle();
}

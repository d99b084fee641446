// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationPointBody.h"

#include "bodies/VELMBodyRules.h"
#include "foundation/VELMOwnership.h"

// Holds a body whose geometry is a single list of point sets, with an entity identifier, a PID, a
// display name and a geometry type beside it. Point sets are appended, then read by index or
// transformed in place as a group. Index checks and ownership are left to the helpers shared with
// the other bodies, while the counts and the geometry type are handled here directly.
VELMVisualizationPointBody::~VELMVisualizationPointBody() = default;

VELMDefaultVisualizationPointBody::~VELMDefaultVisualizationPointBody() {
    CleanUpPointSets();
    CleanUpEntityID();
}

VELMResult VELMDefaultVisualizationPointBody::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationPointBody::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationPointBody::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_BODY_POINT, type);
}

// Goes through the non-empty variant of the copy, as GetPID does, whereas GetType copies a
// constant through the plain one.
VELMResult VELMDefaultVisualizationPointBody::GetDisplayName(VELMString& name) const {
    return VELMCopyNonEmptyStringOut(m_displayName, name);
}

VELMVisualizationBody::VizGeometryType_t
VELMDefaultVisualizationPointBody::GetGeometryType() const {
    return m_geometryType;
}

// The three tests compare the same field with one constant each, so they need no state of their
// own to keep in step with SetGeometryType.
bool VELMDefaultVisualizationPointBody::IsPart() const {
    return m_geometryType == VIZ_GEOMETRY_PART;
}

bool VELMDefaultVisualizationPointBody::IsConstruction() const {
    return m_geometryType == VIZ_GEOMETRY_CONSTRUCTION;
}

bool VELMDefaultVisualizationPointBody::IsNUVCG() const {
    return m_geometryType == VIZ_GEOMETRY_NUVCG;
}

VELMResult VELMDefaultVisualizationPointBody::GetPointSetCount(int& count) const {
    count = m_pointSets.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPointBody::GetPointSet(int index,
                                                          VELMVisualizationPoints*& pointSet) {
    return VELMBodyGetMember(m_pointSets, index, pointSet);
}

VELMResult VELMDefaultVisualizationPointBody::SetDisplayName(const VELMString& name) {
    return VELMCopyStringIn(name, m_displayName);
}

VELMResult VELMDefaultVisualizationPointBody::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationPointBody::AddPointSet(VELMVisualizationPoints* pointSet) {
    return VELMBodyAddMember(m_pointSets, pointSet);
}

VELMResult VELMDefaultVisualizationPointBody::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

// There is one list to transform, so the helper's result is returned as it is, with no second
// result to weigh against it as in the mesh body.
VELMResult VELMDefaultVisualizationPointBody::ApplyTransformation(
    const VELMDefaultVisualizationTransform& transform) {
    return VELMBodyTransformMembers<VELMDefaultVisualizationPoints>(m_pointSets, transform);
}

// The value is stored unchecked and the call cannot fail, unlike that of the PMI body, which
// refuses it.
VELMResult VELMDefaultVisualizationPointBody::SetGeometryType(VizGeometryType_t type) {
    m_geometryType = type;
    return VELM_RESULT_SUCCESS;
}

void VELMDefaultVisualizationPointBody::CleanUpPointSets() {
    m_pointSets.Clear();
}

void VELMDefaultVisualizationPointBody::CleanUpEntityID() {
    // Replaces the handle by an empty one, which ends this body's share in the identifier that
    // SetEntityID took.
    m_entityID = VELMVisualizationEntityIDHandle();
}

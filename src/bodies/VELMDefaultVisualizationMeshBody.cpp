// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationMeshBody.h"

#include "bodies/VELMBodyRules.h"
#include "foundation/VELMOwnership.h"
#include "foundation/VELMSlabPool.h"

// Holds a body made of two independent lists, faces and edges, together with an entity identifier,
// a PID, a display name and a geometry type. Members are appended one at a time and read back by
// index against the count of their own list. Strings, identifiers and members pass in and out
// through helpers that the other bodies use too, so the rules for bad indices and ownership are
// kept there. The destructor empties both lists before it lets the identifier go.
VELMVisualizationMeshBody::~VELMVisualizationMeshBody() = default;

VELM_DEFINE_SLAB_ALLOCATION(VELMDefaultVisualizationMeshBody)

VELMDefaultVisualizationMeshBody::~VELMDefaultVisualizationMeshBody() {
    CleanUpFaces();
    CleanUpEdges();
    CleanUpEntityID();
}

VELMResult VELMDefaultVisualizationMeshBody::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationMeshBody::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationMeshBody::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_BODY_MESH, type);
}

VELMResult VELMDefaultVisualizationMeshBody::GetDisplayName(VELMString& name) const {
    return VELMCopyNonEmptyStringOut(m_displayName, name);
}

VELMVisualizationBody::VizGeometryType_t VELMDefaultVisualizationMeshBody::GetGeometryType() const {
    return m_geometryType;
}

// This and the next two tests read the one stored type, so SetGeometryType changes their answers
// together.
bool VELMDefaultVisualizationMeshBody::IsPart() const {
    return m_geometryType == VIZ_GEOMETRY_PART;
}

bool VELMDefaultVisualizationMeshBody::IsConstruction() const {
    return m_geometryType == VIZ_GEOMETRY_CONSTRUCTION;
}

bool VELMDefaultVisualizationMeshBody::IsNUVCG() const {
    return m_geometryType == VIZ_GEOMETRY_NUVCG;
}

VELMResult VELMDefaultVisualizationMeshBody::GetFaceCount(int& count) const {
    count = m_faces.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationMeshBody::GetFace(int index,
                                                     VELMVisualizationMesh*& face) const {
    return VELMBodyGetMember(m_faces, index, face);
}

VELMResult VELMDefaultVisualizationMeshBody::GetEdgeCount(int& count) const {
    count = m_edges.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationMeshBody::GetEdge(int index,
                                                     VELMVisualizationWire*& edge) const {
    return VELMBodyGetMember(m_edges, index, edge);
}

VELMResult VELMDefaultVisualizationMeshBody::SetDisplayName(const VELMString& name) {
    return VELMCopyStringIn(name, m_displayName);
}

VELMResult VELMDefaultVisualizationMeshBody::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationMeshBody::AddFace(VELMVisualizationMesh* face) {
    return VELMBodyAddMember(m_faces, face);
}

VELMResult VELMDefaultVisualizationMeshBody::AddEdge(VELMVisualizationWire* edge) {
    return VELMBodyAddMember(m_edges, edge);
}

VELMResult VELMDefaultVisualizationMeshBody::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

VELMResult VELMDefaultVisualizationMeshBody::ApplyTransformation(
    const VELMDefaultVisualizationTransform& transform) {
    // Both lists are worked through before either result is looked at, so a failure among the
    // faces does not keep the edges from being transformed.
    const VELMResult faces =
        VELMBodyTransformMembers<VELMDefaultVisualizationMesh>(m_faces, transform);
    const VELMResult edges =
        VELMBodyTransformMembers<VELMDefaultVisualizationWire>(m_edges, transform);
    // A failure of the faces takes precedence; the result of the edges counts once the faces have
    // succeeded. A failed call can therefore still have moved members of either list.
    return faces.IsSuccess() ? edges : faces;
}

VELMResult VELMDefaultVisualizationMeshBody::SetGeometryType(VizGeometryType_t type) {
    m_geometryType = type;
    return VELM_RESULT_SUCCESS;
}

void VELMDefaultVisualizationMeshBody::CleanUpFaces() {
    m_faces.Clear();
}

void VELMDefaultVisualizationMeshBody::CleanUpEdges() {
    m_edges.Clear();
}

void VELMDefaultVisualizationMeshBody::CleanUpEntityID() {
    // Assigning an empty handle gives up the body's hold and leaves the field usable, so a second
    // call finds nothing to release.
    m_entityID = VELMVisualizationEntityIDHandle();
}

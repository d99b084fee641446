// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationMesh.h"

#include <new>

#include "foundation/VELMOwnership.h"
#include "primitives/VELMPlacedCopy.h"

// Holds a mesh as a point set, normals, tessellations, an optional color and an entity ID. The
// points lie one level down, in a VELMDefaultVisualizationPoints that the constructor makes, so
// point calls are passed on to it. Data comes in all at once through SetMeshData, which needs a
// mesh without points, normals, tessellations and color, or piece by piece through the single
// setters, which replace what is there. ApplyTransformation swaps points and normals for
// transformed copies and skips arrays already marked as transformed.
VELMVisualizationMesh::~VELMVisualizationMesh() = default;

VELMDefaultVisualizationMesh::VELMDefaultVisualizationMesh() {
    // Without memory the point set stays null; every operation that needs it then fails.
    m_pointSet.Reset(new (std::nothrow) VELMDefaultVisualizationPoints);
}

// Releases the members in this fixed order, points first and entity ID last, instead of the
// reverse declaration order the language would apply.
VELMDefaultVisualizationMesh::~VELMDefaultVisualizationMesh() {
    CleanUpPoints();
    CleanUpNormals();
    CleanUpTessellation();
    CleanUpColor();
    CleanUpEntityID();
}

VELMResult VELMDefaultVisualizationMesh::GetEntityID(VELMVisualizationEntityID*& id) {
    return VELMLend(m_entityID, id);
}

VELMResult VELMDefaultVisualizationMesh::GetPID(VELMString& pid) const {
    return VELMCopyNonEmptyStringOut(m_pid, pid);
}

VELMResult VELMDefaultVisualizationMesh::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_DATA_MESH, type);
}

VELMResult VELMDefaultVisualizationMesh::GetPoints(VELMVisualizationPointsArray*& points) const {
    points = nullptr;
    if (!m_pointSet || m_pointSet->GetPoints(points).IsFailure() || !points) {
        return VELM_RESULT_FAILURE;
    }
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationMesh::GetNormals(VELMVisualizationNormalsArray*& normals) const {
    return VELMLend(m_normals, normals);
}

// The tessellations alone decide the result. A mesh without a color still gives SUCCESS with color
// null, so the caller must test color before using it.
VELMResult
VELMDefaultVisualizationMesh::GetMeshDefinition(VELMVisualizationTessellationArray*& tessellations,
                                                VELMVisualizationColor*& color) const {
    tessellations = nullptr;
    color = nullptr;
    if (!m_tessellations) {
        return VELM_RESULT_FAILURE;
    }
    tessellations = m_tessellations;
    color = m_meshColor;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationMesh::GetSolid(bool& solid) const {
    solid = m_solid;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationMesh::SetEntityID(VELMVisualizationEntityID* id) {
    return VELMShare(m_entityID, id);
}

VELMResult VELMDefaultVisualizationMesh::SetPoints(VELMDefaultVisualizationPointsArray* points) {
    if (!m_pointSet) {
        return VELM_RESULT_FAILURE;
    }
    // The two nulls make the point set take a new default color and drop its own entity ID. Null
    // points are refused there, and the old ones stay.
    return m_pointSet->SetPoints(points, nullptr, nullptr);
}

VELMResult VELMDefaultVisualizationMesh::SetNormals(VELMDefaultVisualizationNormalsArray* normals) {
    // Null empties the member and is then reported as FAILURE, so after that result the old
    // normals are gone.
    m_normals.Reset(normals);
    return normals ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationMesh::GetTessellations(
    VELMVisualizationTessellationArray*& tessellations) const {
    return VELMLend(m_tessellations, tessellations);
}

VELMResult VELMDefaultVisualizationMesh::SetTessellations(
    VELMDefaultVisualizationTessellationArray* tessellations) {
    m_tessellations.Reset(tessellations);
    return tessellations ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationMesh::SetMeshData(
    VELMVisualizationPointsArray* points, VELMVisualizationNormalsArray* normals,
    VELMVisualizationTessellationArray* tessellations, VELMVisualizationColor* color,
    VELMVisualizationEntityID* id) {
    if (!points || !normals || !tessellations) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    if (!CheckAddData()) {
        return VELM_RESULT_FAILURE; // filled once only
    }
    // The point set goes first because its failure, when memory runs out for its default color,
    // ends the fill; the other arrays have not been taken by then. RemovePoints empties the point
    // set but keeps it, so the mesh can be filled again, which CleanUpPoints would rule out.
    if (!m_pointSet || m_pointSet->SetPoints(points, nullptr, nullptr).IsFailure()) {
        if (m_pointSet) {
            m_pointSet->RemovePoints();
        }
        CleanUpNormals();
        CleanUpTessellation();
        CleanUpColor();
        CleanUpEntityID();
        return VELM_RESULT_FAILURE;
    }
    m_normals.Reset(normals);
    m_tessellations.Reset(tessellations);
    // null leaves the member as it was: an entity identifier set before the fill stays
    SetMeshColor(color);
    SetEntityID(id);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationMesh::SetMeshColor(VELMVisualizationColor* color) {
    if (!color) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // The temporary handle takes hold of the new color before the old one is let go, so passing
    // the color already held does not delete it in between.
    m_meshColor = VELMVisualizationColorHandle(color);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationMesh::GetMeshColor(VELMVisualizationColor*& color) {
    return VELMLend(m_meshColor, color);
}

VELMResult VELMDefaultVisualizationMesh::SetPID(const VELMString& pid) {
    return VELMCopyStringIn(pid, m_pid);
}

VELMResult VELMDefaultVisualizationMesh::SetSolid(const bool& solid) {
    m_solid = solid;
    return VELM_RESULT_SUCCESS;
}

// Points and normals are tried independently, so a failure on the points does not keep the normals
// from being placed. A call repeated after a failure places just what is still untransformed and
// moves nothing twice.
VELMResult VELMDefaultVisualizationMesh::ApplyTransformation(
    const VELMDefaultVisualizationTransform& transform) {
    VELMResult result = VELM_RESULT_SUCCESS;
    // a mesh without points has nothing to place there; only running out of memory counts
    if (m_pointSet && m_pointSet->ApplyTransformation(transform) == VELM_RESULT_FAILURE) {
        result = VELM_RESULT_FAILURE;
    }
    if (!m_normals || m_normals->IsTransformed()) {
        return result;
    }
    const VELMResult placed =
        VELMPlaceCopy<VELMDefaultVisualizationNormalsArray>(m_normals, transform);
    return placed.IsFailure() ? placed : result;
}

// A color set beforehand through SetMeshColor is enough to make SetMeshData refuse, while the
// entity ID is not tested here.
bool VELMDefaultVisualizationMesh::CheckAddData() {
    return CheckAddPoints() && CheckAddNormals() && CheckAddTessellation() && CheckAddColor();
}

bool VELMDefaultVisualizationMesh::CheckAddPoints() {
    VELMVisualizationPointsArray* points = nullptr;
    // A missing point set counts as free here; SetMeshData catches that case with its own test and
    // fails.
    return !m_pointSet || (m_pointSet->GetPoints(points).IsFailure() && !points);
}

bool VELMDefaultVisualizationMesh::CheckAddNormals() {
    return !m_normals;
}

bool VELMDefaultVisualizationMesh::CheckAddTessellation() {
    return !m_tessellations;
}

bool VELMDefaultVisualizationMesh::CheckAddColor() {
    return !m_meshColor;
}

bool VELMDefaultVisualizationMesh::CheckAddEntityID() {
    return !m_entityID;
}

// Drops the point set itself, not just its points. The constructor is the one place that makes it,
// so SetPoints and SetMeshData fail after this call.
void VELMDefaultVisualizationMesh::CleanUpPoints() {
    m_pointSet.Reset();
}
void VELMDefaultVisualizationMesh::CleanUpNormals() {
    m_normals.Reset();
}
void VELMDefaultVisualizationMesh::CleanUpTessellation() {
    m_tessellations.Reset();
}
void VELMDefaultVisualizationMesh::CleanUpColor() {
    m_meshColor = VELMVisualizationColorHandle();
}
void VELMDefaultVisualizationMesh::CleanUpEntityID() {
    m_entityID = VELMVisualizationEntityIDHandle();
}

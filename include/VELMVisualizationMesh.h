// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationData.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationNormalsArray.h"
#include "VELMVisualizationPoints.h"
#include "VELMVisualizationPointsArray.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTessellationArray.h"
#include "VELMVisualizationTransform.h"

// The tessellated form of one face: vertex coordinates, optional per-vertex normals, index
// lists joining the vertices into facets, an optional color and entity identifier, a PID and a
// solid flag. Vertex data and index lists are stored side by side and never checked against
// each other. Every getter lends: no reference is raised for the caller.
class VELM_VISREP_API VELMVisualizationMesh : public VELMVisualizationData {
public:
    VELMVisualizationMesh() = default;
    ~VELMVisualizationMesh() override;

    // Lends the points array; FAILURE, with null, when the mesh has no points.
    virtual VELMResult GetPoints(VELMVisualizationPointsArray*& points) const = 0;
    // Lends the normals array; FAILURE, with null, when none is held.
    virtual VELMResult GetNormals(VELMVisualizationNormalsArray*& normals) const = 0;
    // Lends the tessellations and the color (null when there is none). FAILURE, with both
    // null, when no tessellations are held; a missing color alone is no failure.
    virtual VELMResult GetMeshDefinition(VELMVisualizationTessellationArray*& tessellations,
                                         VELMVisualizationColor*& color) const = 0;
    virtual VELMResult GetSolid(bool& solid) const = 0;
};

// Holds one counted reference on its inner point set (created at construction), its normals
// and its tessellations, and handles on its color and entity identifier. Meshes are shared by
// handle, never copied.
class VELM_VISREP_API VELMDefaultVisualizationMesh : public VELMVisualizationMesh {
public:
    VELMDefaultVisualizationMesh();
    VELMDefaultVisualizationMesh(const VELMDefaultVisualizationMesh&) = delete;
    VELMDefaultVisualizationMesh& operator=(const VELMDefaultVisualizationMesh&) = delete;
    // Releases the point set, the normals and the tessellations, then the color and the entity
    // identifier.
    ~VELMDefaultVisualizationMesh() override;

    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    VELMResult GetPID(VELMString& pid) const override;
    // Writes VELM_VIS_DATA_MESH.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetPoints(VELMVisualizationPointsArray*& points) const override;
    VELMResult GetNormals(VELMVisualizationNormalsArray*& normals) const override;
    VELMResult GetMeshDefinition(VELMVisualizationTessellationArray*& tessellations,
                                 VELMVisualizationColor*& color) const override;
    VELMResult GetSolid(bool& solid) const override;

    // Shares id (raised before the previous one is released, so the held one may be given
    // again). INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Shares points through the point set, which then also holds an undefined color of its
    // own; the point set's result. FAILURE when the mesh has no point set.
    virtual VELMResult SetPoints(VELMDefaultVisualizationPointsArray* points);
    // Shares normals (raised before the previous array is released). Null empties the field
    // and reports FAILURE.
    virtual VELMResult SetNormals(VELMDefaultVisualizationNormalsArray* normals);
    // Lends the tessellations; FAILURE, with null, when none are held.
    virtual VELMResult GetTessellations(VELMVisualizationTessellationArray*& tessellations) const;
    // Shares tessellations as SetNormals shares normals; null empties the field with FAILURE.
    virtual VELMResult SetTessellations(VELMDefaultVisualizationTessellationArray* tessellations);
    // Fills an empty mesh in one call, sharing every argument; color and id may be null and
    // then leave their member as it is. INVALID_ARGUMENT, and no change, when points, normals
    // or tessellations is null; FAILURE, and no change, when the mesh already has points,
    // normals, tessellations or a color (an entity identifier alone does not count). Should
    // the point set refuse the points, the mesh is emptied, its entity identifier included,
    // and FAILURE returned.
    virtual VELMResult SetMeshData(VELMVisualizationPointsArray* points,
                                   VELMVisualizationNormalsArray* normals,
                                   VELMVisualizationTessellationArray* tessellations,
                                   VELMVisualizationColor* color, VELMVisualizationEntityID* id);
    // Shares color (raised before the previous one is released). INVALID_ARGUMENT, and no
    // change, for null.
    virtual VELMResult SetMeshColor(VELMVisualizationColor* color);
    // Lends the color; FAILURE, with null, when none is held.
    virtual VELMResult GetMeshColor(VELMVisualizationColor*& color);
    // Copies pid, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetPID(const VELMString& pid);
    virtual VELMResult SetSolid(const bool& solid);
    // Places the points and the normals by transform. Arrays the mesh shares are only read:
    // the mesh ends up holding transformed copies of its own, written in one pass, and arrays
    // already transformed are kept as they are, so a second call changes nothing. FAILURE
    // when memory runs out for a copy; the array concerned then stays as it was.
    virtual VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform);

private:
    bool CheckAddData();
    bool CheckAddPoints();
    bool CheckAddNormals();
    bool CheckAddTessellation();
    bool CheckAddColor();
    bool CheckAddEntityID();
    void CleanUpPoints();
    void CleanUpNormals();
    void CleanUpTessellation();
    void CleanUpColor();
    void CleanUpEntityID();

    velm_detail::CountedPtr<VELMDefaultVisualizationPoints> m_pointSet;
    velm_detail::CountedPtr<VELMVisualizationNormalsArray> m_normals;
    velm_detail::CountedPtr<VELMVisualizationTessellationArray> m_tessellations;
    VELMVisualizationColorHandle m_meshColor;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
    bool m_solid = false;
};

using VELMVisualizationMeshHandle = VELMHandle<VELMVisualizationMesh>;
using VELMDefaultVisualizationMeshHandle = VELMHandle<VELMDefaultVisualizationMesh>;

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationBody.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationMesh.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"
#include "VELMVisualizationWire.h"

// A body of faces (meshes) and of the edges (wires) that bound them. Its getters lend the
// members: no reference is raised for the caller.
class VELM_VISREP_API VELMVisualizationMeshBody : public VELMVisualizationBody {
public:
    VELMVisualizationMeshBody() = default;
    ~VELMVisualizationMeshBody() override;

    virtual VELMResult GetFaceCount(int& count) const = 0;
    // Null first; INVALID_ARGUMENT outside 0..count-1.
    virtual VELMResult GetFace(int index, VELMVisualizationMesh*& face) const = 0;
    virtual VELMResult GetEdgeCount(int& count) const = 0;
    // Null first; INVALID_ARGUMENT outside 0..count-1.
    virtual VELMResult GetEdge(int index, VELMVisualizationWire*& edge) const = 0;
};

// Faces and edges are reference counted: the body holds one reference for every time it
// accepted one, and releases them all, first to last, when it is destroyed. They are never
// removed one by one.
class VELM_VISREP_API VELMDefaultVisualizationMeshBody : public VELMVisualizationMeshBody {
public:
    VELM_SLAB_ALLOCATED

    VELMDefaultVisualizationMeshBody() = default;
    // Releases the faces, then the edges, then the entity identifier.
    ~VELMDefaultVisualizationMeshBody() override;

    // Lends the entity identifier; FAILURE, with null, when there is none.
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    // Copies the PID; FAILURE when it is empty (the empty string is still written).
    VELMResult GetPID(VELMString& pid) const override;
    // Writes VELM_VIS_BODY_MESH; FAILURE, with type as it was, when memory runs out.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetDisplayName(VELMString& name) const override;
    VizGeometryType_t GetGeometryType() const override;
    bool IsPart() const override;
    bool IsConstruction() const override;
    bool IsNUVCG() const override;
    VELMResult GetFaceCount(int& count) const override;
    // Lends the face at index. INVALID_ARGUMENT, with null, outside 0..count-1.
    VELMResult GetFace(int index, VELMVisualizationMesh*& face) const override;
    VELMResult GetEdgeCount(int& count) const override;
    // Lends the edge at index. INVALID_ARGUMENT, with null, outside 0..count-1.
    VELMResult GetEdge(int index, VELMVisualizationWire*& edge) const override;

    // Copies name, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetDisplayName(const VELMString& name);
    // Shares id (raised before the previous one is released, so the held one may be given
    // again). INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Append face, respectively edge, and raise it; the same member may be added twice and is
    // then held twice. INVALID_ARGUMENT for null; FAILURE, and no change, when memory runs out.
    virtual VELMResult AddFace(VELMVisualizationMesh* face);
    virtual VELMResult AddEdge(VELMVisualizationWire* edge);
    // Copies pid, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetPID(const VELMString& pid);
    // Has every face, then every edge, of the default classes place itself by transform, first
    // to last; members of other classes are left alone. Shared arrays are the members' concern:
    // they transform copies. FAILURE when memory ran out for any member's placement: the
    // others are placed all the same, and each array says through IsTransformed whether it
    // was. A member with nothing to place, or placed already, is no failure.
    virtual VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform);
    // Stores type unchecked; always SUCCESS.
    virtual VELMResult SetGeometryType(VizGeometryType_t type);

private:
    void CleanUpFaces();
    void CleanUpEdges();
    void CleanUpEntityID();

    velm_detail::CountedList<VELMVisualizationMesh> m_faces;
    velm_detail::CountedList<VELMVisualizationWire> m_edges;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
    VELMString m_displayName;
    VizGeometryType_t m_geometryType = VIZ_GEOMETRY_UNDEFINED;
};

using VELMVisualizationMeshBodyHandle = VELMHandle<VELMVisualizationMeshBody>;
using VELMDefaultVisualizationMeshBodyHandle = VELMHandle<VELMDefaultVisualizationMeshBody>;

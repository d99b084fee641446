// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationAttributes.h"
#include "VELMVisualizationBoundingVolume.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationMeshBody.h"
#include "VELMVisualizationPMIBody.h"
#include "VELMVisualizationPointBody.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"
#include "VELMVisualizationWireBody.h"

// A named node of the visualization tree. A node either groups child nodes or is a leaf that
// carries bodies (at most one of each kind); any node may carry an attribute set, a placement
// transform and a bounding volume. Every pointer getter lends: no reference is raised for the
// caller, and the pointer stays valid while the node holds the object.
class VELM_VISREP_API VELMVisualizationSceneGraphNode : public VELMReferenceCount {
public:
    // Standard node names for the trees that readers build.
    static const VELMString VELM_VIS_NODE_CONSTRUCTED_GEOMETRY;
    static const VELMString VELM_VIS_NODE_DATUMS;
    static const VELMString VELM_VIS_NODE_DATUM_SIMPLE;
    static const VELMString VELM_VIS_NODE_DATUM_TARGET;
    static const VELMString VELM_VIS_NODE_DATUM_UNKNOWN;
    static const VELMString VELM_VIS_NODE_DIMENSIONS;
    static const VELMString VELM_VIS_NODE_DIMENSION_ANGLE;
    static const VELMString VELM_VIS_NODE_DIMENSION_BASIC;
    static const VELMString VELM_VIS_NODE_DIMENSION_CHAMFER;
    static const VELMString VELM_VIS_NODE_DIMENSION_COORDDIM3D;
    static const VELMString VELM_VIS_NODE_DIMENSION_DIAMETER;
    static const VELMString VELM_VIS_NODE_DIMENSION_DISTANCE;
    static const VELMString VELM_VIS_NODE_DIMENSION_LENGTH;
    static const VELMString VELM_VIS_NODE_DIMENSION_LINEAR;
    static const VELMString VELM_VIS_NODE_DIMENSION_ORIENTED_ANGLE;
    static const VELMString VELM_VIS_NODE_DIMENSION_ORIENTED_LINEAR;
    static const VELMString VELM_VIS_NODE_DIMENSION_RADIUS;
    static const VELMString VELM_VIS_NODE_DIMENSION_UNKNOWN;
    static const VELMString VELM_VIS_NODE_FLAGNOTE;
    static const VELMString VELM_VIS_NODE_GEOMETRY;
    static const VELMString VELM_VIS_NODE_GEOMTOLS;
    static const VELMString VELM_VIS_NODE_GEOMTOL_ANGULARITY;
    static const VELMString VELM_VIS_NODE_GEOMTOL_CIRCULARITY;
    static const VELMString VELM_VIS_NODE_GEOMTOL_COMP_POSITION;
    static const VELMString VELM_VIS_NODE_GEOMTOL_COMP_PROFILE_SURFACE;
    static const VELMString VELM_VIS_NODE_GEOMTOL_CONCENTRICITY;
    static const VELMString VELM_VIS_NODE_GEOMTOL_CYLINDRICITY;
    static const VELMString VELM_VIS_NODE_GEOMTOL_FLATNESS;
    static const VELMString VELM_VIS_NODE_GEOMTOL_NOTE_ONLY;
    static const VELMString VELM_VIS_NODE_GEOMTOL_PARALLELISM;
    static const VELMString VELM_VIS_NODE_GEOMTOL_PATTERN_LOCATION;
    static const VELMString VELM_VIS_NODE_GEOMTOL_PERPENDICULARITY;
    static const VELMString VELM_VIS_NODE_GEOMTOL_POSITION;
    static const VELMString VELM_VIS_NODE_GEOMTOL_POSITION_LINE;
    static const VELMString VELM_VIS_NODE_GEOMTOL_POSITION_SURFACE;
    static const VELMString VELM_VIS_NODE_GEOMTOL_PROFILE_LINE;
    static const VELMString VELM_VIS_NODE_GEOMTOL_PROFILE_SURFACE;
    static const VELMString VELM_VIS_NODE_GEOMTOL_RUNOUT_CIRCULAR;
    static const VELMString VELM_VIS_NODE_GEOMTOL_RUNOUT_TOTAL;
    static const VELMString VELM_VIS_NODE_GEOMTOL_STRAIGHTNESS;
    static const VELMString VELM_VIS_NODE_GEOMTOL_SYMMETRY;
    static const VELMString VELM_VIS_NODE_GEOMTOL_TOLERANCE;
    static const VELMString VELM_VIS_NODE_GEOMTOL_UNKNOWN;
    static const VELMString VELM_VIS_NODE_GROUP;
    static const VELMString VELM_VIS_NODE_MESH;
    static const VELMString VELM_VIS_NODE_MESHES;
    static const VELMString VELM_VIS_NODE_QEL;
    static const VELMString VELM_VIS_NODE_NOTE;
    static const VELMString VELM_VIS_NODE_NOTES;
    static const VELMString VELM_VIS_NODE_PMI;
    static const VELMString VELM_VIS_NODE_POINTS;
    static const VELMString VELM_VIS_NODE_POINTSET;
    static const VELMString VELM_VIS_NODE_ROOT;
    static const VELMString VELM_VIS_NODE_ROUGHNESS;
    static const VELMString VELM_VIS_NODE_ROUGHNESSES;
    static const VELMString VELM_VIS_NODE_UNDEFINED;
    static const VELMString VELM_VIS_NODE_WIREFRAME;
    static const VELMString VELM_VIS_NODE_WIREFRAMES;

    ~VELMVisualizationSceneGraphNode() override;

    virtual VELMResult GetChildCount(int& count) const = 0;
    // Null first; INVALID_ARGUMENT outside 0..count-1.
    virtual VELMResult GetChildAt(int index, VELMVisualizationSceneGraphNode*& child) const = 0;
    // True when the node has no children, whatever bodies it holds.
    virtual VELMResult IsLeaf(bool& leaf) const = 0;
    // Each lends its member; FAILURE, with null, when there is none.
    virtual VELMResult GetAttributes(VELMVisualizationAttributes*& attributes) const = 0;
    virtual VELMResult GetVisualizationPointBody(VELMVisualizationPointBody*& body) const = 0;
    virtual VELMResult GetVisualizationWireBody(VELMVisualizationWireBody*& body) const = 0;
    virtual VELMResult GetVisualizationMeshBody(VELMVisualizationMeshBody*& body) const = 0;
    virtual VELMResult GetVisualizationPMIBody(VELMVisualizationPMIBody*& body) const = 0;
    virtual VELMResult GetTransform(VELMVisualizationTransform*& transform) const = 0;
    virtual VELMResult
    GetBoundingVolume(VELMVisualizationBoundingVolume*& boundingVolume) const = 0;
    // The counted object's own GetName() stays callable beside the node's name.
    using VELMReferenceCount::GetName;
    // Copy the name, respectively the group name, the empty one included.
    virtual VELMResult GetName(VELMString& name) const = 0;
    virtual VELMResult GetGroupName(VELMString& groupName) const = 0;

protected:
    VELMVisualizationSceneGraphNode() : VELMReferenceCount(0) {}
    VELMVisualizationSceneGraphNode(const VELMVisualizationSceneGraphNode&) = default;
    VELMVisualizationSceneGraphNode& operator=(const VELMVisualizationSceneGraphNode&) = default;
};

// Children are reference counted: the node holds one reference for every time it accepted a
// child, and so are its attribute set, transform, bounding volume and bodies. Every setter
// shares what it is given, taking the new reference before it lets go of the old one, so
// setting the member already held keeps it, count unchanged. Every body the node accepts
// records the node as its owner (a plain back pointer, never cleared).
//
// Releasing a node releases its children first to last (each child's whole subtree before the
// next child), then the transform, the bounding volume, the PMI, mesh, wire and point bodies and
// the attribute set. Trees of any depth are released without recursion, in that same order.
class VELM_VISREP_API VELMDefaultVisualizationSceneGraphNode
    : public VELMVisualizationSceneGraphNode {
public:
    VELM_SLAB_ALLOCATED

    VELMDefaultVisualizationSceneGraphNode();
    // Starts empty, then copies as the assignment from the interface does.
    VELMDefaultVisualizationSceneGraphNode(const VELMVisualizationSceneGraphNode& other);
    VELMDefaultVisualizationSceneGraphNode(const VELMDefaultVisualizationSceneGraphNode& other);
    ~VELMDefaultVisualizationSceneGraphNode() override;

    // Lays the source over this node through the source's getters and this node's setters,
    // keeping what this node holds: copies the names, shares the attribute set; from a leaf
    // shares one body (the mesh body, else the wire body, else the point body; never the PMI
    // body), from a group adds every child; deep-copies the transform and the bounding volume
    // into new default objects. A setter this node refuses leaves that member as it was.
    // Assigning a node to itself leaves it as it was.
    // Trap: a copy of a leaf carries one body only, the first of mesh, wire and point body the
    // source holds, and never its PMI body: a leaf holding a mesh and a PMI body copies to a
    // leaf holding the mesh body alone. Copy the other bodies with their setters.
    VELMDefaultVisualizationSceneGraphNode& operator=(const VELMVisualizationSceneGraphNode& other);
    // The same as the assignment from the interface.
    VELMDefaultVisualizationSceneGraphNode&
    operator=(const VELMDefaultVisualizationSceneGraphNode& other);

    VELMResult GetChildCount(int& count) const override;
    VELMResult GetChildAt(int index, VELMVisualizationSceneGraphNode*& child) const override;
    VELMResult IsLeaf(bool& leaf) const override;
    VELMResult GetAttributes(VELMVisualizationAttributes*& attributes) const override;
    VELMResult GetVisualizationPointBody(VELMVisualizationPointBody*& body) const override;
    VELMResult GetVisualizationWireBody(VELMVisualizationWireBody*& body) const override;
    VELMResult GetVisualizationMeshBody(VELMVisualizationMeshBody*& body) const override;
    VELMResult GetVisualizationPMIBody(VELMVisualizationPMIBody*& body) const override;
    VELMResult GetTransform(VELMVisualizationTransform*& transform) const override;
    VELMResult GetBoundingVolume(VELMVisualizationBoundingVolume*& boundingVolume) const override;
    using VELMReferenceCount::GetName;
    // FAILURE, with the output as it was, when memory runs out.
    VELMResult GetName(VELMString& name) const override;
    VELMResult GetGroupName(VELMString& groupName) const override;

    // Appends child and raises it; the same child may be added twice (and is then held twice),
    // and nothing stops a cycle. INVALID_ARGUMENT for null; FAILURE, and no change, when the
    // node holds a body or memory runs out.
    // Trap: a cycle (a node below itself) holds a reference on each of its nodes, so none of
    // them ever reaches count 0: a cycle that is not broken (DetachChildren on one of its
    // nodes, then releasing what that node held) is never released, and every node and body
    // below it leaks.
    virtual VELMResult AddChild(VELMVisualizationSceneGraphNode* child);
    // Forgets every child without releasing it: each keeps the count it had, the reference
    // this node took included. Always SUCCESS.
    // Trap: those references pass to the caller, who must have taken the children's pointers
    // first (GetChildAt) and release each (VELMRelease) once per time it was added; a child
    // nobody else holds is otherwise leaked.
    virtual VELMResult DetachChildren();
    // Share the given object, releasing the one held before; null empties the member. Always
    // SUCCESS.
    virtual VELMResult SetAttributes(VELMVisualizationAttributes* attributes);
    // Share the given body, replacing the body of that kind held before, and record this node
    // on it. FAILURE, and no change, for null or when the node has children.
    virtual VELMResult SetVisualizationPointBody(VELMVisualizationPointBody* body);
    virtual VELMResult SetVisualizationWireBody(VELMVisualizationWireBody* body);
    virtual VELMResult SetVisualizationMeshBody(VELMVisualizationMeshBody* body);
    virtual VELMResult SetVisualizationPMIBody(VELMVisualizationPMIBody* body);
    // Share the given object, releasing the one held before; null empties the member. Always
    // SUCCESS.
    virtual VELMResult SetTransform(VELMVisualizationTransform* transform);
    virtual VELMResult SetBoundingVolume(VELMVisualizationBoundingVolume* boundingVolume);
    // Copy the text, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetName(const VELMString& name);
    virtual VELMResult SetGroupName(const VELMString& groupName);

private:
    // The library's own scene walks and release read the fields in place.
    friend struct VELMSceneNodeFields;

    // Releases every child, first to last, and leaves the node without children.
    void CleanUpChildren();
    bool HoldsBody() const;

    velm_detail::CountedList<VELMVisualizationSceneGraphNode> m_children;
    VELMString m_name;
    VELMString m_groupName;
    VELMVisualizationAttributesHandle m_attributes;
    VELMVisualizationTransformHandle m_transform;
    VELMVisualizationBoundingVolumeHandle m_boundingVolume;
    VELMVisualizationPointBodyHandle m_pointBody;
    VELMVisualizationWireBodyHandle m_wireBody;
    VELMVisualizationMeshBodyHandle m_meshBody;
    VELMVisualizationPMIBodyHandle m_pmiBody;
};

using VELMVisualizationSceneGraphNodeHandle = VELMHandle<VELMVisualizationSceneGraphNode>;
using VELMDefaultVisualizationSceneGraphNodeHandle =
    VELMHandle<VELMDefaultVisualizationSceneGraphNode>;

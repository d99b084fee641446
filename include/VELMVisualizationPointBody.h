// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationBody.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationPoints.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"

// A body of point sets. Its getters lend the point sets: no reference is raised for the caller.
class VELM_VISREP_API VELMVisualizationPointBody : public VELMVisualizationBody {
public:
    VELMVisualizationPointBody() = default;
    ~VELMVisualizationPointBody() override;

    virtual VELMResult GetPointSetCount(int& count) const = 0;
    // Null first; INVALID_ARGUMENT outside 0..count-1.
    virtual VELMResult GetPointSet(int index, VELMVisualizationPoints*& pointSet) = 0;
};

// Point sets are reference counted: the body holds one reference for every time it accepted
// one, and releases them all, first to last, when it is destroyed. They are never removed one
// by one.
class VELM_VISREP_API VELMDefaultVisualizationPointBody : public VELMVisualizationPointBody {
public:
    VELMDefaultVisualizationPointBody() = default;
    // Releases the point sets, then the entity identifier.
    ~VELMDefaultVisualizationPointBody() override;

    // Lends the entity identifier; FAILURE, with null, when there is none.
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    // Copies the PID; FAILURE when it is empty (the empty string is still written).
    VELMResult GetPID(VELMString& pid) const override;
    // Writes VELM_VIS_BODY_POINT; FAILURE, with type as it was, when memory runs out.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetDisplayName(VELMString& name) const override;
    VizGeometryType_t GetGeometryType() const override;
    bool IsPart() const override;
    bool IsConstruction() const override;
    bool IsNUVCG() const override;
    VELMResult GetPointSetCount(int& count) const override;
    // Lends the point set at index. INVALID_ARGUMENT, with null, outside 0..count-1.
    VELMResult GetPointSet(int index, VELMVisualizationPoints*& pointSet) override;

    // Copies name, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetDisplayName(const VELMString& name);
    // Shares id (raised before the previous one is released, so the held one may be given
    // again). INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Appends pointSet and raises it; the same point set may be added twice and is then held
    // twice. INVALID_ARGUMENT for null; FAILURE, and no change, when memory runs out.
    virtual VELMResult AddPointSet(VELMVisualizationPoints* pointSet);
    // Copies pid, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetPID(const VELMString& pid);
    // Has every point set of the default class place itself by transform, first to last (see
    // VELMDefaultVisualizationPoints::ApplyTransformation); point sets of other classes are
    // left alone. FAILURE when memory ran out for any point set's placement: the others are
    // placed all the same, and each array says through IsTransformed whether it was. A point
    // set with no array, or placed already, is no failure.
    virtual VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform);
    // Stores type unchecked; always SUCCESS.
    virtual VELMResult SetGeometryType(VizGeometryType_t type);

private:
    void CleanUpPointSets();
    void CleanUpEntityID();

    velm_detail::CountedList<VELMVisualizationPoints> m_pointSets;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
    VELMString m_displayName;
    VizGeometryType_t m_geometryType = VIZ_GEOMETRY_UNDEFINED;
};

using VELMVisualizationPointBodyHandle = VELMHandle<VELMVisualizationPointBody>;
using VELMDefaultVisualizationPointBodyHandle = VELMHandle<VELMDefaultVisualizationPointBody>;

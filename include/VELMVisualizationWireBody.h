// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationBody.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"
#include "VELMVisualizationWire.h"

// A body of wires (polylines among them). Its getters lend the wires: no reference is raised
// for the caller.
class VELM_VISREP_API VELMVisualizationWireBody : public VELMVisualizationBody {
public:
    VELMVisualizationWireBody() = default;
    ~VELMVisualizationWireBody() override;

    virtual VELMResult GetWireCount(int& count) const = 0;
    // Null first; INVALID_ARGUMENT outside 0..count-1.
    virtual VELMResult GetWire(int index, VELMVisualizationWire*& wire) const = 0;
};

// Wires are reference counted: the body holds one reference for every time it accepted one,
// and releases them all, first to last, when it is destroyed. They are never removed one by
// one.
class VELM_VISREP_API VELMDefaultVisualizationWireBody : public VELMVisualizationWireBody {
public:
    VELMDefaultVisualizationWireBody() = default;
    // Releases the entity identifier, then the wires.
    ~VELMDefaultVisualizationWireBody() override;

    // Lends the entity identifier; FAILURE, with null, when there is none.
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    // Copies the PID; FAILURE when it is empty (the empty string is still written).
    VELMResult GetPID(VELMString& pid) const override;
    // Writes VELM_VIS_BODY_WIRE; FAILURE, with type as it was, when memory runs out.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetDisplayName(VELMString& name) const override;
    VizGeometryType_t GetGeometryType() const override;
    bool IsPart() const override;
    bool IsConstruction() const override;
    bool IsNUVCG() const override;
    VELMResult GetWireCount(int& count) const override;
    // Lends the wire at index. INVALID_ARGUMENT, with null, outside 0..count-1.
    VELMResult GetWire(int index, VELMVisualizationWire*& wire) const override;

    // Copies name, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetDisplayName(const VELMString& name);
    // Shares id (raised before the previous one is released, so the held one may be given
    // again). INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Appends wire and raises it; the same wire may be added twice and is then held twice.
    // INVALID_ARGUMENT for null; FAILURE, and no change, when memory runs out.
    virtual VELMResult AddWire(VELMVisualizationWire* wire);
    // Copies pid, the empty one included; FAILURE, and no change, when memory runs out.
    virtual VELMResult SetPID(const VELMString& pid);
    // Has every wire of the default class (polylines included) place itself by transform,
    // first to last; wires of other classes are left alone. FAILURE when memory ran out for
    // any wire's placement: the others are placed all the same, and each array says through
    // IsTransformed whether it was. A wire with nothing to place, or placed already, is no
    // failure.
    virtual VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform);
    // Stores type unchecked; always SUCCESS.
    virtual VELMResult SetGeometryType(VizGeometryType_t type);

private:
    void CleanUpWires();
    void CleanUpEntityID();

    velm_detail::CountedList<VELMVisualizationWire> m_wires;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
    VELMString m_displayName;
    VizGeometryType_t m_geometryType = VIZ_GEOMETRY_UNDEFINED;
};

using VELMVisualizationWireBodyHandle = VELMHandle<VELMVisualizationWireBody>;
using VELMDefaultVisualizationWireBodyHandle = VELMHandle<VELMDefaultVisualizationWireBody>;

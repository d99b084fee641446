// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationData.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationLineDefinitionArray.h"
#include "VELMVisualizationPointsArray.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"

// A line-shaped primitive: points joined into lines by a line definition, drawn in one color.
class VELM_VISREP_API VELMVisualizationWire : public VELMVisualizationData {
public:
    VELMVisualizationWire() = default;
    ~VELMVisualizationWire() override;

    // Lends the points array (no reference taken).
    virtual VELMResult GetPoints(VELMVisualizationPointsArray*& points) const = 0;
    // Lends the line definition and the wire color (no references taken).
    virtual VELMResult GetLineDefinition(VELMVisualizationLineDefinitionArray*& definition,
                                         VELMVisualizationColor*& color) const = 0;
};

// The base of the polyline: a color, an entity identifier and a PID, but no geometry, so its
// point and line-definition queries answer NOT_IMPLEMENTED and transforming it does nothing.
class VELM_VISREP_API VELMDefaultVisualizationWire : public VELMVisualizationWire {
public:
    VELMDefaultVisualizationWire() = default;
    VELMDefaultVisualizationWire(const VELMDefaultVisualizationWire&) = delete;
    VELMDefaultVisualizationWire& operator=(const VELMDefaultVisualizationWire&) = delete;
    // Releases the color and the entity identifier.
    ~VELMDefaultVisualizationWire() override;

    // Lends the entity identifier; FAILURE, with null, when there is none.
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    // Copies the PID; FAILURE when it is empty (or, with pid as it was, when memory runs out).
    VELMResult GetPID(VELMString& pid) const override;
    // Writes VELM_VIS_DATA_WIRE.
    VELMResult GetType(VELMString& type) override;
    // NOT_IMPLEMENTED, with null.
    VELMResult GetPoints(VELMVisualizationPointsArray*& points) const override;
    // NOT_IMPLEMENTED, with both null, even when a color is held.
    VELMResult GetLineDefinition(VELMVisualizationLineDefinitionArray*& definition,
                                 VELMVisualizationColor*& color) const override;

    // Shares id (raised before the previous one is released, so the held one may be given
    // again). INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Shares color the same way. INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetWireColor(VELMVisualizationColor* color);
    // Copies pid, the empty one included. FAILURE, and no change, when memory runs out.
    virtual VELMResult SetPID(const VELMString& pid);
    // Nothing to transform: SUCCESS, no change.
    virtual VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform);

protected:
    // True when no color is held.
    bool CheckAddColor();
    // True when no entity identifier is held.
    bool CheckAddEntityID();
    // Let go of the color, respectively the entity identifier.
    void CleanUpColor();
    void CleanUpEntityID();

    VELMVisualizationColorHandle m_color;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
};

using VELMVisualizationWireHandle = VELMHandle<VELMVisualizationWire>;
using VELMDefaultVisualizationWireHandle = VELMHandle<VELMDefaultVisualizationWire>;

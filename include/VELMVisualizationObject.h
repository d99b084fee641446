// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// Anything displayable: it may carry an entity identifier and a PID that tie it to the source
// model.
class VELM_VISREP_API VELMVisualizationObject : public VELMReferenceCount {
public:
    VELMVisualizationObject() : VELMReferenceCount(0) {}
    ~VELMVisualizationObject() override;

    // Lends the entity identifier (no reference taken); FAILURE, with null, when there is none.
    virtual VELMResult GetEntityID(VELMVisualizationEntityID*& id) = 0;
    // Copies the PID; FAILURE when it is empty.
    virtual VELMResult GetPID(VELMString& pid) const = 0;
};

// A stand-alone object holding its entity identifier by handle.
class VELM_VISREP_API VELMDefaultVisualizationObject : public VELMVisualizationObject {
public:
    VELMDefaultVisualizationObject() = default;
    VELMDefaultVisualizationObject(const VELMDefaultVisualizationObject&) = delete;
    VELMDefaultVisualizationObject& operator=(const VELMDefaultVisualizationObject&) = delete;
    ~VELMDefaultVisualizationObject() override;

    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    VELMResult GetPID(VELMString& pid) const override;

    // Shares id (the handle raises it, then releases the previous one); setting the held one
    // again keeps it. INVALID_ARGUMENT, and no change, for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Copies pid, the empty one included.
    virtual VELMResult SetPID(const VELMString& pid);

protected:
    // True when no entity identifier is held.
    bool CheckAddEntityID();
    // Lets go of the entity identifier.
    void CleanUpEntityID();

private:
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
};

using VELMVisualizationObjectHandle = VELMHandle<VELMVisualizationObject>;
using VELMDefaultVisualizationObjectHandle = VELMHandle<VELMDefaultVisualizationObject>;

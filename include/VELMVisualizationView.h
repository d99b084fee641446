// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMPointf.h"
#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationPIDArray.h"
#include "VELMVisualizationRepExport.h"

// A named annotation view of the model: display name, hidden state, view axis (an origin and
// two directions), the PIDs of the annotations it shows, an entity identifier and its own PID.
// Each getter writes a default first and reports SUCCESS only for a value that was set.
class VELM_VISREP_API VELMVisualizationView : public VELMReferenceCount {
public:
    VELMVisualizationView(const VELMVisualizationView&) = delete;
    VELMVisualizationView& operator=(const VELMVisualizationView&) = delete;
    ~VELMVisualizationView() override;

    // Writes the empty string, then the name once one was set (the empty one included).
    virtual VELMResult GetDisplayName(VELMString& name) const = 0;
    // Writes false, then the state once it was set.
    virtual VELMResult GetIsHidden(bool& hidden) const = 0;
    // Writes x, y, z of the origin and of both directions into the three caller arrays of 3
    // floats, whether or not the axis was set (FLT_MAX nine times until then); SUCCESS only
    // once it was set. INVALID_ARGUMENT, writing nothing, when an array is null.
    virtual VELMResult GetViewAxis(float* origin, float* firstDirection,
                                   float* secondDirection) const = 0;
    // Lends the PID array of the annotations shown, without a reference; null and FAILURE
    // when none is held.
    virtual VELMResult GetAnnotationPIDs(VELMVisualizationPIDArray*& pids) const = 0;
    // Lends the entity identifier, without a reference; null and FAILURE when none is held.
    virtual VELMResult GetEntityID(VELMVisualizationEntityID*& id) = 0;
    // Writes the empty string, then the view's own PID once one was set.
    virtual VELMResult GetPID(VELMString& pid) const = 0;

protected:
    VELMVisualizationView() : VELMReferenceCount(0) {}
};

// A named view: its axis, hidden flag, PID and the PID array of the annotations it shows.
class VELM_VISREP_API VELMDefaultVisualizationView : public VELMVisualizationView {
public:
    VELMDefaultVisualizationView();
    // Releases the PID array and the entity identifier.
    ~VELMDefaultVisualizationView() override;

    VELMResult GetDisplayName(VELMString& name) const override;
    VELMResult GetIsHidden(bool& hidden) const override;
    VELMResult GetViewAxis(float* origin, float* firstDirection,
                           float* secondDirection) const override;
    VELMResult GetAnnotationPIDs(VELMVisualizationPIDArray*& pids) const override;
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    VELMResult GetPID(VELMString& pid) const override;

    // Copies the name, the empty one included, and marks it set. FAILURE, with no change,
    // only when memory runs out.
    virtual VELMResult SetDisplayName(const VELMString& name);
    // Stores the state and marks it set; always SUCCESS.
    virtual VELMResult SetIsHidden(bool hidden);
    // Reads three arrays of 3 floats and stores them unchanged (nothing is normalised) when
    // the directions are at an angle above 0: parallel directions pointing the same way are
    // refused, opposite ones accepted. INVALID_ARGUMENT, keeping the previous axis, for a null
    // array, a refused pair or a component that is not finite.
    virtual VELMResult SetViewAxis(const float* origin, const float* firstDirection,
                                   const float* secondDirection);
    // Shares pids: takes a reference on it before releasing the array held before, so setting
    // the array already held keeps it. INVALID_ARGUMENT for null, with no change.
    virtual VELMResult SetAnnotationPIDs(VELMVisualizationPIDArray* pids);
    // Shares id, as SetAnnotationPIDs shares its array. INVALID_ARGUMENT for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Copies a non-empty pid and marks it set. INVALID_ARGUMENT for the empty one, FAILURE
    // when memory runs out; no change then.
    virtual VELMResult SetPID(const VELMString& pid);

private:
    bool m_hidden = false;
    bool m_hiddenSet = false;
    VELMPointf m_origin;
    VELMVectorf m_firstDirection;
    VELMVectorf m_secondDirection;
    bool m_viewAxisSet = false;
    VELMVisualizationPIDArrayHandle m_annotationPIDs;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
    bool m_pidSet = false;
    VELMString m_displayName;
    bool m_displayNameSet = false;
};

using VELMVisualizationViewHandle = VELMHandle<VELMVisualizationView>;
using VELMDefaultVisualizationViewHandle = VELMHandle<VELMDefaultVisualizationView>;

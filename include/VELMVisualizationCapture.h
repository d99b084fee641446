// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cfloat>

#include "VELMDynamicArray.h"
#include "VELMPersistentID.h"
#include "VELMPointf.h"
#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationCamera.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationPIDArray.h"
#include "VELMVisualizationRepExport.h"

// A stored presentation state of an annotated model: a name, hidden and active states, a
// camera, an optional clipping plane, the annotations and the annotation-captured geometry it
// shows (as PIDs), the bodies it shows (as persistent identifiers), a hidden text, a geometry
// flag, an entity identifier and its own PID. It stores what it is given, checks what has a
// validity rule, and reports through each getter whether the value was ever set.
//
// The camera, the PID arrays and the entity identifier are shared through handles; the body
// identifier array belongs to the capture alone.
class VELM_VISREP_API VELMVisualizationCapture : public VELMReferenceCount {
public:
    ~VELMVisualizationCapture() override;

    // Writes the empty string, then the name once one was set; SUCCESS only then.
    virtual VELMResult GetDisplayName(VELMString& name) const = 0;
    // Writes false, then the state once one was set; SUCCESS only then.
    virtual VELMResult GetIsHidden(bool& hidden) const = 0;
    // Writes false, then the state once one was set; SUCCESS only then.
    virtual VELMResult GetIsActive(bool& active) const = 0;
    // Writes the empty string, then the text once one was set; SUCCESS only then.
    virtual VELMResult GetHiddenText(VELMString& text) const = 0;
    // Lends the camera without a reference: null and FAILURE when none is held.
    virtual VELMResult GetCamera(VELMVisualizationCamera*& camera) const = 0;
    // Writes 3 floats into each array once a plane is set, and SUCCESS; before that writes
    // nothing and gives FAILURE. A null array gives INVALID_ARGUMENT and nothing is written.
    virtual VELMResult GetClippingPlane(float* origin, float* firstDirection,
                                        float* secondDirection) const = 0;
    // The plane as a*x + b*y + c*z + d = 0, with (a, b, c) the cross product of the two
    // directions, not normalised. Writes FLT_MAX four times, then the coefficients once a plane
    // is set; SUCCESS only then.
    // Trap: a plane set from two opposite directions is accepted, and their cross product is
    // 0: a, b, c and d all come out 0, an equation every point satisfies. Check (a, b, c)
    // before clipping with it.
    virtual VELMResult GetClippingPlaneCoefficients(float& a, float& b, float& c,
                                                    float& d) const = 0;
    // Lends the annotation PID array without a reference: null and FAILURE when none is held.
    virtual VELMResult GetAnnotationPIDs(VELMVisualizationPIDArray*& pids) const = 0;
    // Lends the body identifier array, which the caller may read but must not delete: null and
    // FAILURE when none is held.
    virtual VELMResult GetBodyPIDs(VELMDynamicArray<VELMPersistentID>*& bodies) const = 0;
    // Lends the PID array of the annotation-captured geometry without a reference: null and
    // FAILURE when none is held.
    virtual VELMResult GetNUVCGPIDs(VELMVisualizationPIDArray*& pids) const = 0;
    // The stored flag; what it means is the consumer's business.
    virtual bool GetManagesGeometry() const = 0;
    // Lends the entity identifier without a reference: null and FAILURE when none is held.
    virtual VELMResult GetEntityID(VELMVisualizationEntityID*& id) = 0;
    // Writes the empty string, then the PID once one was set; SUCCESS only then.
    virtual VELMResult GetPID(VELMString& pid) const = 0;

protected:
    VELMVisualizationCapture() : VELMReferenceCount(0) {}
    VELMVisualizationCapture(const VELMVisualizationCapture&) = default;
    VELMVisualizationCapture& operator=(const VELMVisualizationCapture&) = default;

private:
    // The body identifier array, open to modification by a friend of an implementation;
    // null here.
    virtual VELMDynamicArray<VELMPersistentID>* AccessBodyArray();
};

// A capture as readers fill it: names, flags, a camera, a clipping plane and the identifiers
// of what it shows. The camera and the PID arrays are shared; the body identifier array is
// owned outright.
class VELM_VISREP_API VELMDefaultVisualizationCapture : public VELMVisualizationCapture {
public:
    VELMDefaultVisualizationCapture() = default;
    // A capture is shared through handles, never copied.
    VELMDefaultVisualizationCapture(const VELMDefaultVisualizationCapture&) = delete;
    VELMDefaultVisualizationCapture& operator=(const VELMDefaultVisualizationCapture&) = delete;
    // Releases the handles and deletes the body identifier array.
    ~VELMDefaultVisualizationCapture() override;

    VELMResult GetDisplayName(VELMString& name) const override;
    VELMResult GetIsHidden(bool& hidden) const override;
    VELMResult GetIsActive(bool& active) const override;
    VELMResult GetHiddenText(VELMString& text) const override;
    VELMResult GetCamera(VELMVisualizationCamera*& camera) const override;
    VELMResult GetClippingPlane(float* origin, float* firstDirection,
                                float* secondDirection) const override;
    VELMResult GetClippingPlaneCoefficients(float& a, float& b, float& c, float& d) const override;
    VELMResult GetAnnotationPIDs(VELMVisualizationPIDArray*& pids) const override;
    VELMResult GetBodyPIDs(VELMDynamicArray<VELMPersistentID>*& bodies) const override;
    VELMResult GetNUVCGPIDs(VELMVisualizationPIDArray*& pids) const override;
    bool GetManagesGeometry() const override;
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    VELMResult GetPID(VELMString& pid) const override;

    // Copies any name, the empty one included; FAILURE, and no change, only when memory runs
    // out.
    virtual VELMResult SetDisplayName(const VELMString& name);
    virtual VELMResult SetIsHidden(bool hidden);
    virtual VELMResult SetIsActive(bool active);
    // Copies any text, the empty one included; FAILURE, and no change, only when memory runs
    // out.
    virtual VELMResult SetHiddenText(const VELMString& text);
    // Shares camera: raises it, then releases the one held before. INVALID_ARGUMENT for null.
    virtual VELMResult SetCamera(VELMVisualizationCamera* camera);
    // Reads 3 floats from each array and stores them as given (nothing is normalised) when the
    // angle between the two directions is above 0: directions pointing the same way are
    // refused, opposite ones accepted. Null arrays, non-finite values or a refused angle give
    // INVALID_ARGUMENT and keep the previous plane.
    // Trap: opposite directions span no plane, yet are accepted; the coefficients of such a
    // plane have a zero normal (see GetClippingPlaneCoefficients).
    virtual VELMResult SetClippingPlane(const float* origin, const float* firstDirection,
                                        const float* secondDirection);
    // Shares pids: raises it, then releases the one held before. INVALID_ARGUMENT for null.
    virtual VELMResult SetAnnotationPIDs(VELMVisualizationPIDArray* pids);
    // Adopts bodies, which the caller created with new and never deletes: the capture deletes
    // the array it held before and, later, this one. Null leaves the capture without an array;
    // handing over the array already held keeps it. Always SUCCESS.
    virtual VELMResult SetBodyPIDs(VELMDynamicArray<VELMPersistentID>* bodies);
    // Shares pids, raising it before releasing the one held before; null empties the member.
    // Always SUCCESS.
    virtual VELMResult SetNUVCGPIDs(VELMVisualizationPIDArray* pids);
    virtual void SetManagesGeometry(bool manages);
    // Shares id: raises it, then releases the one held before. INVALID_ARGUMENT for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Copies a non-empty PID; INVALID_ARGUMENT, and no change, for the empty one, FAILURE when
    // memory runs out.
    virtual VELMResult SetPID(const VELMString& pid);

private:
    VELMDynamicArray<VELMPersistentID>* AccessBodyArray() override;

    bool m_hidden = false;
    bool m_hiddenSet = false;
    bool m_active = false;
    bool m_activeSet = false;
    VELMString m_hiddenText;
    bool m_hiddenTextSet = false;
    VELMVisualizationCameraHandle m_camera;
    VELMPointf m_origin{FLT_MAX, FLT_MAX, FLT_MAX};
    VELMVectorf m_firstDirection{FLT_MAX, FLT_MAX, FLT_MAX};
    VELMVectorf m_secondDirection{FLT_MAX, FLT_MAX, FLT_MAX};
    bool m_clippingPlaneSet = false;
    VELMVisualizationPIDArrayHandle m_annotationPIDs;
    VELMVisualizationPIDArrayHandle m_nuvcgPIDs;
    // Owned outright, not counted: the capture deletes the array when it is replaced and when
    // the capture is destroyed.
    VELMDynamicArray<VELMPersistentID>* m_bodyPIDs = nullptr;
    bool m_managesGeometry = false;
    VELMVisualizationEntityIDHandle m_entityID;
    VELMString m_pid;
    bool m_pidSet = false;
    VELMString m_displayName;
    bool m_displayNameSet = false;
};

using VELMVisualizationCaptureHandle = VELMHandle<VELMVisualizationCapture>;
using VELMDefaultVisualizationCaptureHandle = VELMHandle<VELMDefaultVisualizationCapture>;

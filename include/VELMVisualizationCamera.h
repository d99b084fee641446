// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cfloat>

#include "VELMPointf.h"
#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// How a capture looks at the model: a name, one projection (perspective with a view angle in
// degrees, or orthographic with a zoom factor) and an orientation of two points and a vector.
// The camera checks what it is given and reports through each getter whether the value is
// defined; it never interprets or derives anything from what it stores.
// Plain values: setters copy them in, getters copy them out; the object itself is shared by
// handle like every other.
class VELM_VISREP_API VELMVisualizationCamera : public VELMReferenceCount {
public:
    // Which projection is set. Stored as a plain int, so any value round-trips.
    enum VELMVisualizationCameraType : int {
        VELM_VIS_CAMERA_UNDEFINED = 0,
        VELM_VIS_CAMERA_PERSPECTIVE = 1,
        VELM_VIS_CAMERA_ORTHOGRAPHIC = 2
    };

    ~VELMVisualizationCamera() override;

    // Writes 0, then the projection once one is set; SUCCESS only when it is not 0.
    virtual VELMResult GetCameraType(VELMVisualizationCameraType& type) const = 0;
    // Writes the empty string, then the name once one is set; SUCCESS only for a set name.
    virtual VELMResult GetCameraName(VELMString& name) const = 0;
    // Writes 0.0, then the view angle while the projection is perspective; SUCCESS only then.
    virtual VELMResult GetPerspectiveViewAngle(float& angle) const = 0;
    // Writes 1.0, then the zoom factor while the projection is orthographic; SUCCESS only then.
    virtual VELMResult GetOrthographicZoomFactor(float& zoom) const = 0;
    // Writes three floats into each array whether or not an orientation was ever set (FLT_MAX
    // until then); SUCCESS only once it was. Each array holds 3 floats; a null array gives
    // INVALID_ARGUMENT and nothing is written.
    virtual VELMResult GetOrientation(float* firstPoint, float* secondPoint,
                                      float* vector) const = 0;

protected:
    VELMVisualizationCamera() : VELMReferenceCount(0) {}
    VELMVisualizationCamera(const VELMVisualizationCamera&) = default;
    VELMVisualizationCamera& operator=(const VELMVisualizationCamera&) = default;
};

// The camera a capture holds: type, name, view angle or zoom and orientation, stored as set.
class VELM_VISREP_API VELMDefaultVisualizationCamera : public VELMVisualizationCamera {
public:
    VELMDefaultVisualizationCamera() = default;
    // A camera is shared through handles, never copied.
    VELMDefaultVisualizationCamera(const VELMDefaultVisualizationCamera&) = delete;
    VELMDefaultVisualizationCamera& operator=(const VELMDefaultVisualizationCamera&) = delete;
    ~VELMDefaultVisualizationCamera() override;

    VELMResult GetCameraType(VELMVisualizationCameraType& type) const override;
    VELMResult GetCameraName(VELMString& name) const override;
    VELMResult GetPerspectiveViewAngle(float& angle) const override;
    VELMResult GetOrthographicZoomFactor(float& zoom) const override;
    VELMResult GetOrientation(float* firstPoint, float* secondPoint, float* vector) const override;

    // Copies a non-empty name; INVALID_ARGUMENT, and no change, for the empty one.
    virtual VELMResult SetCameraName(const VELMString& name);
    // Switches to perspective with an angle of 0 to 360 degrees, each bound relaxed by
    // Gk_Def::FuzzReal; INVALID_ARGUMENT, and no change, otherwise (NaN included). The zoom
    // factor stays stored but is not reported while the projection is perspective.
    virtual VELMResult SetPerspectiveCamera(float angle);
    // Switches to orthographic with a finite factor of at least 0 less Gk_Def::FuzzReal;
    // INVALID_ARGUMENT, and no change, otherwise. The view angle stays stored but is not
    // reported while the projection is orthographic.
    virtual VELMResult SetOrthographicCamera(float zoom);
    // Reads 3 floats from each array and stores them as given (nothing is normalised) when the
    // two points differ and the vector is not zero. Null arrays or non-finite values, equal
    // points or a zero vector give INVALID_ARGUMENT and keep the last valid orientation.
    virtual VELMResult SetOrientation(const float* firstPoint, const float* secondPoint,
                                      const float* vector);

private:
    VELMVisualizationCameraType m_cameraType = VELM_VIS_CAMERA_UNDEFINED;
    VELMString m_cameraName;
    float m_viewAngle = 0.0f;
    float m_zoomFactor = 1.0f;
    VELMPointf m_firstPoint{FLT_MAX, FLT_MAX, FLT_MAX};
    VELMPointf m_secondPoint{FLT_MAX, FLT_MAX, FLT_MAX};
    VELMVectorf m_vector{FLT_MAX, FLT_MAX, FLT_MAX};
    bool m_orientationSet = false;
};

using VELMVisualizationCameraHandle = VELMHandle<VELMVisualizationCamera>;
using VELMDefaultVisualizationCameraHandle = VELMHandle<VELMDefaultVisualizationCamera>;

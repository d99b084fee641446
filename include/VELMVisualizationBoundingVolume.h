// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cfloat>

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationAttribute.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// The space a node's content occupies: an axis-aligned box (lower and upper corner) and a
// sphere (centre and radius). Every value is FLT_MAX (3.4028235e38) until set, and a
// description is defined when none of its values is FLT_MAX; the comparison is exact, so a NaN
// counts as defined. Points are arrays of three floats, x, y, z.
// Plain values: setters copy them in, getters copy them out; the object itself is shared by
// handle like every other.
class VELM_VISREP_API VELMVisualizationBoundingVolume : public VELMVisualizationAttribute {
public:
    ~VELMVisualizationBoundingVolume() override;

    // GetType, inherited from the attribute base, comes first.

    // Writes the six box values into lower[0..2] and upper[0..2], defined or not; SUCCESS only
    // when the box is defined. A null array gives INVALID_ARGUMENT and writes nothing.
    virtual VELMResult GetBoundingBox(float* const lower, float* const upper) const = 0;
    // Writes centre[0..2] and the radius, defined or not; SUCCESS only when the sphere is
    // defined. A null centre gives INVALID_ARGUMENT and writes nothing.
    virtual VELMResult GetBoundingSphere(float* const center, float& radius) const = 0;

protected:
    VELMVisualizationBoundingVolume() = default;
    VELMVisualizationBoundingVolume(const VELMVisualizationBoundingVolume&) = default;
    VELMVisualizationBoundingVolume& operator=(const VELMVisualizationBoundingVolume&) = default;
};

// A box and a sphere, each undefined until set; setting the box may derive the sphere from it.
class VELM_VISREP_API VELMDefaultVisualizationBoundingVolume
    : public VELMVisualizationBoundingVolume {
public:
    VELMDefaultVisualizationBoundingVolume() = default;
    // Both start undefined, then copy as the assignment from the interface does.
    VELMDefaultVisualizationBoundingVolume(const VELMDefaultVisualizationBoundingVolume& other);
    VELMDefaultVisualizationBoundingVolume(const VELMVisualizationBoundingVolume& other);
    ~VELMDefaultVisualizationBoundingVolume() override;

    // Reads the source through its getters: a defined box is set with SetBoundingBox (so the
    // sphere may be derived from it, and the source's sphere is not copied); otherwise a
    // defined sphere is set with SetBoundingSphere; otherwise nothing changes.
    VELMDefaultVisualizationBoundingVolume& operator=(const VELMVisualizationBoundingVolume& other);
    VELMDefaultVisualizationBoundingVolume&
    operator=(const VELMDefaultVisualizationBoundingVolume& other);

    // Writes VELM_VIS_ATTR_BOUNDINGVOLUME.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetBoundingBox(float* const lower, float* const upper) const override;
    VELMResult GetBoundingSphere(float* const center, float& radius) const override;

    // Stores both corners unchecked (lower need not lie below upper), then, while the sphere
    // is wholly undefined, derives the sphere from the box. A null array gives
    // INVALID_ARGUMENT and stores nothing.
    virtual VELMResult SetBoundingBox(float* const lower, float* const upper);
    // Stores the centre and the radius; a radius below 0 or a null centre gives
    // INVALID_ARGUMENT and no change. A NaN radius is accepted.
    virtual VELMResult SetBoundingSphere(float* const center, float radius);

private:
    // The box's circumscribed sphere, in single precision; acts only while all four sphere
    // values are FLT_MAX.
    VELMResult CalculateBoundingSphereFromBoundingBox();
    void SetBoundingBoxLower(float* const lower);
    void SetBoundingBoxUpper(float* const upper);
    void SetBoundingSphereCenter(float* const center);
    void SetBoundingSphereRadius(float radius);

    float m_lowerX = FLT_MAX;
    float m_lowerY = FLT_MAX;
    float m_lowerZ = FLT_MAX;
    float m_upperX = FLT_MAX;
    float m_upperY = FLT_MAX;
    float m_upperZ = FLT_MAX;
    float m_centerX = FLT_MAX;
    float m_centerY = FLT_MAX;
    float m_centerZ = FLT_MAX;
    float m_radius = FLT_MAX;
};

using VELMVisualizationBoundingVolumeHandle = VELMHandle<VELMVisualizationBoundingVolume>;
using VELMDefaultVisualizationBoundingVolumeHandle =
    VELMHandle<VELMDefaultVisualizationBoundingVolume>;

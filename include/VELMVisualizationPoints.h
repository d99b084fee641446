// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationData.h"
#include "VELMVisualizationDetail.h"
#include "VELMVisualizationEntityID.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationPointsArray.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"

// A point set: the points of a points array drawn as markers of one style and one color.
class VELM_VISREP_API VELMVisualizationPoints : public VELMVisualizationData {
public:
    // Stored and returned as it comes; the library gives no value a meaning.
    enum VELMVisualizationMarkerStyle : int { VELM_VIS_MARKER_STYLE_UNDEFINED = 0 };

    VELMVisualizationPoints() = default;
    ~VELMVisualizationPoints() override;

    // Lends the points array (no reference taken); FAILURE, with null, when none is held.
    virtual VELMResult GetPoints(VELMVisualizationPointsArray*& points) const = 0;
    // Lends the marker indices (offsets of the points' x coordinates), the color and the
    // style. Without an array: FAILURE, count 0, the rest untouched.
    virtual VELMResult GetPointData(const int*& indices, int& count, VELMVisualizationColor*& color,
                                    VELMVisualizationMarkerStyle& style) const = 0;
    virtual VELMResult GetMarkerStyle(VELMVisualizationMarkerStyle& style) const = 0;
};

// A point set: a shared points array, optional marker indices, a color, a style, an entity
// identifier that it does not count, and a PID.
class VELM_VISREP_API VELMDefaultVisualizationPoints : public VELMVisualizationPoints {
public:
    VELMDefaultVisualizationPoints() = default;
    VELMDefaultVisualizationPoints(const VELMDefaultVisualizationPoints&) = delete;
    VELMDefaultVisualizationPoints& operator=(const VELMDefaultVisualizationPoints&) = delete;
    // Removes the points, then releases the rest.
    ~VELMDefaultVisualizationPoints() override;

    // Writes VELM_VIS_DATA_POINTS.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetEntityID(VELMVisualizationEntityID*& id) override;
    VELMResult GetPID(VELMString& pid) const override;
    VELMResult GetPoints(VELMVisualizationPointsArray*& points) const override;
    // Without indices of its own, a non-empty array gets the trivial list 0, 3, 6, ... once;
    // that list is kept until the points are replaced or removed. SUCCESS when indices is not
    // null. That first call writes the point set although it is const: it must not race
    // another call on the same point set from a second thread.
    VELMResult GetPointData(const int*& indices, int& count, VELMVisualizationColor*& color,
                            VELMVisualizationMarkerStyle& style) const override;
    VELMResult GetMarkerStyle(VELMVisualizationMarkerStyle& style) const override;

    // Stores the pointer without a reference: the caller keeps the identifier alive while the
    // point set refers to it. INVALID_ARGUMENT for null.
    virtual VELMResult SetEntityID(VELMVisualizationEntityID* id);
    // Shares points (raised before the previous array is released, so the held array may be
    // given again), copies count indices (read only when count > 0), shares color or creates
    // an undefined one when color is null, and stores id without a reference (null included).
    // INVALID_ARGUMENT, and no change, when points is null or indices is null with count > 0;
    // FAILURE, and no change, when memory runs out.
    virtual VELMResult SetPoints(VELMVisualizationPointsArray* points, const int* indices,
                                 int count, VELMVisualizationColor* color,
                                 VELMVisualizationEntityID* id);
    // The form above with no indices.
    virtual VELMResult SetPoints(VELMVisualizationPointsArray* points,
                                 VELMVisualizationColor* color, VELMVisualizationEntityID* id);
    // Shares color (raised before the previous one is released). INVALID_ARGUMENT for null.
    virtual VELMResult SetPointsColor(VELMVisualizationColor* color);
    virtual VELMResult SetMarkerStyle(VELMVisualizationMarkerStyle style);
    // Drops the array, the indices, the color and the entity identifier pointer; the PID and
    // the marker style stay.
    virtual VELMResult RemovePoints();
    virtual VELMResult SetPID(const VELMString& pid);
    // Replaces the held array by a transformed copy of its own, leaving the array it shared
    // untouched; an array already transformed is left as it is. NOT_AVAILABLE without an
    // array; FAILURE, and no change, when memory runs out.
    virtual VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform);

private:
    void CleanUpPoints();
    void CleanUpIndices();
    void CleanUpColor();
    void CleanUpEntityID();
    VELMResult GenerateTrivialIndexArray() const;

    velm_detail::CountedPtr<VELMVisualizationPointsArray> m_points;
    // The caller's marker indices, or the trivial list that GetPointData fills on demand.
    mutable VELMDynamicArray<int> m_indices;
    VELMVisualizationMarkerStyle m_markerStyle = VELM_VIS_MARKER_STYLE_UNDEFINED;
    VELMVisualizationColorHandle m_color;
    VELMVisualizationEntityID* m_entityID = nullptr; // not counted: the caller keeps it alive
    VELMString m_pid;
};

using VELMVisualizationPointsHandle = VELMHandle<VELMVisualizationPoints>;
using VELMDefaultVisualizationPointsHandle = VELMHandle<VELMDefaultVisualizationPoints>;

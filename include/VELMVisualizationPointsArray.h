// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMResult.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"

// The coordinates of a point set, wire or mesh: one contiguous run of floats, x, y, z of each
// point in turn, handed out without copying and transformed in place at most once.
// The interface owns the storage; arrays are counted objects held by handle or by a raised
// pointer, and cannot be assigned.
class VELM_VISREP_API VELMVisualizationPointsArray : public VELMVisualizationDataArray {
public:
    // Empty and not transformed.
    VELMVisualizationPointsArray();
    // An independent copy of the source's floats and its transformed flag, read from its
    // fields. The count starts at 0. Should memory run out, the copy is empty and, holding
    // none of the floats, not marked transformed.
    VELMVisualizationPointsArray(const VELMVisualizationPointsArray& other);
    VELMVisualizationPointsArray& operator=(const VELMVisualizationPointsArray&) = delete;
    ~VELMVisualizationPointsArray() override;

    // Lends the stored floats and the point count; see the default class.
    virtual VELMResult GetPoints(const float*& points, int& count) const = 0;
    virtual VELMResult GetPointCount(int& count) const = 0;
    // This body answers true.
    virtual bool IsEmpty() const;
    // True once ApplyTransformation has run; nothing clears it.
    virtual bool IsTransformed() const;

protected:
    // What copying other and then transforming the copy gives, written in one pass from
    // other's floats (read from its fields): an array other than one already transformed maps
    // every point by transform. Marked transformed once it holds every float: should memory
    // run out, it is empty and not marked transformed.
    VELMVisualizationPointsArray(const VELMVisualizationPointsArray& other,
                                 const VELMDefaultVisualizationTransform& transform);

    VELMDynamicArray<float> m_coordinates;
    bool m_transformed;
};

// The points array readers fill and primitives share; the floats live in the interface.
class VELM_VISREP_API VELMDefaultVisualizationPointsArray : public VELMVisualizationPointsArray {
public:
    VELMDefaultVisualizationPointsArray();
    explicit VELMDefaultVisualizationPointsArray(const VELMVisualizationPointsArray& other);
    // A transformed copy of other, as copying it and calling ApplyTransformation on the copy
    // gives, bit for bit, but in one pass: other is only read, so an array that others share
    // stays as it is. IsTransformed() tells whether the copy is whole: should memory run out,
    // it is empty and not marked transformed.
    VELMDefaultVisualizationPointsArray(const VELMVisualizationPointsArray& other,
                                        const VELMDefaultVisualizationTransform& transform);
    ~VELMDefaultVisualizationPointsArray() override;

    // Lends the stored floats: points addresses the array's own storage, valid until the next
    // AddPoint or SetPoints or the array's end; count is the number of points. FAILURE, with
    // a null pointer and count 0, when the array is empty.
    VELMResult GetPoints(const float*& points, int& count) const override;
    // FAILURE, with count 0, when the array holds no point.
    VELMResult GetPointCount(int& count) const override;
    bool IsEmpty() const override;

    // Appends the three floats point[0..2] (unchecked); point may address this array's own
    // floats. FAILURE, and no change, when memory runs out.
    virtual VELMResult AddPoint(const float* const point);
    // Appends count points, 3·count floats, read from points (which may be floats of this
    // array) after what the array holds; the transformed flag stays as it is.
    // INVALID_ARGUMENT, before anything is read, for a null pointer, a count of 0 or less, or
    // one whose float count does not fit in an int; FAILURE when memory runs out. On failure
    // the array is as it was.
    virtual VELMResult SetPoints(const float* const points, int count);
    // Maps every point to p·M + t in place and marks the array transformed (an empty one too).
    // ALREADY_TRANSFORMED, and no change, once it has been transformed.
    virtual VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform);
};

using VELMVisualizationPointsArrayHandle = VELMHandle<VELMVisualizationPointsArray>;
using VELMDefaultVisualizationPointsArrayHandle = VELMHandle<VELMDefaultVisualizationPointsArray>;

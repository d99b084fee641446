// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMResult.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"
#include "VELMVisualizationTransform.h"

// The normals of a mesh: one contiguous run of floats, x, y, z of each normal in turn, handed
// out without copying and transformed in place at most once. It behaves as the points array
// does, without a count query or an emptiness test.
// The interface owns the storage; arrays are counted objects held by handle or by a raised
// pointer, and cannot be assigned.
class VELM_VISREP_API VELMVisualizationNormalsArray : public VELMVisualizationDataArray {
public:
    // Empty and not transformed.
    VELMVisualizationNormalsArray();
    // An independent copy of the source's floats and its transformed flag, read from its
    // fields. The count starts at 0. Should memory run out, the copy is empty and, holding
    // none of the floats, not marked transformed.
    VELMVisualizationNormalsArray(const VELMVisualizationNormalsArray& other);
    VELMVisualizationNormalsArray& operator=(const VELMVisualizationNormalsArray&) = delete;
    ~VELMVisualizationNormalsArray() override;

    // Lends the stored floats and the normal count; see the default class.
    virtual VELMResult GetNormals(const float*& normals, int& count) const = 0;
    // True once ApplyTransformation has run; nothing clears it.
    virtual bool IsTransformed() const;

protected:
    // What copying other and then transforming the copy gives, written in one pass from
    // other's floats (read from its fields): an array other than one already transformed maps
    // every normal by transform. Marked transformed once it holds every float: should memory
    // run out, it is empty and not marked transformed.
    VELMVisualizationNormalsArray(const VELMVisualizationNormalsArray& other,
                                  const VELMDefaultVisualizationTransform& transform);

    VELMDynamicArray<float> m_coordinates;
    bool m_transformed;
};

// The normals array readers fill and meshes share; the floats live in the interface.
class VELM_VISREP_API VELMDefaultVisualizationNormalsArray : public VELMVisualizationNormalsArray {
public:
    VELMDefaultVisualizationNormalsArray();
    explicit VELMDefaultVisualizationNormalsArray(const VELMVisualizationNormalsArray& other);
    // A transformed copy of other, as copying it and calling ApplyTransformation on the copy
    // gives, bit for bit, but in one pass: other is only read, so an array that others share
    // stays as it is. IsTransformed() tells whether the copy is whole: should memory run out,
    // it is empty and not marked transformed.
    VELMDefaultVisualizationNormalsArray(const VELMVisualizationNormalsArray& other,
                                         const VELMDefaultVisualizationTransform& transform);
    ~VELMDefaultVisualizationNormalsArray() override;

    // Lends the stored floats: normals addresses the array's own storage, valid until the next
    // AddNormal or SetNormals or the array's end; count is the number of normals. FAILURE,
    // with a null pointer and count 0, when the array is empty.
    VELMResult GetNormals(const float*& normals, int& count) const override;

    // Appends the three floats normal[0..2] (unchecked); normal may address this array's own
    // floats. FAILURE, and no change, when memory runs out.
    virtual VELMResult AddNormal(const float* const normal);
    // Appends count normals, 3·count floats, read from normals (which may be floats of this
    // array) after what the array holds; the transformed flag stays as it is.
    // INVALID_ARGUMENT, before anything is read, for a null pointer, a count of 0 or less, or
    // one whose float count does not fit in an int; FAILURE when memory runs out. On failure
    // the array is as it was.
    virtual VELMResult SetNormals(const float* const normals, int count);
    // Maps every normal by the matrix alone (not its inverse transpose) and divides it by its
    // float length; a normal whose image has length 0 becomes (0, 0, 0). Marks the array
    // transformed (an empty one too). ALREADY_TRANSFORMED, and no change, once it has been.
    virtual VELMResult ApplyTransformation(const VELMDefaultVisualizationTransform& transform);
};

using VELMVisualizationNormalsArrayHandle = VELMHandle<VELMVisualizationNormalsArray>;
using VELMDefaultVisualizationNormalsArrayHandle = VELMHandle<VELMDefaultVisualizationNormalsArray>;

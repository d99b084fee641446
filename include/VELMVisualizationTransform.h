// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationAttribute.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// An affine map of 3-D space in single precision: a 3x3 matrix and a translation, in the
// row-vector convention p' = p·M + t. Component c of the image is
// x·M[0][c] + y·M[1][c] + z·M[2][c] + t[c]; row r of the matrix is the image of axis r.
class VELM_VISREP_API VELMVisualizationTransform : public VELMVisualizationAttribute {
public:
    VELMVisualizationTransform() = default;
    ~VELMVisualizationTransform() override;

    // Lends the nine matrix floats (row by row) and the three translation floats: no copy, the
    // pointers stay valid for the object's life and show later changes.
    virtual VELMResult GetTransform(const float*& matrix, const float*& translation) const = 0;
    // Copies the nine matrix floats and the three translation floats out; matrix has room for
    // three rows and translation for three floats (neither is checked).
    virtual VELMResult GetTransform(float matrix[][3], float translation[3]) const = 0;
    // True when the transform is the identity within 1e-8; this body answers true.
    virtual bool IsIdentity() const;

protected:
    // Copies nothing: the values are the derived class's to copy. The count starts at 0.
    VELMVisualizationTransform(const VELMVisualizationTransform&) : VELMVisualizationAttribute() {}
    VELMVisualizationTransform& operator=(const VELMVisualizationTransform&) { return *this; }
};

// The stored transform: the identity until set.
class VELM_VISREP_API VELMDefaultVisualizationTransform : public VELMVisualizationTransform {
public:
    // Identity matrix, zero translation.
    VELMDefaultVisualizationTransform();
    // Copies the values, read through the source's array-form GetTransform; a source that
    // cannot deliver them leaves the copy at the identity. The count starts at 0.
    explicit VELMDefaultVisualizationTransform(const VELMVisualizationTransform& other);
    VELMDefaultVisualizationTransform(const VELMDefaultVisualizationTransform& other);
    ~VELMDefaultVisualizationTransform() override;

    // Copies the values, read through the source's array-form GetTransform; a source that
    // cannot deliver them leaves this transform as it was. The count is untouched.
    VELMDefaultVisualizationTransform& operator=(const VELMVisualizationTransform& other);
    VELMDefaultVisualizationTransform& operator=(const VELMDefaultVisualizationTransform& other);

    // Writes VELM_VIS_ATTR_TRANSFORM.
    VELMResult GetType(VELMString& type) override;
    VELMResult GetTransform(const float*& matrix, const float*& translation) const override;
    VELMResult GetTransform(float matrix[][3], float translation[3]) const override;
    // False as soon as a diagonal entry differs from 1, or another entry or a translation
    // component has a magnitude above 1e-8 (or is NaN). Floats next to 1 are further apart
    // than the tolerance, so a diagonal entry passes only when it is exactly 1.
    bool IsIdentity() const override;

    // Copies nine and three floats in (unchecked, like GetTransform).
    virtual VELMResult SetTransform(const float matrix[][3], const float translation[3]);
    // Maps the three floats at in to the three floats at out: each component's three products
    // are summed in double and rounded once to float; with applyTranslation, t[c] is then
    // added in float. in and out may be the same buffer. FAILURE, and nothing written, when
    // either is null.
    virtual VELMResult Transform(float* in, float* out, bool applyTranslation) const;

    // The composition in which other acts first, then this transform:
    // (A * B).Transform(p) maps p as A.Transform(B.Transform(p)) does, up to rounding. Each of
    // the twelve values is one double sum rounded once. When other cannot deliver its values,
    // the result is a copy of this transform.
    VELMDefaultVisualizationTransform operator*(const VELMVisualizationTransform& other) const;

private:
    float m_matrix[3][3];
    float m_translation[3];
};

using VELMVisualizationTransformHandle = VELMHandle<VELMVisualizationTransform>;
using VELMDefaultVisualizationTransformHandle = VELMHandle<VELMDefaultVisualizationTransform>;

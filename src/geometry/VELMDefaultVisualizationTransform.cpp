// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationTransform.h"

#include <cmath>

#include "VELMTransformKernel.h"
#include "foundation/VELMOwnership.h"

namespace {
// The float nearest to 1e-8.
constexpr float kIdentityTolerance = 1e-8f;

// Within tolerance only when the magnitude is at most the tolerance: NaN is not.
bool Outside(float magnitude) {
    // Written as a negated <= because comparisons with NaN are false: a NaN magnitude counts as
    // outside, while a plain > would let it pass for identity.
    return !(magnitude <= kIdentityTolerance);
}

void SetIdentity(float matrix[3][3], float translation[3]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            matrix[r][c] = r == c ? 1.0f : 0.0f;
        }
        translation[r] = 0.0f;
    }
}

void CopyValues(const float fromMatrix[3][3], const float fromTranslation[3], float toMatrix[3][3],
                float toTranslation[3]) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            toMatrix[r][c] = fromMatrix[r][c];
        }
        toTranslation[r] = fromTranslation[r];
    }
}

// Reads source's values into matrix and translation only when it delivers them.
bool ReadValues(const VELMVisualizationTransform& source, float matrix[3][3],
                float translation[3]) {
    float readMatrix[3][3];
    float readTranslation[3];
    // Starting from the identity gives a defined value to anything a source leaves unwritten while
    // reporting success.
    SetIdentity(readMatrix, readTranslation);
    if (source.GetTransform(readMatrix, readTranslation).IsFailure()) {
        return false;
    }
    CopyValues(readMatrix, readTranslation, matrix, translation);
    return true;
}
} // namespace

VELMVisualizationTransform::~VELMVisualizationTransform() = default;

bool VELMVisualizationTransform::IsIdentity() const {
    return true;
}

VELMDefaultVisualizationTransform::VELMDefaultVisualizationTransform() {
    SetIdentity(m_matrix, m_translation);
}

VELMDefaultVisualizationTransform::VELMDefaultVisualizationTransform(
    const VELMVisualizationTransform& other)
    : VELMVisualizationTransform() {
    // Set first because ReadValues leaves its targets untouched on failure; the new object is then
    // the identity.
    SetIdentity(m_matrix, m_translation);
    ReadValues(other, m_matrix, m_translation);
}

// The cast makes this delegate to the constructor for the interface; without it the constructor
// would delegate to itself.
VELMDefaultVisualizationTransform::VELMDefaultVisualizationTransform(
    const VELMDefaultVisualizationTransform& other)
    : VELMDefaultVisualizationTransform(static_cast<const VELMVisualizationTransform&>(other)) {}

VELMDefaultVisualizationTransform::~VELMDefaultVisualizationTransform() = default;

VELMDefaultVisualizationTransform&
VELMDefaultVisualizationTransform::operator=(const VELMVisualizationTransform& other) {
    if (&other != this) {
        // A source that fails to deliver leaves the present values in place, whereas the
        // constructor falls back to the identity.
        ReadValues(other, m_matrix, m_translation);
    }
    return *this;
}

VELMDefaultVisualizationTransform&
VELMDefaultVisualizationTransform::operator=(const VELMDefaultVisualizationTransform& other) {
    return *this = static_cast<const VELMVisualizationTransform&>(other);
}

VELMResult VELMDefaultVisualizationTransform::GetType(VELMString& type) {
    return VELMCopyStringOut(VELM_VIS_ATTR_TRANSFORM, type);
}

VELMResult VELMDefaultVisualizationTransform::GetTransform(const float*& matrix,
                                                           const float*& translation) const {
    // Lends pointers into this object, the matrix as nine floats row by row. They are valid as
    // long as the object lives and show later changes to it.
    matrix = &m_matrix[0][0];
    translation = m_translation;
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationTransform::GetTransform(float matrix[][3],
                                                           float translation[3]) const {
    CopyValues(m_matrix, m_translation, matrix, translation);
    return VELM_RESULT_SUCCESS;
}

bool VELMDefaultVisualizationTransform::IsIdentity() const {
    // diagonal, differences in float
    for (int d = 0; d < 3; ++d) {
        // The floats next to 1 lie about 6e-8 below and 1.2e-7 above it, both beyond the
        // tolerance, so a diagonal value passes only when it is exactly 1. Off-diagonal and
        // translation values have some room: 5e-9 passes, 2e-8 does not.
        if (Outside(std::fabs(m_matrix[d][d] - 1.0f))) {
            return false;
        }
    }
    // off-diagonal, row by row
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (r != c && Outside(std::fabs(m_matrix[r][c]))) {
                return false;
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        if (Outside(std::fabs(m_translation[c]))) {
            return false;
        }
    }
    return true;
}

VELMResult VELMDefaultVisualizationTransform::SetTransform(const float matrix[][3],
                                                           const float translation[3]) {
    CopyValues(matrix, translation, m_matrix, m_translation);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationTransform::Transform(float* in, float* out,
                                                        bool applyTranslation) const {
    if (!in || !out) {
        return VELM_RESULT_FAILURE;
    }
    // in and out may be one buffer: read all three first
    const float x = in[0], y = in[1], z = in[2];
    for (int c = 0; c < 3; ++c) {
        // Column c of the matrix yields component c. With row 0 equal to (0, 1, 0), the input (2,
        // 0, 0) gets 2 as its y component.
        out[c] = velm_geometry::TransformComponent(x, y, z, m_matrix[0][c], m_matrix[1][c],
                                                   m_matrix[2][c]);
        if (applyTranslation) {
            // Added in float after the sum was rounded, as AffineValues::MapPoint does. Folding it
            // into the double sum could change the last bit and break the agreement with the array
            // loops.
            out[c] = out[c] + m_translation[c];
        }
    }
    return VELM_RESULT_SUCCESS;
}

VELMDefaultVisualizationTransform
VELMDefaultVisualizationTransform::operator*(const VELMVisualizationTransform& other) const {
    float b[3][3];
    float tb[3];
    SetIdentity(b, tb);
    if (other.GetTransform(b, tb).IsFailure()) {
        // Without the other's values the result is a copy of this transform alone.
        return VELMDefaultVisualizationTransform(*this);
    }
    // other acts first: matrix B·A, translation tB·A + tA
    float product[3][3];
    float translation[3];
    // This expands (p·B + tB)·A + tA. If A scales by 2 and moves by (1, 0, 0), and B only moves by
    // (3, 0, 0), the x translation becomes 3·2 + 1 = 7. Sums run in double, so a value is rounded
    // to float once.
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += static_cast<double>(b[r][k]) * static_cast<double>(m_matrix[k][c]);
            }
            product[r][c] = static_cast<float>(sum);
        }
        double sum = 0.0;
        for (int k = 0; k < 3; ++k) {
            sum += static_cast<double>(tb[k]) * static_cast<double>(m_matrix[k][c]);
        }
        sum += static_cast<double>(m_translation[c]);
        translation[c] = static_cast<float>(sum);
    }
    VELMDefaultVisualizationTransform result;
    result.SetTransform(product, translation);
    return result;
}

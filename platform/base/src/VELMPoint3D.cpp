// SPDX-License-Identifier: Apache-2.0
#include "VELMPoint3D.h"

#include <cmath>

// Does the double-precision arithmetic for vectors and points, component by component. Length is
// built on the dot product, and AngleTo, Normalize and DistanceTo are in turn built on Length.
// Apart from Normalize, these operations leave their operands unchanged and return a new value.
VELMVector VELMVector::operator+(const VELMVector& v) const {
    return VELMVector(m_c[0] + v.m_c[0], m_c[1] + v.m_c[1], m_c[2] + v.m_c[2]);
}

VELMVector VELMVector::operator-(const VELMVector& v) const {
    return VELMVector(m_c[0] - v.m_c[0], m_c[1] - v.m_c[1], m_c[2] - v.m_c[2]);
}

VELMVector VELMVector::operator*(double factor) const {
    return VELMVector(m_c[0] * factor, m_c[1] * factor, m_c[2] * factor);
}

double VELMVector::operator*(const VELMVector& v) const {
    return m_c[0] * v.m_c[0] + m_c[1] * v.m_c[1] + m_c[2] * v.m_c[2];
}

// Order matters: (1,0,0) ^ (0,1,0) gives (0,0,1), and swapping the operands flips the sign.
VELMVector VELMVector::operator^(const VELMVector& v) const {
    return VELMVector(m_c[1] * v.m_c[2] - m_c[2] * v.m_c[1], m_c[2] * v.m_c[0] - m_c[0] * v.m_c[2],
                      m_c[0] * v.m_c[1] - m_c[1] * v.m_c[0]);
}

double VELMVector::Length() const {
    return std::sqrt(*this * *this);
}

double VELMVector::AngleTo(const VELMVector& v) const {
    // atan2 of |a x b| and a . b stays accurate near 0 and pi, where acos does not.
    return std::atan2((*this ^ v).Length(), *this * v);
}

VELMResult VELMVector::Normalize() {
    double largest = std::fmax(std::fabs(m_c[0]), std::fmax(std::fabs(m_c[1]), std::fabs(m_c[2])));
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        return VELM_RESULT_FAILURE;
    }
    // Scale by the largest component first so that huge vectors do not overflow.
    VELMVector scaled = *this * (1.0 / largest);
    // For (3e200, 4e200, 0) the scaled vector is (0.75, 1, 0) with length 1.25, giving (0.6, 0.8,
    // 0). Squaring the original components would have overflowed to infinity.
    double length = scaled.Length();
    for (int i = 0; i < 3; ++i) {
        m_c[i] = scaled.m_c[i] / length;
    }
    return VELM_RESULT_SUCCESS;
}

VELMVector VELMPoint3D::operator-(const VELMPoint3D& p) const {
    return VELMVector(m_c[0] - p.m_c[0], m_c[1] - p.m_c[1], m_c[2] - p.m_c[2]);
}

VELMPoint3D VELMPoint3D::operator+(const VELMVector& v) const {
    return VELMPoint3D(m_c[0] + v[0], m_c[1] + v[1], m_c[2] + v[2]);
}

double VELMPoint3D::DistanceTo(const VELMPoint3D& p) const {
    return (*this - p).Length();
}

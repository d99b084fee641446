// SPDX-License-Identifier: Apache-2.0
#include "VELMPointf.h"

#include <cmath>

#include "VELMPoint3D.h"

namespace {
// Does the arithmetic for float vectors and points. Length and angle widen the components and hand
// over to the double-precision vector, while differences and cross products stay in float.
VELMVector Widen(const VELMVectorf& v) {
    return VELMVector(v[0], v[1], v[2]);
}
} // namespace

bool VELMVectorf::operator==(const VELMVectorf& v) const {
    return m_c[0] == v.m_c[0] && m_c[1] == v.m_c[1] && m_c[2] == v.m_c[2];
}

VELMVectorf VELMVectorf::operator^(const VELMVectorf& v) const {
    return VELMVectorf(m_c[1] * v.m_c[2] - m_c[2] * v.m_c[1], m_c[2] * v.m_c[0] - m_c[0] * v.m_c[2],
                       m_c[0] * v.m_c[1] - m_c[1] * v.m_c[0]);
}

double VELMVectorf::Length() const {
    return Widen(*this).Length();
}

double VELMVectorf::AngleTo(const VELMVectorf& v) const {
    return Widen(*this).AngleTo(Widen(v));
}

bool VELMPointf::operator==(const VELMPointf& p) const {
    return m_c[0] == p.m_c[0] && m_c[1] == p.m_c[1] && m_c[2] == p.m_c[2];
}

// Each difference is rounded to float, so the length of this vector can differ slightly from
// DistanceTo.
VELMVectorf VELMPointf::operator-(const VELMPointf& p) const {
    return VELMVectorf(m_c[0] - p.m_c[0], m_c[1] - p.m_c[1], m_c[2] - p.m_c[2]);
}

double VELMPointf::DistanceTo(const VELMPointf& p) const {
    // Widened before subtracting and squaring: a difference of 1e-30 squares to 1e-60, which would
    // be 0 in float but is kept in double.
    double dx = static_cast<double>(m_c[0]) - p.m_c[0];
    double dy = static_cast<double>(m_c[1]) - p.m_c[1];
    double dz = static_cast<double>(m_c[2]) - p.m_c[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

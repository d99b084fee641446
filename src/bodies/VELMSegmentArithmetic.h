// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cmath>

#include "VELMPoint3D.h"

// The vector arithmetic of VELMVector and VELMPoint3D, operation for operation as the base
// library writes it, inline. The frame-line geometry runs it a few dozen times per line, and
// the out-of-line calls into the base library cost more than the arithmetic itself. Every
// result must stay bit for bit that of the base library's function named beside it: same
// operations, same order, no contraction (the build turns it off).
//
// Internal to the bodies subsystem.

namespace velm_bodies {
// VELMVector::operator*(const VELMVector&)
inline double Dot(const VELMVector& a, const VELMVector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// VELMVector::operator^
inline VELMVector Cross(const VELMVector& a, const VELMVector& b) {
    return VELMVector(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                      a[0] * b[1] - a[1] * b[0]);
}

// VELMVector::Length
inline double LengthOf(const VELMVector& v) {
    return std::sqrt(Dot(v, v));
}

// VELMPoint3D::operator-(const VELMPoint3D&)
inline VELMVector Difference(const VELMPoint3D& a, const VELMPoint3D& b) {
    return VELMVector(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// VELMPoint3D::DistanceTo
inline double Distance(const VELMPoint3D& a, const VELMPoint3D& b) {
    return LengthOf(Difference(a, b));
}

// the dot product of the point's coordinates, taken as a vector, with along
inline double Position(const VELMPoint3D& p, const VELMVector& along) {
    return p[0] * along[0] + p[1] * along[1] + p[2] * along[2];
}

// std::fmax of two magnitudes (never -0): the larger, or the one that is not NaN, without
// fmax's call into the maths library.
inline double LargerMagnitude(double a, double b) {
    if (std::isnan(a)) {
        return b;
    }
    if (std::isnan(b)) {
        return a;
    }
    return a < b ? b : a;
}

// VELMVector::Normalize on a copy: a zero or non-finite vector comes back as it was.
inline VELMVector Normalized(const VELMVector& v) {
    const double largest =
        LargerMagnitude(std::fabs(v[0]), LargerMagnitude(std::fabs(v[1]), std::fabs(v[2])));
    if (!(largest > 0.0) || !std::isfinite(largest)) {
        return v;
    }
    const double factor = 1.0 / largest;
    const VELMVector scaled(v[0] * factor, v[1] * factor, v[2] * factor);
    const double length = LengthOf(scaled);
    return VELMVector(scaled[0] / length, scaled[1] / length, scaled[2] / length);
}
} // namespace velm_bodies

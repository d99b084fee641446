// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMBaseExport.h"

// Single-precision vector and point. Lengths, distances and angles are computed in double
// from the float components.
class VELM_BASE_API VELMVectorf {
public:
    VELMVectorf() = default;
    VELMVectorf(float x, float y, float z) : m_c{x, y, z} {}

    float& operator[](int i) { return m_c[i]; }
    float operator[](int i) const { return m_c[i]; }

    // Exact comparison of the three components (so -0 equals 0 and NaN equals nothing).
    bool operator==(const VELMVectorf& v) const;
    bool operator!=(const VELMVectorf& v) const { return !(*this == v); }
    // Cross product, in single precision.
    VELMVectorf operator^(const VELMVectorf& v) const;
    double Length() const;
    // Angle to v in radians, 0 to pi; 0 when either vector has length 0.
    double AngleTo(const VELMVectorf& v) const;

private:
    float m_c[3] = {0.0f, 0.0f, 0.0f};
};

class VELM_BASE_API VELMPointf {
public:
    VELMPointf() = default;
    VELMPointf(float x, float y, float z) : m_c{x, y, z} {}

    float& operator[](int i) { return m_c[i]; }
    float operator[](int i) const { return m_c[i]; }

    bool operator==(const VELMPointf& p) const;
    // Vector from p to this point, in single precision.
    VELMVectorf operator-(const VELMPointf& p) const;
    // Distance in double, so two different points are never at distance 0.
    double DistanceTo(const VELMPointf& p) const;

private:
    float m_c[3] = {0.0f, 0.0f, 0.0f};
};

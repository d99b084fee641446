// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMBaseExport.h"
#include "VELMResult.h"

// Double-precision vector and point. Components are indexed 0, 1, 2; an index outside that
// range is not checked.
class VELM_BASE_API VELMVector {
public:
    VELMVector() = default;
    VELMVector(double x, double y, double z) : m_c{x, y, z} {}

    double& operator[](int i) { return m_c[i]; }
    double operator[](int i) const { return m_c[i]; }

    VELMVector operator+(const VELMVector& v) const;
    VELMVector operator-(const VELMVector& v) const;
    VELMVector operator*(double factor) const;
    // Dot product.
    double operator*(const VELMVector& v) const;
    // Cross product.
    VELMVector operator^(const VELMVector& v) const;

    double Length() const;
    // Angle to v in radians, 0 to pi; 0 when either vector has length 0.
    double AngleTo(const VELMVector& v) const;
    // Scales to unit length (robust to huge components). A zero or non-finite vector is left
    // as it was and gives FAILURE.
    VELMResult Normalize();

private:
    double m_c[3] = {0.0, 0.0, 0.0};
};

class VELM_BASE_API VELMPoint3D {
public:
    VELMPoint3D() = default;
    VELMPoint3D(double x, double y, double z) : m_c{x, y, z} {}

    double& operator[](int i) { return m_c[i]; }
    double operator[](int i) const { return m_c[i]; }

    // Vector from p to this point.
    VELMVector operator-(const VELMPoint3D& p) const;
    VELMPoint3D operator+(const VELMVector& v) const;
    double DistanceTo(const VELMPoint3D& p) const;

private:
    double m_c[3] = {0.0, 0.0, 0.0};
};

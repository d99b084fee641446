#pragma once

#include <cmath>

// The arithmetic of a transform, shared by VELMDefaultVisualizationTransform::Transform and the
// array loops so that both give the same bits.

namespace velm_geometry {

// One image component: y·m1 + x·m0 + z·m2, each product of floats exact in double, the sum
// rounded to float once.
inline float TransformComponent(float x, float y, float z, float m0, float m1, float m2) {
    double sum = static_cast<double>(y) * static_cast<double>(m1) +
                 static_cast<double>(x) * static_cast<double>(m0);
    sum += static_cast<double>(z) * static_cast<double>(m2);
    return static_cast<float>(sum);
}

// Maps floatCount / 3 points of data in place: p·M + t, the translation added in float after
// rounding. matrix holds nine floats row by row, translation three.
void TransformPoints(const float* matrix, const float* translation, float* data, int floatCount);

// Maps floatCount / 3 normals of data in place by the matrix alone, then divides each by its
// float length; a normal whose length is 0 becomes (0, 0, 0).
void TransformNormals(const float* matrix, float* data, int floatCount);

// Divides (x, y, z) by its length computed in float; (0, 0, 0) when the length is 0.
inline void Normalize(float& x, float& y, float& z) {
    float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) {
        x = y = z = 0.0f;
        return;
    }
    x = x / length;
    y = y / length;
    z = z / length;
}

} // namespace velm_geometry

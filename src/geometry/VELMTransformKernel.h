// SPDX-License-Identifier: Apache-2.0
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

// The twelve values of a transform read into locals once, so that a loop writing floats does
// not reload them after every store.
struct AffineValues {
    AffineValues(const float* matrix, const float* translation)
        : m00(matrix[0]), m01(matrix[1]), m02(matrix[2]), m10(matrix[3]), m11(matrix[4]),
          m12(matrix[5]), m20(matrix[6]), m21(matrix[7]), m22(matrix[8]),
          t0(translation ? translation[0] : 0.0f), t1(translation ? translation[1] : 0.0f),
          t2(translation ? translation[2] : 0.0f) {}

    // out = p·M + t, the translation added in float after rounding.
    void MapPoint(float x, float y, float z, float out[3]) const {
        out[0] = TransformComponent(x, y, z, m00, m10, m20) + t0;
        out[1] = TransformComponent(x, y, z, m01, m11, m21) + t1;
        out[2] = TransformComponent(x, y, z, m02, m12, m22) + t2;
    }
    // out = n·M divided by its float length; (0, 0, 0) for an image of length 0.
    void MapNormal(float x, float y, float z, float out[3]) const {
        out[0] = TransformComponent(x, y, z, m00, m10, m20);
        out[1] = TransformComponent(x, y, z, m01, m11, m21);
        out[2] = TransformComponent(x, y, z, m02, m12, m22);
        Normalize(out[0], out[1], out[2]);
    }

    float m00, m01, m02, m10, m11, m12, m20, m21, m22;
    float t0, t1, t2;
};

// The plain loops, one triple at a time: they run on any processor and define the bits that
// every faster loop has to give. source and target are the same array or do not overlap.
inline void TransformPointsPortable(const AffineValues& affine, const float* source, float* target,
                                    int floatCount) {
    for (int i = 0; i + 3 <= floatCount; i += 3) {
        affine.MapPoint(source[i], source[i + 1], source[i + 2], target + i);
    }
}
inline void TransformNormalsPortable(const AffineValues& affine, const float* source, float* target,
                                     int floatCount) {
    for (int i = 0; i + 3 <= floatCount; i += 3) {
        affine.MapNormal(source[i], source[i + 1], source[i + 2], target + i);
    }
}

// Writes floatCount / 3 points of source, mapped by p·M + t, to target. matrix holds nine floats
// row by row, translation three (null: none). source and target are the same array or do not
// overlap; floats after the last whole triple are not written. Runs the AVX2 loop where the
// processor has it, with the same bits as the plain one.
void TransformPoints(const float* matrix, const float* translation, const float* source,
                     float* target, int floatCount);

// The same for normals: the matrix alone, then each divided by its float length; a normal whose
// length is 0 becomes (0, 0, 0).
void TransformNormals(const float* matrix, const float* source, float* target, int floatCount);

} // namespace velm_geometry

#include "VELMTransformKernel.h"

namespace velm_geometry {

void TransformPoints(const float* matrix, const float* translation, float* data, int floatCount) {
    // read the transform once
    const float m00 = matrix[0], m01 = matrix[1], m02 = matrix[2];
    const float m10 = matrix[3], m11 = matrix[4], m12 = matrix[5];
    const float m20 = matrix[6], m21 = matrix[7], m22 = matrix[8];
    const float t0 = translation[0], t1 = translation[1], t2 = translation[2];
    // one pass over the floats
    for (int i = 0; i + 3 <= floatCount; i += 3) {
        const float x = data[i], y = data[i + 1], z = data[i + 2];
        data[i] = TransformComponent(x, y, z, m00, m10, m20) + t0;
        data[i + 1] = TransformComponent(x, y, z, m01, m11, m21) + t1;
        data[i + 2] = TransformComponent(x, y, z, m02, m12, m22) + t2;
    }
}

void TransformNormals(const float* matrix, float* data, int floatCount) {
    const float m00 = matrix[0], m01 = matrix[1], m02 = matrix[2];
    const float m10 = matrix[3], m11 = matrix[4], m12 = matrix[5];
    const float m20 = matrix[6], m21 = matrix[7], m22 = matrix[8];
    for (int i = 0; i + 3 <= floatCount; i += 3) {
        const float x = data[i], y = data[i + 1], z = data[i + 2];
        float nx = TransformComponent(x, y, z, m00, m10, m20);
        float ny = TransformComponent(x, y, z, m01, m11, m21);
        float nz = TransformComponent(x, y, z, m02, m12, m22);
        Normalize(nx, ny, nz);
        data[i] = nx;
        data[i + 1] = ny;
        data[i + 2] = nz;
    }
}

} // namespace velm_geometry

#include "VELMTransformKernel.h"

namespace velm_geometry {

void TransformPoints(const float* matrix, const float* translation, float* data, int floatCount) {
    const AffineValues affine(matrix, translation);
    // one pass over the floats
    for (int i = 0; i + 3 <= floatCount; i += 3) {
        affine.MapPoint(data[i], data[i + 1], data[i + 2], data + i);
    }
}

void TransformNormals(const float* matrix, float* data, int floatCount) {
    const AffineValues affine(matrix, nullptr);
    for (int i = 0; i + 3 <= floatCount; i += 3) {
        affine.MapNormal(data[i], data[i + 1], data[i + 2], data + i);
    }
}

} // namespace velm_geometry

// SPDX-License-Identifier: Apache-2.0
#include "VELMTransformKernel.h"

#include "VELMTransformKernelAvx2.h"

namespace velm_geometry {

namespace {
#if defined(VELM_TRANSFORM_AVX2)
// Asked once: the answer cannot change while the process runs.
bool HasAvx2AndFma() {
    // The lambda runs on the first call only; C++ makes threads that arrive meanwhile wait for its
    // answer.
    static const bool supported = [] {
        __builtin_cpu_init();
        // Both are needed: the vector loops are compiled for the two together, and a processor
        // lacking either would fault on them.
        return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
    }();
    return supported;
}
#endif
} // namespace

void TransformPoints(const float* matrix, const float* translation, const float* source,
                     float* target, int floatCount) {
    const AffineValues affine(matrix, translation);
#if defined(VELM_TRANSFORM_AVX2)
    if (HasAvx2AndFma()) {
        avx2::TransformPoints(affine, source, target, floatCount);
        // Falling through would run the portable loop as well and, with source and target the same
        // array, map each point twice.
        return;
    }
#endif
    TransformPointsPortable(affine, source, target, floatCount);
}

void TransformNormals(const float* matrix, const float* source, float* target, int floatCount) {
    // Without a translation the three offsets become 0; MapNormal does not read them.
    const AffineValues affine(matrix, nullptr);
#if defined(VELM_TRANSFORM_AVX2)
    if (HasAvx2AndFma()) {
        avx2::TransformNormals(affine, source, target, floatCount);
        return;
    }
#endif
    TransformNormalsPortable(affine, source, target, floatCount);
}

} // namespace velm_geometry

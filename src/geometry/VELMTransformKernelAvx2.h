// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMTransformKernel.h"

// The transform loops for processors with AVX2 and FMA: eight triples at a time, split into x,
// y and z lanes, each image component summed in four double lanes in the order of
// TransformComponent and rounded to float once, so that every triple gets the bits of the plain
// loop. The products are fused into the sums: a product of two floats is exact in double, so a
// fused multiply-add rounds exactly as the plain multiply and add do (only which NaN payload
// survives two NaNs meeting may differ). Compiled for AVX2 and FMA function by function and
// called only after the processor was asked.
//
// Left out on Windows: GCC there cannot align the stack to 32 bytes, and a spilled 256-bit
// register would be stored to a misaligned slot.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#define VELM_TRANSFORM_AVX2 1
#include <immintrin.h>

#define VELM_TARGET_AVX2 __attribute__((target("avx2,fma")))

namespace velm_geometry {
namespace avx2 {

// The matrix as double lanes and the translation as float lanes, read once per loop.
struct Lanes {
    VELM_TARGET_AVX2 explicit Lanes(const AffineValues& a)
        : m00(_mm256_set1_pd(a.m00)), m01(_mm256_set1_pd(a.m01)), m02(_mm256_set1_pd(a.m02)),
          m10(_mm256_set1_pd(a.m10)), m11(_mm256_set1_pd(a.m11)), m12(_mm256_set1_pd(a.m12)),
          m20(_mm256_set1_pd(a.m20)), m21(_mm256_set1_pd(a.m21)), m22(_mm256_set1_pd(a.m22)),
          t0(_mm256_set1_ps(a.t0)), t1(_mm256_set1_ps(a.t1)), t2(_mm256_set1_ps(a.t2)) {}
    __m256d m00, m01, m02, m10, m11, m12, m20, m21, m22;
    __m256 t0, t1, t2;
};

// Eight triples (24 floats) into their x, y and z lanes. Blending the three loads gathers each
// coordinate in a fixed scrambled order, one permute per lane puts it right.
VELM_TARGET_AVX2 inline void Split(const float* in, __m256& x, __m256& y, __m256& z) {
    const __m256 a0 = _mm256_loadu_ps(in);      // x0 y0 z0 x1 y1 z1 x2 y2
    const __m256 a1 = _mm256_loadu_ps(in + 8);  // z2 x3 y3 z3 x4 y4 z4 x5
    const __m256 a2 = _mm256_loadu_ps(in + 16); // y5 z5 x6 y6 z6 x7 y7 z7
    const __m256 bx = _mm256_blend_ps(_mm256_blend_ps(a0, a1, 0x92), a2, 0x24);
    const __m256 by = _mm256_blend_ps(_mm256_blend_ps(a0, a1, 0x24), a2, 0x49);
    const __m256 bz = _mm256_blend_ps(_mm256_blend_ps(a0, a1, 0x49), a2, 0x92);
    x = _mm256_permutevar8x32_ps(bx, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
    y = _mm256_permutevar8x32_ps(by, _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6));
    z = _mm256_permutevar8x32_ps(bz, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
}

// The inverse of Split: the lanes scrambled back, then blended into 24 interleaved floats.
VELM_TARGET_AVX2 inline void Join(__m256 x, __m256 y, __m256 z, float* out) {
    const __m256 px = _mm256_permutevar8x32_ps(x, _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5));
    const __m256 py = _mm256_permutevar8x32_ps(y, _mm256_setr_epi32(5, 0, 3, 6, 1, 4, 7, 2));
    const __m256 pz = _mm256_permutevar8x32_ps(z, _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7));
    _mm256_storeu_ps(out, _mm256_blend_ps(_mm256_blend_ps(px, py, 0x92), pz, 0x24));
    _mm256_storeu_ps(out + 8, _mm256_blend_ps(_mm256_blend_ps(px, py, 0x24), pz, 0x49));
    _mm256_storeu_ps(out + 16, _mm256_blend_ps(_mm256_blend_ps(px, py, 0x49), pz, 0x92));
}

// Four image components: (y·m1 + x·m0) + z·m2 in double, rounded to float once.
VELM_TARGET_AVX2 inline __m128 Component(__m256d x, __m256d y, __m256d z, __m256d m0, __m256d m1,
                                         __m256d m2) {
    const __m256d sum = _mm256_fmadd_pd(x, m0, _mm256_mul_pd(y, m1));
    return _mm256_cvtpd_ps(_mm256_fmadd_pd(z, m2, sum));
}

// The images of eight triples by the matrix alone.
VELM_TARGET_AVX2 inline void Map(const Lanes& l, __m256 x, __m256 y, __m256 z, __m256& ox,
                                 __m256& oy, __m256& oz) {
    const __m256d xl = _mm256_cvtps_pd(_mm256_castps256_ps128(x));
    const __m256d yl = _mm256_cvtps_pd(_mm256_castps256_ps128(y));
    const __m256d zl = _mm256_cvtps_pd(_mm256_castps256_ps128(z));
    const __m256d xh = _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1));
    const __m256d yh = _mm256_cvtps_pd(_mm256_extractf128_ps(y, 1));
    const __m256d zh = _mm256_cvtps_pd(_mm256_extractf128_ps(z, 1));
    ox = _mm256_set_m128(Component(xh, yh, zh, l.m00, l.m10, l.m20),
                         Component(xl, yl, zl, l.m00, l.m10, l.m20));
    oy = _mm256_set_m128(Component(xh, yh, zh, l.m01, l.m11, l.m21),
                         Component(xl, yl, zl, l.m01, l.m11, l.m21));
    oz = _mm256_set_m128(Component(xh, yh, zh, l.m02, l.m12, l.m22),
                         Component(xl, yl, zl, l.m02, l.m12, l.m22));
}

// The last step of each loop: eight images of points translated, of normals divided by their
// float lengths (lane by lane as Normalize does), written to out.
struct TranslateInto {
    const Lanes& l;
    VELM_TARGET_AVX2 void operator()(__m256 x, __m256 y, __m256 z, float* out) const {
        Join(_mm256_add_ps(x, l.t0), _mm256_add_ps(y, l.t1), _mm256_add_ps(z, l.t2), out);
    }
};
struct NormalizeInto {
    VELM_TARGET_AVX2 void operator()(__m256 x, __m256 y, __m256 z, float* out) const {
        const __m256 squares = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y)), _mm256_mul_ps(z, z));
        const __m256 length = _mm256_sqrt_ps(squares);
        const __m256 null = _mm256_cmp_ps(length, _mm256_setzero_ps(), _CMP_EQ_OQ);
        Join(_mm256_andnot_ps(null, _mm256_div_ps(x, length)),
             _mm256_andnot_ps(null, _mm256_div_ps(y, length)),
             _mm256_andnot_ps(null, _mm256_div_ps(z, length)), out);
    }
};

// Maps the whole blocks of eight triples and finishes each; returns the floats done. Two blocks
// go per step, each stage of the two side by side: the processor then finds the work of one
// to do while the other waits on a result (a square root, a division).
template <class Finish>
VELM_TARGET_AVX2 inline int MapBlocks(const Lanes& lanes, const Finish& finish, const float* source,
                                      float* target, int floatCount) {
    int i = 0;
    for (; i + 48 <= floatCount; i += 48) {
        __m256 x, y, z, ox, oy, oz, x2, y2, z2, ox2, oy2, oz2;
        Split(source + i, x, y, z);
        Split(source + i + 24, x2, y2, z2);
        Map(lanes, x, y, z, ox, oy, oz);
        Map(lanes, x2, y2, z2, ox2, oy2, oz2);
        finish(ox, oy, oz, target + i);
        finish(ox2, oy2, oz2, target + i + 24);
    }
    for (; i + 24 <= floatCount; i += 24) {
        __m256 x, y, z, ox, oy, oz;
        Split(source + i, x, y, z);
        Map(lanes, x, y, z, ox, oy, oz);
        finish(ox, oy, oz, target + i);
    }
    return i;
}

VELM_TARGET_AVX2 inline void TransformPoints(const AffineValues& affine, const float* source,
                                             float* target, int floatCount) {
    const Lanes lanes(affine);
    const int done = MapBlocks(lanes, TranslateInto{lanes}, source, target, floatCount);
    TransformPointsPortable(affine, source + done, target + done, floatCount - done);
}

VELM_TARGET_AVX2 inline void TransformNormals(const AffineValues& affine, const float* source,
                                              float* target, int floatCount) {
    const Lanes lanes(affine);
    const int done = MapBlocks(lanes, NormalizeInto{}, source, target, floatCount);
    TransformNormalsPortable(affine, source + done, target + done, floatCount - done);
}

} // namespace avx2
} // namespace velm_geometry

#undef VELM_TARGET_AVX2
#endif

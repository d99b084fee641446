// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "FloatBits.h"
#include "VELMVisualizationRep.h"
#include "geometry/VELMTransformKernelAvx2.h"

// The vector loops must give the plain loop's bits for every input, whatever the values: the
// data mixes random bit patterns (NaN with payloads, infinities, denormals, huge values) with
// ordinary coordinates, the matrices zeros, signed zeros, denormal and huge entries.

namespace {
using velm_geometry::AffineValues;

// Index of the first float whose bits differ, -1 when none does. A NaN matches any NaN: which
// payload survives when two NaNs meet in a sum is up to the operand order the compiler picks,
// which differs even between two compilations of the plain loop.
int FirstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Bits(a[i]) != Bits(b[i]) && !(std::isnan(a[i]) && std::isnan(b[i]))) {
            return static_cast<int>(i);
        }
    }
    return a.size() == b.size() ? -1 : static_cast<int>(a.size());
}

const float kSpecials[] = {
    0.0f,
    -0.0f,
    1.0f,
    -1.0f,
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    std::numeric_limits<float>::quiet_NaN(),
    FromBits(0x7fa00001u), // signalling NaN with a payload
    FromBits(0xffc12345u), // negative quiet NaN with a payload
    std::numeric_limits<float>::denorm_min(),
    -std::numeric_limits<float>::denorm_min() * 77.0f,
    std::numeric_limits<float>::min(),
    std::numeric_limits<float>::max(),
    -std::numeric_limits<float>::max(),
    3.0e38f,
    1.0e-30f,
};

class Values {
public:
    explicit Values(std::uint32_t seed) : m_random(seed) {}

    // Random bits, special values, values whose products cancel (there the order of the sum
    // shows) and ordinary coordinates.
    float Next() {
        switch (m_random() % 5) {
        case 0:
            return FromBits(static_cast<std::uint32_t>(m_random()));
        case 1:
            return kSpecials[m_random() % (sizeof kSpecials / sizeof kSpecials[0])];
        case 2:
            return m_random() % 2 ? 1.0e20f : -1.0e20f;
        default:
            return std::uniform_real_distribution<float>(-1000.0f, 1000.0f)(m_random);
        }
    }
    std::vector<float> Floats(int count) {
        std::vector<float> floats(static_cast<std::size_t>(count));
        for (float& value : floats) {
            value = Next();
        }
        return floats;
    }
    // Mostly finite entries, as a placement would have, with the odd special one.
    float Entry() {
        return m_random() % 5 == 0
                   ? kSpecials[m_random() % (sizeof kSpecials / sizeof kSpecials[0])]
                   : std::uniform_real_distribution<float>(-2.0f, 2.0f)(m_random);
    }

private:
    std::mt19937 m_random;
};

struct Affine {
    float matrix[9];
    float translation[3];
};

Affine RandomAffine(Values& values) {
    Affine affine{};
    for (float& entry : affine.matrix) {
        entry = values.Entry();
    }
    for (float& entry : affine.translation) {
        entry = values.Entry();
    }
    return affine;
}

using Loop = void (*)(const AffineValues&, const float*, float*, int);

struct Kernel {
    const char* name;
    bool translated;
    Loop portable;
    Loop vector;
};

#if defined(VELM_TRANSFORM_AVX2)
bool HasAvx2AndFma() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
}

const Kernel kKernels[] = {
    {"points", true, velm_geometry::TransformPointsPortable, velm_geometry::avx2::TransformPoints},
    {"normals", false, velm_geometry::TransformNormalsPortable,
     velm_geometry::avx2::TransformNormals},
};

TEST(TransformKernelTest, Avx2LoopsGiveThePlainBitsInPlaceAndIntoAnotherArray) {
    if (!HasAvx2AndFma()) {
        GTEST_SKIP() << "no AVX2 and FMA on this processor";
    }
    Values values(20240611u);
    for (const Kernel& kernel : kKernels) {
        // every length up to a few blocks, so that each tail and each rest of one or two floats
        // past the last triple comes up
        for (int floats = 0; floats <= 80; ++floats) {
            const Affine affine = RandomAffine(values);
            const AffineValues lanes(affine.matrix,
                                     kernel.translated ? affine.translation : nullptr);
            const std::vector<float> source = values.Floats(floats);
            std::vector<float> plain = source;
            kernel.portable(lanes, plain.data(), plain.data(), floats);

            std::vector<float> inPlace = source;
            kernel.vector(lanes, inPlace.data(), inPlace.data(), floats);
            EXPECT_EQ(FirstDifference(plain, inPlace), -1) << kernel.name << ", " << floats;

            // into another array: the rest past the last triple is not written
            std::vector<float> into(source.size(), FromBits(0x7fbadbadu));
            kernel.vector(lanes, source.data(), into.data(), floats);
            for (int i = floats - floats % 3; i < floats; ++i) {
                into[i] = source[i];
            }
            EXPECT_EQ(FirstDifference(plain, into), -1) << kernel.name << ", into, " << floats;
        }
    }
}

TEST(TransformKernelTest, Avx2LoopsGiveThePlainBitsOnLongRandomRuns) {
    if (!HasAvx2AndFma()) {
        GTEST_SKIP() << "no AVX2 and FMA on this processor";
    }
    Values values(7u);
    for (const Kernel& kernel : kKernels) {
        for (int run = 0; run < 20; ++run) {
            const Affine affine = RandomAffine(values);
            const AffineValues lanes(affine.matrix,
                                     kernel.translated ? affine.translation : nullptr);
            const std::vector<float> source = values.Floats(3 * 4099);
            std::vector<float> plain = source;
            std::vector<float> vector = source;
            kernel.portable(lanes, plain.data(), plain.data(), 3 * 4099);
            kernel.vector(lanes, vector.data(), vector.data(), 3 * 4099);
            const int at = FirstDifference(plain, vector);
            ASSERT_EQ(at, -1) << kernel.name << ", run " << run << ": input " << source[at - at % 3]
                              << " " << source[at - at % 3 + 1] << " " << source[at - at % 3 + 2];
        }
    }
}
#endif

// Whatever loop this processor gets, the arrays give the plain loop's bits.
TEST(TransformKernelTest, ArraysGiveThePlainBitsOnThisProcessor) {
    Values values(99u);
    const Affine affine = RandomAffine(values);
    float matrix[3][3];
    std::memcpy(matrix, affine.matrix, sizeof matrix);
    VELMDefaultVisualizationTransform transform;
    ASSERT_EQ(transform.SetTransform(matrix, affine.translation), VELM_RESULT_SUCCESS);
    const float* m = nullptr;
    const float* t = nullptr;
    transform.GetTransform(m, t);

    const int count = 1001;
    const std::vector<float> source = values.Floats(3 * count);
    std::vector<float> points = source;
    std::vector<float> normals = source;
    velm_geometry::TransformPointsPortable(AffineValues(m, t), points.data(), points.data(),
                                           3 * count);
    velm_geometry::TransformNormalsPortable(AffineValues(m, nullptr), normals.data(),
                                            normals.data(), 3 * count);

    VELMDefaultVisualizationPointsArray pointsArray;
    VELMDefaultVisualizationNormalsArray normalsArray;
    ASSERT_EQ(pointsArray.SetPoints(source.data(), count), VELM_RESULT_SUCCESS);
    ASSERT_EQ(normalsArray.SetNormals(source.data(), count), VELM_RESULT_SUCCESS);
    // one in place, one copied while transformed
    ASSERT_EQ(pointsArray.ApplyTransformation(transform), VELM_RESULT_SUCCESS);
    VELMDefaultVisualizationNormalsArray normalsCopy(normalsArray, transform);

    const float* data = nullptr;
    int got = 0;
    pointsArray.GetPoints(data, got);
    ASSERT_EQ(got, count);
    EXPECT_EQ(FirstDifference(points, std::vector<float>(data, data + 3 * count)), -1);
    normalsCopy.GetNormals(data, got);
    ASSERT_EQ(got, count);
    EXPECT_EQ(FirstDifference(normals, std::vector<float>(data, data + 3 * count)), -1);
}
} // namespace

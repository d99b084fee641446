// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "Gk_Func.h"
#include "TestSupport.h"
#include "VELMEnvironment.h"
#include "VELMPoint3D.h"
#include "VELMPointf.h"

namespace {
// Pins down the value types that other code computes with: result codes, integers read from the
// environment, tolerant comparisons, and points and vectors in double and single precision. The
// tests are independent of one another and concentrate on boundaries: overflow, NaN, signed zero,
// zero-length vectors and exact tolerance limits. Exact equality is used where rounding must not
// show, and a near comparison where the last bits may differ.
TEST(VELMResult, CodesAndCombination) {
    EXPECT_TRUE(VELMResult().IsSuccess());
    EXPECT_TRUE(VELMResult(VELM_RESULT_ALREADY_TRANSFORMED).IsFailure());
    VELMResult combined = VELM_RESULT_SUCCESS;
    combined &= VELM_RESULT_SUCCESS;
    EXPECT_TRUE(combined.IsSuccess());
    combined &= VELM_RESULT_NOT_AVAILABLE;
    combined &= VELM_RESULT_SUCCESS;
    combined &= VELM_RESULT_FAILURE;
    EXPECT_EQ(static_cast<std::int32_t>(combined), VELM_RESULT_NOT_AVAILABLE)
        << "first failure kept";
    // Assignment replaces the failure that `&=` had kept; the literal below fixes the numeric
    // value of the code.
    combined = VELM_RESULT_INVALID_ARGUMENT;
    EXPECT_EQ(static_cast<std::int32_t>(combined), 0x100000b);
}

TEST(VELMEnvironment, WholeValueMustReadAsAnInteger) {
    const char* name = "VELM_BASE_TEST_VARIABLE";
    struct Case {
        const char* value; // null: unset
        bool read;
        int expected;
    } cases[] = {
        {"1", true, 1},           {"-42", true, -42},
        {"+7", true, 7},          {"2147483647", true, 2147483647},
        {"2147483648", false, 0}, {"1x", false, 0},
        {"", false, 0},           {" 1", false, 0},
        {"1 ", false, 0},         {"-", false, 0},
        {nullptr, false, 0},
    };
    for (const Case& c : cases) {
        SetTestEnvironment(name, c.value);
        // 99 is not an expected value in the table, so finding it afterwards proves that a failed
        // read left the output alone. 2147483648 is one above the largest 32-bit int and must fail
        // rather than wrap.
        int value = 99;
        VELMResult result = VELMEnvironment::GetVariable(name, value);
        EXPECT_EQ(result.IsSuccess(), c.read) << (c.value ? c.value : "unset");
        EXPECT_EQ(value, c.read ? c.expected : 99) << (c.value ? c.value : "unset");
    }
    // Unset again so that the variable does not stay behind for later tests in the process.
    SetTestEnvironment(name, nullptr);
    int value = 0;
    EXPECT_EQ(VELMEnvironment::GetVariable(nullptr, value), VELM_RESULT_INVALID_ARGUMENT);
}

TEST(TolerantComparisons, BoundsAreInclusive) {
    // 1.0, 1.5 and 0.5 are exact in binary, so the difference equals the tolerance without
    // rounding and really tests the bound.
    EXPECT_TRUE(Gk_Func::equal(1.0, 1.5, 0.5));
    EXPECT_FALSE(Gk_Func::equal(1.0, 1.5000001, 0.5));
    EXPECT_TRUE(Gk_Func::lesseq(1.5, 1.0, 0.5));
    EXPECT_FALSE(Gk_Func::lesseq(1.5000001, 1.0, 0.5));
    EXPECT_TRUE(Gk_Func::equal(0.0f, 1e-11f, static_cast<float>(Gk_Def::FuzzReal)));
    // NaN compares false with everything, so no tolerance can make it equal or ordered.
    EXPECT_FALSE(Gk_Func::equal(std::nan(""), std::nan(""), 1.0));
    EXPECT_FALSE(Gk_Func::lesseq(std::nan(""), 0.0, 1.0));
}

TEST(Vectors, DoublePrecisionOperations) {
    VELMPoint3D a(1, 2, 3), b(4, 6, 3);
    EXPECT_DOUBLE_EQ(a.DistanceTo(b), 5.0);
    VELMVector d = b - a;
    EXPECT_EQ(d[0], 3.0);
    // `*` is the dot product: 3 + 4 + 0 = 7.
    EXPECT_EQ(d * VELMVector(1, 1, 1), 7.0);
    VELMVector x(1, 0, 0), y(0, 2, 0);
    EXPECT_EQ((x ^ y)[2], 2.0);
    EXPECT_DOUBLE_EQ(x.AngleTo(y), M_PI / 2);
    EXPECT_EQ(x.AngleTo(VELMVector(5, 0, 0)), 0.0) << "parallel vectors: exactly 0";
    EXPECT_DOUBLE_EQ(x.AngleTo(VELMVector(-1, 0, 0)), M_PI);
    EXPECT_EQ(x.AngleTo(VELMVector(0, 0, 0)), 0.0);

    // Squaring DBL_MAX overflows to infinity, so a plain root of the sum of squares could not give
    // 1/sqrt(3) here.
    VELMVector huge(DBL_MAX, DBL_MAX, DBL_MAX);
    EXPECT_EQ(huge.Normalize(), VELM_RESULT_SUCCESS);
    EXPECT_NEAR(huge[0], 1 / std::sqrt(3.0), 1e-15);
    VELMVector zero(0, 0, 0);
    EXPECT_EQ(zero.Normalize(), VELM_RESULT_FAILURE);
    EXPECT_EQ(zero[0], 0.0);
    VELMVector v(0, 3, 4);
    v.Normalize();
    EXPECT_DOUBLE_EQ(v[1], 0.6);
}

TEST(Vectors, SinglePrecisionOperations) {
    // 1e-30 squared is 1e-60, which is zero in float; the distance has to be worked out in a wider
    // type or without squaring.
    VELMPointf p(0, 0, 0), q(1e-30f, 0, 0);
    EXPECT_GT(p.DistanceTo(q), 0.0) << "distinct points are never at distance 0";
    EXPECT_EQ(p.DistanceTo(p), 0.0);
    // Equality goes by value, not by bytes: the two zeros differ in their sign bit yet are equal,
    // and a NaN is unequal even to the same NaN.
    EXPECT_TRUE(VELMVectorf(-0.0f, 0, 0) == VELMVectorf(0, 0, 0));
    EXPECT_FALSE(VELMVectorf(std::nanf(""), 0, 0) == VELMVectorf(std::nanf(""), 0, 0));
    VELMVectorf c = VELMVectorf(1, 0, 0) ^ VELMVectorf(0, 1, 0);
    EXPECT_TRUE(c == VELMVectorf(0, 0, 1));
    EXPECT_EQ(VELMVectorf(1, 0, 0).AngleTo(VELMVectorf(3, 0, 0)), 0.0);
    EXPECT_DOUBLE_EQ(VELMVectorf(1, 0, 0).AngleTo(VELMVectorf(-1, 0, 0)), M_PI);
    VELMVectorf d = q - p;
    EXPECT_EQ(d[0], 1e-30f);
}
} // namespace

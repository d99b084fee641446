// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestSupport.h"
#include "TransformBuilders.h"
#include "VELMVisualizationRep.h"

namespace {
using Matrix = float[3][3];

// The bound is inclusive in the edge test below: an entry of exactly this float still counts as
// zero, the next float up does not.
const float kTolerance = 1e-8f;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// Powers of two are exact in float, so the cases below can sit precisely on a rounding boundary:
// Pow2(-24) is half the step between 1 and the next float, 1 + 2^-23.
float Pow2(int exponent) {
    return std::ldexp(1.0f, exponent);
}

struct Values {
    float m[3][3];
    float t[3];
};

// Copies through the array getter and drops its result. The values start at zero, so a getter that
// fails without writing reads as all zeros, which differs from the identity.
Values Read(const VELMVisualizationTransform& transform) {
    Values v{};
    transform.GetTransform(v.m, v.t);
    return v;
}

// Compares exactly, with no tolerance: one wrongly rounded bit in a nonzero value makes the two
// differ. 0 and -0 count as the same, and a NaN makes the result false even against itself.
bool Same(const Values& a, const Values& b) {
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            if (a.m[r][c] != b.m[r][c]) {
                return false;
            }
        }
        if (a.t[r] != b.t[r]) {
            return false;
        }
    }
    return true;
}

// A transform implemented elsewhere: fixed values, or none at all.
class HostTransform : public VELMVisualizationTransform {
public:
    explicit HostTransform(Values values, bool delivers = true)
        : m_values(values), m_delivers(delivers) {}
    VELMResult GetType(VELMString& type) override {
        type = VELMString("HostTransform");
        return VELM_RESULT_SUCCESS;
    }
    // Lends pointers into this object, good only while it lives. They are set even when the result
    // is a failure, so a caller that ignores the result would pick up the values, and the
    // comparison would show it.
    VELMResult GetTransform(const float*& matrix, const float*& translation) const override {
        matrix = &m_values.m[0][0];
        translation = m_values.t;
        return m_delivers ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
    }
    VELMResult GetTransform(float matrix[][3], float translation[3]) const override {
        if (!m_delivers) {
            matrix[0][0] = translation[0] = 12345.0f; // scribbles, then fails
            return VELM_RESULT_FAILURE;
        }
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) {
                matrix[r][c] = m_values.m[r][c];
            }
            translation[r] = m_values.t[r];
        }
        return VELM_RESULT_SUCCESS;
    }

private:
    Values m_values;
    bool m_delivers;
};

// All twelve values differ and the matrix is not symmetric, so a swapped index or a transposed
// matrix changes the outcome.
const Values kSample = {{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}}, {100, 200, 300}};
const Values kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};

TEST(Transform, NewTransformIsTheIdentity) {
    VELMDefaultVisualizationTransform transform;
    EXPECT_TRUE(transform.IsIdentity());
    EXPECT_TRUE(Same(Read(transform), kIdentity));
    for (bool translate : {false, true}) {
        float in[3] = {1, 2, 3};
        float out[3] = {0, 0, 0};
        EXPECT_EQ(transform.Transform(in, out, translate), VELM_RESULT_SUCCESS);
        EXPECT_EQ(out[0], 1.0f);
        EXPECT_EQ(out[1], 2.0f);
        EXPECT_EQ(out[2], 3.0f);
    }
    VELMString type;
    EXPECT_EQ(transform.GetType(type), VELM_RESULT_SUCCESS);
    // The type name is the interface's, not that of the default class.
    EXPECT_TRUE(type.equals(VELMString("VELMVisualizationTransform")));
}

// The point is a row vector times the matrix, so component c uses column c. For (1, -2, 3) column
// 0 gives 1 - 8 + 21 = 14, and 114 with the translation; reading row 0 instead would give 1 - 4 +
// 9 = 6.
TEST(Transform, MapsRowVectorsAndAddsTheTranslationOnlyWhenAsked) {
    VELMDefaultVisualizationTransform transform = MakeTransform(kSample.m, kSample.t);
    const float p[3] = {1, -2, 3};
    for (bool translate : {false, true}) {
        float in[3] = {p[0], p[1], p[2]};
        float out[3];
        ASSERT_EQ(transform.Transform(in, out, translate), VELM_RESULT_SUCCESS);
        for (int c = 0; c < 3; ++c) {
            // small integers: every step is exact
            float expected = p[0] * kSample.m[0][c] + p[1] * kSample.m[1][c] +
                             p[2] * kSample.m[2][c] + (translate ? kSample.t[c] : 0.0f);
            EXPECT_EQ(out[c], expected) << "component " << c << " translate " << translate;
        }
    }
}

// Each case puts three products into one column; their float sum rounds differently from the
// double sum rounded once.
TEST(Transform, SumsTheProductsInDoubleAndRoundsOnce) {
    struct Case {
        float x, y, z;    // the point
        float m0, m1, m2; // the column M[0][c], M[1][c], M[2][c]
    } cases[] = {
        // a half-ulp and a bit more: float sums drop both, the double sum rounds up
        {1.0f, Pow2(-24), Pow2(-30), 1.0f, 1.0f, 1.0f},
        // products that float cannot hold cancel to 2^-24 in double, to 0 in float
        {1.0f + Pow2(-12), -(1.0f + Pow2(-11)), 0.0f, 1.0f + Pow2(-12), 1.0f, 1.0f},
        // the rounding of the large product decides the sign of the result in float
        {3.0f, 1.0f + Pow2(-23), -1.0f, 1.0f + Pow2(-22), -3.0f, 3.0f - Pow2(-21)},
    };
    for (const Case& k : cases) {
        // The product of two floats needs at most 48 bits and is exact in double, so only the
        // additions and the final cast can round. In the first case the sum 1 + 2^-24 + 2^-30 lies
        // just past the midpoint and becomes 1 + 2^-23, while the float sum ties back to 1 and
        // stays there.
        double exact = static_cast<double>(k.y) * k.m1 + static_cast<double>(k.x) * k.m0;
        exact += static_cast<double>(k.z) * k.m2;
        const float expected = static_cast<float>(exact);
        const float inFloat = k.y * k.m1 + k.x * k.m0 + k.z * k.m2;
        ASSERT_NE(expected, inFloat) << "the case must tell the two sums apart";
        for (int c = 0; c < 3; ++c) {
            // Only column c is filled, so each output component in turn has to show the double sum
            // by itself.
            Matrix m = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
            m[0][c] = k.m0;
            m[1][c] = k.m1;
            m[2][c] = k.m2;
            const float t[3] = {0, 0, 0};
            VELMDefaultVisualizationTransform transform = MakeTransform(m, t);
            float in[3] = {k.x, k.y, k.z};
            float out[3];
            transform.Transform(in, out, false);
            EXPECT_EQ(out[c], expected) << "component " << c;
        }
    }
}

TEST(Transform, AddsTheTranslationInFloatAfterRounding) {
    // products sum to 1 + 2^-25, which rounds to 1; adding 2^-24 in float then ties to 1,
    // while one double sum of all four would round to 1 + 2^-23
    const Matrix m = {{1, 0, 0}, {1, 1, 0}, {0, 0, 1}};
    const float t[3] = {Pow2(-24), 0, 0};
    VELMDefaultVisualizationTransform transform = MakeTransform(m, t);
    float in[3] = {1.0f, Pow2(-25), 0.0f};
    float out[3];
    transform.Transform(in, out, true);
    const float rounded = static_cast<float>(1.0 + std::ldexp(1.0, -25));
    EXPECT_EQ(out[0], rounded + t[0]);
    // 1 + 2^-25 + 2^-24 lies past the midpoint 1 + 2^-24 and so rounds up. This line fails if the
    // translation joins the double sum.
    EXPECT_NE(out[0], static_cast<float>(1.0 + std::ldexp(1.0, -25) + std::ldexp(1.0, -24)));
}

// Each output component needs all three inputs, so they must be read before the first result is
// stored. Without translation (0.5, -1.25, 3) gives 16.5 and then 18.75; had 16.5 already replaced
// the 0.5, the second component would come out as 33 - 6.25 + 24 = 50.75.
TEST(Transform, InPlaceGivesWhatSeparateBuffersGive) {
    VELMDefaultVisualizationTransform transform = MakeTransform(kSample.m, kSample.t);
    for (bool translate : {false, true}) {
        float in[3] = {0.5f, -1.25f, 3.0f};
        float separate[3];
        transform.Transform(in, separate, translate);
        float buffer[3] = {0.5f, -1.25f, 3.0f};
        EXPECT_EQ(transform.Transform(buffer, buffer, translate), VELM_RESULT_SUCCESS);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(buffer[c], separate[c]) << "component " << c << " translate " << translate;
        }
    }
}

TEST(Transform, NullBuffersFailAndWriteNothing) {
    VELMDefaultVisualizationTransform transform;
    float in[3] = {1, 2, 3};
    // Marker values: the first call below receives this array along with a null input and must
    // leave it as it is.
    float out[3] = {7, 8, 9};
    EXPECT_EQ(transform.Transform(nullptr, out, true), VELM_RESULT_FAILURE);
    EXPECT_EQ(transform.Transform(in, nullptr, true), VELM_RESULT_FAILURE);
    EXPECT_EQ(out[0], 7.0f);
    EXPECT_EQ(out[1], 8.0f);
    EXPECT_EQ(out[2], 9.0f);
}

// Every one of the twelve values is tested on its own, while the other off-diagonal entries and
// translation components sit at the tolerance itself, so a check that is skipped, or one that
// lets the rest pass early, shows.
TEST(Transform, IsIdentityAtTheToleranceEdges) {
    // The smallest float greater than the tolerance, so the edge is tested one step to either
    // side.
    const float above = std::nextafter(kTolerance, 1.0f);
    struct Edge {
        float value;
        bool identity;
    };
    // The diagonal gets no tolerance: even the floats next to 1 are expected to fail.
    const Edge diagonal[] = {
        {1.0f, true},
        {std::nextafter(1.0f, 2.0f), false}, // 1.0000001
        {std::nextafter(1.0f, 0.0f), false}, // 0.99999994
        {kNaN, false},
        {kInf, false},
    };
    // NaN needs its own row because every ordered comparison with it is false: a check that only
    // rejects values greater than the tolerance would let it through. The negative rows catch a
    // check that forgets the absolute value.
    const Edge other[] = {
        {kTolerance, true}, {-kTolerance, true}, {1e-9f, true}, {0.0f, true},   {above, false},
        {-above, false},    {2e-8f, false},      {kNaN, false}, {-kInf, false},
    };
    // Positions 0 to 8 are the matrix row by row and 9 to 11 the translation: 5 is m[1][2], 10 is
    // t[1].
    for (int position = 0; position < 12; ++position) {
        const bool onDiagonal = position < 9 && position / 3 == position % 3;
        const Edge* edges = onDiagonal ? diagonal : other;
        // These counts must follow the lengths of the two tables above; a row added without
        // raising them is not tested.
        const int edgeCount = onDiagonal ? 5 : 9;
        for (int e = 0; e < edgeCount; ++e) {
            Matrix m;
            float t[3] = {kTolerance, -kTolerance, kTolerance};
            for (int i = 0; i < 9; ++i) {
                // Off the diagonal, odd indices get the positive tolerance and even ones the
                // negative, so both signs sit at the limit. The value under test then replaces one
                // entry.
                m[i / 3][i % 3] = i / 3 == i % 3 ? 1.0f : (i % 2 ? kTolerance : -kTolerance);
            }
            if (position < 9) {
                m[position / 3][position % 3] = edges[e].value;
            } else {
                t[position - 9] = edges[e].value;
            }
            VELMDefaultVisualizationTransform transform = MakeTransform(m, t);
            EXPECT_EQ(transform.IsIdentity(), edges[e].identity)
                << "position " << position << " value " << edges[e].value;
        }
    }
}

// HostTransform does not override IsIdentity, so the interface's own answer is seen. It is true
// although kSample is no identity: the values play no part in it.
TEST(Transform, InterfaceIsIdentityAnswersTrue) {
    HostTransform host(kSample);
    EXPECT_TRUE(host.IsIdentity());
}

// The pointers are fetched once, before any change, so both SetTransform and assignment must write
// into the same storage. Moving the values elsewhere would leave a holder of these pointers with
// stale data.
TEST(Transform, LentPointersShowLaterChanges) {
    VELMDefaultVisualizationTransform transform;
    const float* matrix = nullptr;
    const float* translation = nullptr;
    EXPECT_EQ(transform.GetTransform(matrix, translation), VELM_RESULT_SUCCESS);
    transform.SetTransform(kSample.m, kSample.t);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(matrix[i], kSample.m[i / 3][i % 3]) << i;
    }
    EXPECT_EQ(translation[2], 300.0f);
    transform = VELMDefaultVisualizationTransform();
    EXPECT_EQ(matrix[1], 0.0f);
    EXPECT_EQ(translation[2], 0.0f);
}

TEST(Transform, CopiesReadTheSourceThroughItsGetter) {
    HostTransform host(kSample);
    // Seen as the interface, the host offers its values only through the virtual getters.
    VELMDefaultVisualizationTransform fromHost(
        static_cast<const VELMVisualizationTransform&>(host));
    EXPECT_TRUE(Same(Read(fromHost), kSample));
    EXPECT_EQ(fromHost.GetReferenceCount(), 0u);

    // The target is held by one handle here, so its count is 1 and must stay so. A count taken
    // over from the source with the values would no longer match the handles that hold the object.
    VELMDefaultVisualizationTransformHandle held(new VELMDefaultVisualizationTransform);
    *held = static_cast<const VELMVisualizationTransform&>(host);
    EXPECT_TRUE(Same(Read(*held), kSample));
    EXPECT_EQ(held->GetReferenceCount(), 1u) << "assignment leaves the count";

    // The source has a count of 1, yet the copy starts at 0, as no handle holds it.
    VELMDefaultVisualizationTransform copy(*held);
    EXPECT_TRUE(Same(Read(copy), kSample));
    EXPECT_EQ(copy.GetReferenceCount(), 0u);

    // Self-assignment, once by its own type and once as the interface. A target cleared before its
    // source is read would lose the values.
    VELMDefaultVisualizationTransform& self = copy;
    copy = self;
    copy = static_cast<const VELMVisualizationTransform&>(self);
    EXPECT_TRUE(Same(Read(copy), kSample));
}

TEST(Transform, ASourceThatCannotDeliverChangesNothing) {
    // Its array getter has already written 12345 into two entries when it reports failure, so the
    // values may be taken over only once the result is known. Construction then leaves the
    // identity, assignment the former values.
    HostTransform silent(kSample, false);
    VELMDefaultVisualizationTransform constructed(
        static_cast<const VELMVisualizationTransform&>(silent));
    EXPECT_TRUE(Same(Read(constructed), kIdentity));
    VELMDefaultVisualizationTransform assigned = MakeTransform(kSample.m, kSample.t);
    assigned = static_cast<const VELMVisualizationTransform&>(silent);
    EXPECT_TRUE(Same(Read(assigned), kSample));
}

// ta * tb applies tb first. The point (1, 2, 3) goes through b to (5, 8, 6) and through a to (2,
// 25, 42); the other order ends at (45, 65, 39).
TEST(Transform, ProductAppliesTheOperandFirst) {
    const Values a = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 2}}, {10, 20, 30}}; // quarter turn, scale z
    const Values b = {{{1, 0, 0}, {0, 3, 0}, {1, 0, 1}}, {1, 2, 3}};     // shear and scale
    VELMDefaultVisualizationTransform ta = MakeTransform(a.m, a.t);
    VELMDefaultVisualizationTransform tb = MakeTransform(b.m, b.t);
    VELMDefaultVisualizationTransform product = ta * tb;
    float p[3] = {1, 2, 3};
    float viaB[3], viaBThenA[3], viaProduct[3], viaAThenB[3], viaA[3];
    tb.Transform(p, viaB, true);
    ta.Transform(viaB, viaBThenA, true);
    product.Transform(p, viaProduct, true);
    ta.Transform(p, viaA, true);
    tb.Transform(viaA, viaAThenB, true);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(viaProduct[c], viaBThenA[c]) << "component " << c;
    }
    // Makes sure the chosen matrices do not commute for this point; otherwise the check above
    // would pass for either order.
    EXPECT_FALSE(viaProduct[0] == viaAThenB[0] && viaProduct[1] == viaAThenB[1] &&
                 viaProduct[2] == viaAThenB[2]);
    EXPECT_EQ(product.GetReferenceCount(), 0u);

    HostTransform silent(b, false);
    EXPECT_TRUE(Same(Read(ta * silent), a)) << "an operand without values gives a copy";
    HostTransform host(b);
    EXPECT_TRUE(Same(Read(ta * host), Read(product)));
}

TEST(Transform, ProductRoundsEachValueOnceFromADoubleSum) {
    // Row 0 of B against column 0 of A cancels to 2^-24 only in double; the translation sum
    // 1 + 2^-24 (from tB·A) + 2^-24 (this transform's own) reaches 1 + 2^-23 only when the
    // translation is added before rounding.
    const Values a = {{{1.0f + Pow2(-12), 0.5f, 0}, {1, 0.25f, 0}, {0, 0, 1}}, {Pow2(-24), 1, 2}};
    const Values b = {{{1.0f + Pow2(-12), -(1.0f + Pow2(-11)), 0}, {0, 1, 0}, {0, 0, 1}},
                      {1, Pow2(-24), 0}};
    Values expected{};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            double sum = 0;
            for (int k = 0; k < 3; ++k) {
                // With row vectors, applying b and then a is the matrix product b times a, hence
                // rows of b against columns of a.
                sum += static_cast<double>(b.m[r][k]) * a.m[k][c];
            }
            expected.m[r][c] = static_cast<float>(sum);
        }
        // Unlike Transform, which adds the translation in float afterwards, the product takes it
        // into the double sum. For c = 0 this gives 1 + 2^-12 + 2^-23 exactly; rounding first
        // would lose both 2^-24 terms to ties.
        double sum = a.t[c];
        for (int k = 0; k < 3; ++k) {
            sum += static_cast<double>(b.t[k]) * a.m[k][c];
        }
        expected.t[c] = static_cast<float>(sum);
    }
    // These two checks keep the test meaningful: the values must differ from what a float sum, or
    // a translation added late, would give.
    ASSERT_NE(expected.m[0][0], b.m[0][0] * a.m[0][0] + b.m[0][1] * a.m[1][0]);
    ASSERT_NE(expected.t[0], static_cast<float>(static_cast<double>(b.t[0]) * a.m[0][0] +
                                                static_cast<double>(b.t[1]) * a.m[1][0]) +
                                 a.t[0]);
    VELMDefaultVisualizationTransform ta = MakeTransform(a.m, a.t);
    VELMDefaultVisualizationTransform tb = MakeTransform(b.m, b.t);
    EXPECT_TRUE(Same(Read(ta * tb), expected));
}

TEST(Transform, HandlesShareTheTransform) {
    VELMDefaultVisualizationTransformHandle held(new VELMDefaultVisualizationTransform);
    VELMDefaultVisualizationTransformHandle second = held;
    EXPECT_EQ(held->GetReferenceCount(), 2u);
    // The count is kept in the object, so a handle of another type made from the raw pointer joins
    // the same count instead of starting its own.
    VELMVisualizationTransformHandle asInterface(
        static_cast<VELMDefaultVisualizationTransform*>(held));
    EXPECT_EQ(held->GetReferenceCount(), 3u);
    EXPECT_TRUE(asInterface->IsIdentity());
}
} // namespace

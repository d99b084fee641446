// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"

namespace {
using Volume = VELMDefaultVisualizationBoundingVolume;
// A corner coordinate, centre coordinate or radius equal to FLT_MAX is the marker for "not set";
// one marker among its values makes the whole box or sphere undefined.
constexpr float M = FLT_MAX;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Everything a volume reports, compared bit for bit so that NaN and -0 count.
struct Reading {
    float lower[3], upper[3], center[3], radius;
    std::int32_t box, sphere;
};

Reading Read(const VELMVisualizationBoundingVolume& volume) {
    Reading r;
    // Same compares every byte of a Reading, so anything a getter left unwritten must have a fixed
    // value; without the clearing, two equal volumes could compare as different.
    std::memset(&r, 0, sizeof r);
    r.box = volume.GetBoundingBox(r.lower, r.upper);
    r.sphere = volume.GetBoundingSphere(r.center, r.radius);
    return r;
}

::testing::AssertionResult Same(const Reading& a, const Reading& b) {
    // Equality of floats would not do here: NaN differs from itself and -0 equals 0. Expected
    // values must therefore be exact, down to the sign of a zero.
    if (std::memcmp(&a, &b, sizeof a) == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "box " << a.box << "/" << b.box << " sphere " << a.sphere << "/" << b.sphere
           << " centre " << a.center[0] << "," << a.center[1] << "," << a.center[2] << "/"
           << b.center[0] << "," << b.center[1] << "," << b.center[2] << " radius " << a.radius
           << "/" << b.radius;
}

Reading Expect(std::int32_t box, float lx, float ly, float lz, float ux, float uy, float uz,
               std::int32_t sphere, float cx, float cy, float cz, float r) {
    Reading e;
    std::memset(&e, 0, sizeof e);
    // The initializer follows the field order of Reading, which keeps both results at the end,
    // while the parameters put each result before its values. A field moved in Reading must be
    // moved here too.
    e = {{lx, ly, lz}, {ux, uy, uz}, {cx, cy, cz}, r, box, sphere};
    return e;
}

const std::int32_t S = VELM_RESULT_SUCCESS;
const std::int32_t F = VELM_RESULT_FAILURE;
// The state of a volume that holds nothing: both getters fail, yet they still write the marker
// into every output.
const Reading kUndefined = Expect(F, M, M, M, M, M, M, F, M, M, M, M);

// ASSERT_EQ needs a function returning void, and its failure leaves only this helper; the calling
// test goes on with the box not set.
void SetBox(Volume& v, float lx, float ly, float lz, float ux, float uy, float uz) {
    float lower[3] = {lx, ly, lz};
    float upper[3] = {ux, uy, uz};
    ASSERT_EQ(v.SetBoundingBox(lower, upper), VELM_RESULT_SUCCESS);
}

// Returns the result instead of asserting success, because some tests pass a radius that must be
// refused.
VELMResult SetSphere(Volume& v, float cx, float cy, float cz, float r) {
    float center[3] = {cx, cy, cz};
    return v.SetBoundingSphere(center, r);
}

TEST(BoundingVolume, NewVolumeIsUndefinedAndNamesItsType) {
    Volume volume;
    EXPECT_TRUE(Same(Read(volume), kUndefined));
    VELMString type;
    EXPECT_EQ(volume.GetType(type), VELM_RESULT_SUCCESS);
    // The name reported is that of the interface, not of the default class that implements it.
    EXPECT_EQ(type.toUTF8(), "VELMVisualizationBoundingVolume");
    float out[3];
    float radius;
    EXPECT_EQ(volume.GetBoundingBox(nullptr, out), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(volume.GetBoundingBox(out, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(volume.GetBoundingSphere(nullptr, radius), VELM_RESULT_INVALID_ARGUMENT);
}

TEST(BoundingVolume, FirstBoxGivesTheSphere) {
    Volume volume;
    // The centre is the midpoint (1, 2, 2) and the radius half the diagonal: sqrt(4 + 16 + 16) / 2
    // = 3. These numbers are exact in float, which the bitwise comparison relies on.
    SetBox(volume, 0, 0, 0, 2, 4, 4);
    EXPECT_TRUE(Same(Read(volume), Expect(S, 0, 0, 0, 2, 4, 4, S, 1, 2, 2, 3)));
    // lower need not lie below upper
    Volume reversed;
    // The corners are stored as given, not sorted. The sphere is the same because the extents -2,
    // -4, -4 are squared and the midpoint does not depend on the order.
    SetBox(reversed, 2, 4, 4, 0, 0, 0);
    EXPECT_TRUE(Same(Read(reversed), Expect(S, 2, 4, 4, 0, 0, 0, S, 1, 2, 2, 3)));
}

TEST(BoundingVolume, SphereIsDerivedOnlyWhileWhollyUndefined) {
    struct Case {
        const char* name;
        float before[4]; // sphere set before the box; all markers: untouched
        bool explicitSphere;
        Reading expected;
    } cases[] = {
        {"no sphere", {M, M, M, M}, false, Expect(S, 0, 0, 0, 2, 4, 4, S, 1, 2, 2, 3)},
        {"explicit sphere", {1, 2, 3, 5}, true, Expect(S, 0, 0, 0, 2, 4, 4, S, 1, 2, 3, 5)},
        {"only the radius", {M, M, M, 1}, true, Expect(S, 0, 0, 0, 2, 4, 4, F, M, M, M, 1)},
        {"only the centre", {1, 2, 3, M}, true, Expect(S, 0, 0, 0, 2, 4, 4, F, 1, 2, 3, M)},
        {"markers set back", {M, M, M, M}, true, Expect(S, 0, 0, 0, 2, 4, 4, S, 1, 2, 2, 3)},
    };
    for (const Case& c : cases) {
        Volume volume;
        // Skipping the call and setting four markers are separate cases that must end alike: the
        // derivation looks at the stored values, not at whether a sphere was ever set.
        if (c.explicitSphere) {
            ASSERT_EQ(SetSphere(volume, c.before[0], c.before[1], c.before[2], c.before[3]),
                      VELM_RESULT_SUCCESS);
        }
        SetBox(volume, 0, 0, 0, 2, 4, 4);
        // With only the radius set, one value of four differs from the marker, so nothing is
        // derived; the centre still holds markers, so reading the sphere fails although the box is
        // defined.
        EXPECT_TRUE(Same(Read(volume), c.expected)) << c.name;
    }

    Volume volume;
    SetBox(volume, 0, 0, 0, 2, 4, 4);
    // A sphere derived from this box would be centred on (11, 11, 11). The one derived from the
    // first box already counts as defined, so it stays at (1, 2, 2) with radius 3.
    SetBox(volume, 10, 10, 10, 12, 12, 12);
    EXPECT_TRUE(Same(Read(volume), Expect(S, 10, 10, 10, 12, 12, 12, S, 1, 2, 2, 3)))
        << "a later box keeps the sphere of the first";
}

TEST(BoundingVolume, DerivationIsInSinglePrecision) {
    struct Case {
        const char* name;
        float lower[3], upper[3];
        Reading expected;
    } cases[] = {
        // an extent of 2e19 squares past the float range: the radius is infinite
        {"wide",
         {-1e19f, 0, 0},
         {1e19f, 0, 0},
         Expect(S, -1e19f, 0, 0, 1e19f, 0, 0, S, 0, 0, 0, kInf)},
        // the corners' sum overflows before it is halved
        {"far",
         {3e38f, 0, 0},
         {3e38f, 0, 0},
         Expect(S, 3e38f, 0, 0, 3e38f, 0, 0, S, kInf, 0, 0, 0)},
    };
    for (Case& c : cases) {
        Volume volume;
        ASSERT_EQ(volume.SetBoundingBox(c.lower, c.upper), VELM_RESULT_SUCCESS);
        // In double precision the first case would give a radius of 1e19 and the second a centre
        // of 3e38. Widening the arithmetic would therefore change results that this test fixes.
        EXPECT_TRUE(Same(Read(volume), c.expected)) << c.name;
    }
}

TEST(BoundingVolume, NaNAndInfinitiesAreDefinedValues) {
    Volume volume;
    SetBox(volume, kNaN, 0, 0, 1, 1, 1);
    Reading read = Read(volume);
    EXPECT_EQ(read.box, S);
    // NaN is tested with isnan rather than through Same, since arithmetic on NaN does not promise
    // a particular bit pattern.
    EXPECT_TRUE(std::isnan(read.lower[0]));
    EXPECT_EQ(read.sphere, S) << "the derived sphere holds NaN, which is not the marker";
    EXPECT_TRUE(std::isnan(read.center[0]));
    EXPECT_TRUE(std::isnan(read.radius));
    SetBox(volume, 0, 0, 0, 1, 1, 1);
    EXPECT_TRUE(std::isnan(Read(volume).radius)) << "so a later box derives nothing";

    Volume infinite;
    // Infinite corners still make a defined box, since only FLT_MAX itself is the marker.
    SetBox(infinite, -kInf, 0, 0, kInf, 1, 1);
    EXPECT_EQ(Read(infinite).box, S);
    EXPECT_EQ(SetSphere(infinite, kInf, -kInf, kNaN, kInf), VELM_RESULT_SUCCESS);
    EXPECT_EQ(Read(infinite).sphere, S);
}

TEST(BoundingVolume, AnyMarkerLeavesItsDescriptionUndefined) {
    for (int i = 0; i < 6; ++i) {
        float corners[6] = {0, 0, 0, 1, 1, 1};
        // Each pass puts the marker in one slot: 0 to 2 are the lower corner, 3 to 5 the upper.
        corners[i] = M;
        Volume volume;
        volume.SetBoundingBox(corners, corners + 3);
        float read[6] = {};
        EXPECT_EQ(volume.GetBoundingBox(read, read + 3), VELM_RESULT_FAILURE) << i;
        EXPECT_EQ(std::memcmp(read, corners, sizeof read), 0) << "the values are still written";
        // one step below the marker is an ordinary value
        corners[i] = std::nextafter(M, 0.0f);
        // The same volume is reused, so this also shows that a complete box replaces an undefined
        // one.
        volume.SetBoundingBox(corners, corners + 3);
        EXPECT_EQ(volume.GetBoundingBox(read, read + 3), VELM_RESULT_SUCCESS) << i;
    }
    for (int i = 0; i < 4; ++i) {
        float values[4] = {1, 2, 3, 4};
        // Slots 0 to 2 are the centre and slot 3 is the radius.
        values[i] = M;
        Volume volume;
        SetSphere(volume, values[0], values[1], values[2], values[3]);
        EXPECT_EQ(Read(volume).sphere, F) << i;
    }
}

TEST(BoundingVolume, NegativeRadiusIsRefused) {
    struct Case {
        float radius;
        std::int32_t result;
    } cases[] = {
        {-1.0f, VELM_RESULT_INVALID_ARGUMENT},
        {-std::numeric_limits<float>::denorm_min(), VELM_RESULT_INVALID_ARGUMENT},
        {-kInf, VELM_RESULT_INVALID_ARGUMENT},
        {-0.0f, VELM_RESULT_SUCCESS},
        {0.0f, VELM_RESULT_SUCCESS},
        {kInf, VELM_RESULT_SUCCESS},
        {kNaN, VELM_RESULT_SUCCESS},
    };
    for (const Case& c : cases) {
        Volume volume;
        // The results follow the test radius < 0: even the smallest negative value is refused,
        // while -0 and NaN pass because that comparison is false for them.
        EXPECT_EQ(static_cast<std::int32_t>(SetSphere(volume, 1, 2, 3, c.radius)), c.result)
            << c.radius;
        // An accepted sphere leaves the box undefined, as derivation goes only from box to sphere,
        // and its radius reads back bit for bit, the sign of -0 included. A refused one changes
        // nothing, centre included.
        Reading expected = c.result == VELM_RESULT_SUCCESS
                               ? Expect(F, M, M, M, M, M, M, S, 1, 2, 3, c.radius)
                               : kUndefined;
        EXPECT_TRUE(Same(Read(volume), expected)) << c.radius;
    }
    Volume volume;
    float upper[3] = {1, 1, 1};
    EXPECT_EQ(volume.SetBoundingSphere(nullptr, 1), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(volume.SetBoundingBox(nullptr, upper), VELM_RESULT_INVALID_ARGUMENT);
    EXPECT_EQ(volume.SetBoundingBox(upper, nullptr), VELM_RESULT_INVALID_ARGUMENT);
    // The refused calls must not have stored the valid argument that came with the null one.
    EXPECT_TRUE(Same(Read(volume), kUndefined));
}

// A volume implemented elsewhere: it reports what it is given, defined or not.
class ForeignVolume : public VELMVisualizationBoundingVolume {
public:
    explicit ForeignVolume(const Reading& r) : m_r(r) {}
    VELMResult GetType(VELMString& type) override {
        type = "Foreign";
        return VELM_RESULT_SUCCESS;
    }
    // The values are written even when the stored result is a failure, so a copy that ignored the
    // result would pick up numbers from an undefined box.
    VELMResult GetBoundingBox(float* const lower, float* const upper) const override {
        std::memcpy(lower, m_r.lower, sizeof m_r.lower);
        std::memcpy(upper, m_r.upper, sizeof m_r.upper);
        return m_r.box;
    }
    VELMResult GetBoundingSphere(float* const center, float& radius) const override {
        std::memcpy(center, m_r.center, sizeof m_r.center);
        radius = m_r.radius;
        return m_r.sphere;
    }

private:
    Reading m_r;
};

TEST(BoundingVolume, CopiesTakeTheBoxElseTheSphere) {
    struct Case {
        const char* name;
        Reading source;
        Reading copy;
    } cases[] = {
        {"sphere only", Expect(F, M, M, M, M, M, M, S, 1, 2, 3, 5),
         Expect(F, M, M, M, M, M, M, S, 1, 2, 3, 5)},
        {"box and unrelated sphere", Expect(S, 0, 0, 0, 2, 4, 4, S, 9, 9, 9, 9),
         Expect(S, 0, 0, 0, 2, 4, 4, S, 1, 2, 2, 3)},
        {"neither", Expect(F, 0, 0, 0, M, 1, 1, F, 1, 2, M, 5), kUndefined},
        {"undefined", kUndefined, kUndefined},
    };
    // In the second case the box wins and the sphere is derived anew as (1, 2, 2) with radius 3,
    // dropping the source's 9s. In the third, one marker spoils each description, so none of the
    // other values reach the copy.
    for (const Case& c : cases) {
        ForeignVolume foreign(c.source);
        Volume fromInterface(static_cast<const VELMVisualizationBoundingVolume&>(foreign));
        EXPECT_TRUE(Same(Read(fromInterface), c.copy)) << c.name;
        // This copies from the class itself rather than through the interface; both routes must
        // give the same reading.
        Volume fromDefault(fromInterface);
        EXPECT_TRUE(Same(Read(fromDefault), c.copy)) << c.name;
        Volume assigned;
        assigned = foreign;
        EXPECT_TRUE(Same(Read(assigned), c.copy)) << c.name;
    }

    // assignment lays the box over an explicit sphere, which the guard then keeps
    Volume target;
    SetSphere(target, 7, 7, 7, 1);
    Volume source;
    SetBox(source, 0, 0, 0, 2, 4, 4);
    // The source also has a derived sphere, (1, 2, 2) with radius 3, but a defined box is the only
    // thing taken from it.
    target = source;
    EXPECT_TRUE(Same(Read(target), Expect(S, 0, 0, 0, 2, 4, 4, S, 7, 7, 7, 1)));
    // and a source without a box or sphere leaves the target alone
    target = Volume();
    EXPECT_TRUE(Same(Read(target), Expect(S, 0, 0, 0, 2, 4, 4, S, 7, 7, 7, 1)));
}

TEST(BoundingVolume, SelfAssignmentAndCountsOfCopies) {
    VELMDefaultVisualizationBoundingVolumeHandle held(new Volume);
    // The sphere is set first and differs from the one the box would give, (1, 2, 2) with radius
    // 3. A self-assignment that cleared the volume and laid the box again would show up as that
    // derived sphere.
    SetSphere(*held, 1, 2, 3, 5);
    SetBox(*held, 0, 0, 0, 2, 4, 4);
    const Reading before = Read(*held);
    Volume& volume = *held;
    const Volume& same = volume; // the compiler warns about a plain `volume = volume`
    volume = same;
    EXPECT_TRUE(Same(Read(volume), before));
    // A reference to the interface type selects the assignment from any volume, which must cope
    // with itself as the source too.
    const VELMVisualizationBoundingVolume& self = volume;
    volume = self;
    EXPECT_TRUE(Same(Read(volume), before));
    // The one count belongs to the handle; assignment copies the description and leaves the count
    // alone.
    EXPECT_EQ(held->GetReferenceCount(), 1u);
    Volume copy(volume);
    EXPECT_EQ(copy.GetReferenceCount(), 0u) << "a copy starts uncounted";
}
} // namespace

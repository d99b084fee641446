// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "TestSupport.h"
#include "VELMVisualizationRep.h"
#include "bodies/VELMLineSegmentSort.h"
#include "bodies/VELMSegmentArithmetic.h"

namespace {
using Segment = VELMVisualizationLineSegment;

// The tolerance of the segment's comparisons.
constexpr double kTol = 0.0001;

// A plain aggregate, so the case tables can write points and vectors as nested braces; Pt and Vec
// turn it into the library's types.
struct P {
    double x, y, z;
};

VELMPoint3D Pt(P p) {
    return VELMPoint3D(p.x, p.y, p.z);
}
VELMVector Vec(P p) {
    return VELMVector(p.x, p.y, p.z);
}

// The comparison is exact, without any tolerance, so expected coordinates must be values the
// calculation reaches without rounding error, such as 2.5 or -1.
void ExpectPoint(const VELMPoint3D& actual, P expected, const char* what = "") {
    EXPECT_EQ(actual[0], expected.x) << what;
    EXPECT_EQ(actual[1], expected.y) << what;
    EXPECT_EQ(actual[2], expected.z) << what;
}

// Adjacent doubles (inside, outside) at the edge of a predicate that holds at inside and
// fails at outside.
template <class Inside> std::pair<double, double> Edge(double inside, double outside, Inside in) {
    // Bisection that keeps two facts true: the predicate holds at inside and fails at outside. The
    // caller must supply such a pair, since it is not checked here. Outside may be the smaller
    // number, as in the search for a lower edge. The loop ends once the middle rounds to one of
    // the two ends, which means no double lies between them; the count of 200 is just a cap.
    for (int i = 0; i < 200; ++i) {
        double mid = inside + (outside - inside) / 2;
        if (mid == inside || mid == outside) {
            break;
        }
        (in(mid) ? inside : outside) = mid;
    }
    return {inside, outside};
}

// The float nearest to limit on or below it, and on or above it.
float FloatAtMost(double limit) {
    // The cast rounds to the nearest float, which may lie above the limit; one step down then
    // gives the largest float that does not exceed it. The comparison is made in double, so it
    // adds no rounding of its own.
    float f = static_cast<float>(limit);
    return static_cast<double>(f) > limit ? std::nextafterf(f, -INFINITY) : f;
}
float FloatAtLeast(double limit) {
    float f = static_cast<float>(limit);
    return static_cast<double>(f) < limit ? std::nextafterf(f, INFINITY) : f;
}

// The frame line of the examples: (0, 0, 0) up to (0, 2, 0), the text running along x.
class LineSegmentTest : public ::testing::Test {
protected:
    // The arguments are start, end and reference direction. Each test gets a fresh fixture, so a
    // test may overwrite the line without affecting the others.
    Segment line{VELMPoint3D(0, 0, 0), VELMPoint3D(0, 2, 0), VELMVector(1, 0, 0)};
};

TEST_F(LineSegmentTest, LengthPointsAndMiddle) {
    EXPECT_EQ(line.GetLineLength(), 2.0f);
    VELMPoint3D start, end;
    EXPECT_EQ(line.GetPoints(start, end), VELM_RESULT_SUCCESS);
    ExpectPoint(start, {0, 0, 0});
    ExpectPoint(end, {0, 2, 0});
    ExpectPoint(line.GetMidPoint(), {0, 1, 0});
    // The ends differ by (3, 4, 0), so the length is 5 and the middle is (2.5, -1, 2).
    Segment skew(VELMPoint3D(1, -3, 2), VELMPoint3D(4, 1, 2), VELMVector(0, 0, 1));
    EXPECT_EQ(skew.GetLineLength(), 5.0f);
    ExpectPoint(skew.GetMidPoint(), {2.5, -1, 2});
}

TEST_F(LineSegmentTest, EndPointDistancesComeSmallerFirst) {
    struct Case {
        P point;
        float nearer, farther, closest;
    } cases[] = {
        {{0, -1, 0}, 1, 3, 1}, // beside the start
        {{0, 5, 0}, 3, 5, 3},  // beside the end
        {{3, 1, 0}, std::sqrt(10.0f), std::sqrt(10.0f), std::sqrt(10.0f)},
        {{0, 2, 0}, 0, 2, 0},
    };
    // Distances go to the end points, not to the line between them. The point (3, 1, 0) is 3 away
    // from the line, yet the closest distance is the root of 10, because both ends are 3 across
    // and 1 along from it.
    for (const Case& c : cases) {
        float nearer = -1, farther = -1;
        EXPECT_EQ(line.GetEndPointDistances(Pt(c.point), nearer, farther), VELM_RESULT_SUCCESS);
        EXPECT_FLOAT_EQ(nearer, c.nearer) << c.point.y;
        EXPECT_FLOAT_EQ(farther, c.farther) << c.point.y;
        EXPECT_FLOAT_EQ(line.GetClosestPointDistance(Pt(c.point)), c.closest) << c.point.y;
    }
}

TEST_F(LineSegmentTest, ClosestPointIsTheStartUnlessBothEndsAreEquallyFar) {
    struct Case {
        P point;
        P expected;
    } cases[] = {
        {{0, 1.9, 0}, {0, 0, 0}}, // next to the end, and still the start
        {{0, 2, 0}, {0, 0, 0}},         {{0, 0.1, 0}, {0, 0, 0}},
        {{5, 1, 0}, {0, 2, 0}},         // equidistant: the end
        {{0, 1 + 1e-12, 0}, {0, 2, 0}}, // different in double, equal once in float
        {{0, 1 + 1e-6, 0}, {0, 0, 0}},
    };
    // The two distances are compared as floats. At y = 1 + 1e-12 both round to 1, so the ends
    // count as equally far and the end is returned. At y = 1 + 1e-6 they are about 1.000001 and
    // 0.999999, which floats still tell apart, so the start is returned.
    for (const Case& c : cases) {
        ExpectPoint(line.GetClosestPoint(Pt(c.point)), c.expected);
    }
}

TEST(LineSegment, MarginsAreMeasuredFromTheNearestOfStartMiddleAndEnd) {
    struct Case {
        const char* base;
        P start, end, reference, point;
        float alongReference, alongDirection;
    } cases[] = {
        // dMid 0.86 > dStart 0.58, dMid <= dEnd 1.77
        {"start", {0, 0, 0}, {0, 2, 0}, {1, 0, 0}, {0.5, 0.3, 0}, 0.5f, 0.3f},
        {"middle", {0, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 1.2, 0}, 1.0f, 0.2f},
        {"end", {0, 0, 0}, {0, 2, 0}, {1, 0, 0}, {-0.5, 1.8, 0}, 0.5f, 0.2f},
        // both vectors are unit vectors whatever length they were given
        {"unit vectors", {0, 0, 0}, {0, 8, 0}, {3, 0, 0}, {0.5, 0.3, 0}, 0.5f, 0.3f},
        {"reversed", {0, 2, 0}, {0, 0, 0}, {-1, 0, 0}, {0.5, 0.3, 0}, 0.5f, 0.3f},
        {"skew reference",
         {0, 0, 0},
         {0, 2, 0},
         {1, 1, 0},
         {0.5, 0.3, 0},
         static_cast<float>(0.8 / std::sqrt(2.0)),
         0.3f},
    };
    // The offset from the nearest base is projected on both unit vectors and its sign is dropped.
    // In the "end" case the offset from (0, 2, 0) is (-0.5, -0.2, 0), giving 0.5 and 0.2. With the
    // skew reference the first margin is (0.5 + 0.3) divided by the root of 2, about 0.566.
    for (const Case& c : cases) {
        Segment segment(Pt(c.start), Pt(c.end), Vec(c.reference));
        // No margin can be -1, so an output that was not written would show up.
        float m1 = -1, m2 = -1;
        EXPECT_EQ(segment.GetMargins(Pt(c.point), m1, m2), VELM_RESULT_SUCCESS);
        EXPECT_FLOAT_EQ(m1, c.alongReference) << c.base;
        EXPECT_FLOAT_EQ(m2, c.alongDirection) << c.base;
    }
}

TEST(LineSegment, ResolvedPointMovesTheWholeMarginOnEveryAxisOfEachVector) {
    struct Case {
        const char* what;
        P start, end, reference, point;
        float m1, m2;
        P expected;
    } cases[] = {
        {"cell border", {10, 0, 0}, {10, 5, 0}, {1, 0, 0}, {1, 1, 0}, 1, 1, {11, 1, 0}},
        {"halfway: from the end", {10, 0, 0}, {10, 5, 0}, {1, 0, 0}, {1, 2.5, 0}, 1, 0, {11, 5, 0}},
        {"diagonal reference", {1, 1, 1}, {1, 1, 3}, {0.7, -0.7, 0}, {1, 1, 1}, 2, 0, {3, -1, 1}},
        {"both", {1, 1, 1}, {1, 1, 3}, {0.7, -0.7, 0}, {1, 1, 1}, 2, 0.5f, {3, -1, 1.5}},
        {"negative direction", {1, 1, 3}, {1, 1, 1}, {0, 0, 0}, {1, 1, 3}, 9, 0.5f, {1, 1, 2.5}},
    };
    // The base is the one GetClosestPoint picks: normally the start, or the end when both are
    // equally far, as at y = 2.5 on a line from 0 to 5. A margin is added in full on each axis
    // where the vector has a component, with that component's sign. So margin 2 along (0.7, -0.7,
    // 0) takes (1, 1, 1) to (3, -1, 1), not 1.41 along each axis. A zero reference moves nothing,
    // even with margin 9.
    for (const Case& c : cases) {
        Segment segment(Pt(c.start), Pt(c.end), Vec(c.reference));
        ExpectPoint(segment.GetResolvedPoint(Pt(c.point), c.m1, c.m2), c.expected, c.what);
    }
}

TEST(LineSegment, ResolvedPointIgnoresComponentsWithinTheToleranceOfZero) {
    // A reference (a, 1, 0) whose normalised x component lies just inside and just beyond it.
    auto normalisedX = [](double a) {
        VELMVector v(a, 1, 0);
        v.Normalize();
        return v[0];
    };
    // Normalising (a, 1, 0) makes x slightly smaller than a, so the edge lies a little above the
    // tolerance and has to be searched for. The search may start at kTol, where the predicate
    // holds, and end at twice kTol, where it fails.
    auto edge = Edge(kTol, 2 * kTol, [&](double a) { return normalisedX(a) <= kTol; });
    ASSERT_LE(normalisedX(edge.first), kTol);
    ASSERT_GT(normalisedX(edge.second), kTol);
    for (double a : {edge.first, edge.second}) {
        Segment segment(VELMPoint3D(0, 0, 0), VELMPoint3D(0, 0, 1), VELMVector(a, 1, 0));
        VELMPoint3D q = segment.GetResolvedPoint(VELMPoint3D(0, 0, 0), 1, 0);
        // The step is abrupt: a component one double beyond the tolerance moves the point by the
        // whole margin of 1, not by 0.0001. The y component is far from the limit, so y moves in
        // both cases.
        EXPECT_EQ(q[0], a == edge.first ? 0.0 : 1.0) << a;
        EXPECT_EQ(q[1], 1.0);
    }
}

TEST_F(LineSegmentTest, OrthogonalOnlyToVectorsAcrossIt) {
    EXPECT_TRUE(line.IsOrthogonal(VELMVector(1, 0, 0)));
    EXPECT_TRUE(line.IsOrthogonal(VELMVector(0, 0, 1)));
    EXPECT_TRUE(line.IsOrthogonal(VELMVector(0, 0, -7)));
    EXPECT_FALSE(line.IsOrthogonal(VELMVector(0, 1, 0)));
    EXPECT_FALSE(line.IsOrthogonal(VELMVector(0, -1, 0)));
    EXPECT_FALSE(line.IsOrthogonal(VELMVector(1, 1, 0)));
    EXPECT_FALSE(line.IsOrthogonal(VELMVector(0, 0, 0)));
    // Start and end coincide, so the segment has no direction from which an angle could be taken,
    // and the answer is false even for a vector that would be across its reference.
    Segment point(VELMPoint3D(1, 1, 1), VELMPoint3D(1, 1, 1), VELMVector(1, 0, 0));
    EXPECT_FALSE(point.IsOrthogonal(VELMVector(1, 0, 0))) << "a zero-length line is across nothing";
}

TEST(LineSegment, OrthogonalityEdgesLieAroundTheStoredRightAngle) {
    // The tolerance is centred on 1.5707964, 7.3e-8 above pi/2, so the edges are not symmetric
    // about pi/2.
    const double right = 1.5707964;
    auto vectorAt = [](double angle) { return VELMVector(std::cos(angle), std::sin(angle), 0); };
    // The edges are found through the library's own angle, because the cosine and sine round;
    // simply adding the tolerance to the angle could miss the last double that still passes.
    auto within = [&](double angle) {
        return Gk_Func::equal(VELMVector(1, 0, 0).AngleTo(vectorAt(angle)), right, kTol);
    };
    auto upper = Edge(right, right + 2 * kTol, within);
    // Here outside lies below inside, and the same bisection closes in from the other side.
    auto lower = Edge(right, right - 2 * kTol, within);
    ASSERT_GT(upper.first, M_PI / 2 + kTol) << "centred on pi/2 this would be outside";
    // The segment runs along x, the axis from which vectorAt measures its angles, so the edges
    // found above apply to it directly.
    Segment segment(VELMPoint3D(0, 0, 0), VELMPoint3D(1, 0, 0), VELMVector(0, 1, 0));
    EXPECT_TRUE(segment.IsOrthogonal(vectorAt(upper.first)));
    EXPECT_FALSE(segment.IsOrthogonal(vectorAt(upper.second)));
    EXPECT_TRUE(segment.IsOrthogonal(vectorAt(lower.first)));
    EXPECT_FALSE(segment.IsOrthogonal(vectorAt(lower.second)));
}

TEST_F(LineSegmentTest, CellEdgeNeedsTheRowWidthOrHalfOfItAndThePointBetweenTheEnds) {
    Segment reversed(VELMPoint3D(0, 2, 0), VELMPoint3D(0, 0, 0), VELMVector(1, 0, 0));
    struct Case {
        P point;
        float width;
        bool edge;
    } cases[] = {
        {{3, 1, 0}, 2, true},   {{3, 1, 0}, 4, true},     {{3, 1, 0}, 3, false},
        {{3, 1, 0}, 1, false},  {{3, 2, 0}, 2, false},    {{3, 0, 0}, 2, false},
        {{3, -1, 0}, 2, false}, {{-3, 1.99, 5}, 2, true}, {{3, 1, 0}, NAN, false},
    };
    // The line has length 2, so it fits width 2 as the whole row and width 4 as half of it, but
    // not 3 or 1. The point's position along the line must lie strictly between the ends: y = 2
    // and y = 0 fail, while 1.99 passes. Its distance from the line does not matter, as (-3, 1.99,
    // 5) shows. A NaN width matches nothing, and swapping the ends changes no answer.
    for (const Case& c : cases) {
        EXPECT_EQ(line.IsCellEdge(Pt(c.point), c.width), c.edge) << c.point.y << " " << c.width;
        EXPECT_EQ(reversed.IsCellEdge(Pt(c.point), c.width), c.edge) << c.point.y << " " << c.width;
    }
}

TEST(LineSegment, CellEdgeLengthToleranceEdges) {
    // Lengths that are floats, so the segment's float length is exactly the one built.
    struct Case {
        double length;
        bool edge;
    } cases[] = {
        {FloatAtMost(2 + kTol), true},
        {std::nextafterf(FloatAtMost(2 + kTol), INFINITY), false},
        {FloatAtLeast(2 - kTol), true},
        {std::nextafterf(FloatAtLeast(2 - kTol), 0.0f), false},
        {FloatAtMost(1 + kTol), true}, // half of the row width 2
        {std::nextafterf(FloatAtMost(1 + kTol), INFINITY), false},
        {FloatAtLeast(1 - kTol), true},
        {std::nextafterf(FloatAtLeast(1 - kTol), 0.0f), false},
    };
    // The tolerance is not halved along with the width: for width 2, lengths are accepted within
    // 0.0001 of 2 and equally within 0.0001 of 1. The point at y = 0.5 lies between the ends for
    // all these lengths, so the length alone decides.
    for (const Case& c : cases) {
        Segment segment(VELMPoint3D(0, 0, 0), VELMPoint3D(0, c.length, 0), VELMVector(1, 0, 0));
        ASSERT_EQ(static_cast<double>(segment.GetLineLength()), c.length);
        EXPECT_EQ(segment.IsCellEdge(VELMPoint3D(0, 0.5, 0), 2.0f), c.edge) << c.length;
    }
}

TEST(LineSegment, ComparisonsUseTheLeftReferenceAndOnlySomeAllowTheTolerance) {
    const double beyond = std::nextafter(kTol, 1.0);
    struct Case {
        double mine, theirs;
        bool eq, lt, le, gt;
    } cases[] = {
        {0, 0, true, false, true, false},       {0, kTol, true, true, true, false},
        {0, beyond, false, true, true, false},  {kTol, 0, true, false, true, true},
        {beyond, 0, false, false, false, true}, {-5, -2, false, true, true, false},
    };
    // Less-than and greater-than are exact, while equality and less-or-equal allow the tolerance,
    // so the answers can overlap. With 0.0001 on the left and 0 on the right, the segments are
    // equal, less-or-equal and greater all at once. The differing y and z values show that nothing
    // but the position along the reference counts.
    for (const Case& c : cases) {
        Segment a(VELMPoint3D(c.mine, 7, 0), VELMPoint3D(c.mine, 9, 0), VELMVector(1, 0, 0));
        Segment b(VELMPoint3D(c.theirs, -3, 4), VELMPoint3D(c.theirs, 9, 4), VELMVector(1, 0, 0));
        EXPECT_EQ(a == b, c.eq) << c.mine << " " << c.theirs;
        EXPECT_EQ(a < b, c.lt) << c.mine << " " << c.theirs;
        EXPECT_EQ(a <= b, c.le) << c.mine << " " << c.theirs;
        EXPECT_EQ(a > b, c.gt) << c.mine << " " << c.theirs;
    }
    // Only the left operand's reference direction counts.
    Segment alongX(VELMPoint3D(0, 0, 0), VELMPoint3D(0, 1, 0), VELMVector(1, 0, 0));
    // Along x the starts are 0 and 5, but along y both are 0. So the first segment is less than
    // the second, while the second is equal to the first and not greater: swapping the operands
    // may change the answer when the references differ.
    Segment alongY(VELMPoint3D(5, 0, 0), VELMPoint3D(5, 1, 0), VELMVector(0, 3, 0));
    EXPECT_TRUE(alongX < alongY);
    EXPECT_FALSE(alongY > alongX);
    EXPECT_TRUE(alongY == alongX);
}

TEST(LineSegment, DefaultSegmentLiesAtTheLargestDoubleWithNormalisedVectors) {
    // Start and end coincide here too, but this segment keeps a direction of its own, (1, 1, 1)
    // scaled to unit length. That is why (1, -1, 0) counts as orthogonal, unlike any vector for
    // the zero-length line built from two equal points.
    Segment segment;
    VELMPoint3D start, end;
    segment.GetPoints(start, end);
    ExpectPoint(start, {DBL_MAX, DBL_MAX, DBL_MAX});
    ExpectPoint(end, {DBL_MAX, DBL_MAX, DBL_MAX});
    EXPECT_EQ(segment.GetLineLength(), 0.0f);
    // Normalised, the direction is 55 degrees from x; left at DBL_MAX the overflowing cross
    // product would make it look orthogonal to x.
    EXPECT_FALSE(segment.IsOrthogonal(VELMVector(1, 0, 0)));
    EXPECT_TRUE(segment.IsOrthogonal(VELMVector(1, -1, 0)));
    float nearer = 0, farther = 0;
    segment.GetEndPointDistances(VELMPoint3D(0, 0, 0), nearer, farther);
    // The distance from the origin to coordinates of DBL_MAX does not fit a float, so both results
    // are infinity rather than a large finite number.
    EXPECT_EQ(nearer, INFINITY);
    EXPECT_EQ(farther, INFINITY);
}

TEST_F(LineSegmentTest, CopiesTakeAllFourFields) {
    Segment other(VELMPoint3D(1, 1, 1), VELMPoint3D(1, 1, 3), VELMVector(0.7, -0.7, 0));
    Segment copy(other);
    line = other;
    for (Segment* s : {&copy, &line}) {
        VELMPoint3D start, end;
        s->GetPoints(start, end);
        ExpectPoint(start, {1, 1, 1});
        ExpectPoint(end, {1, 1, 3});
        // The reference and the direction cannot be read directly, so they are checked by their
        // effect: margin 2 along the reference gives x = 3 and y = -1, and margin 0.5 along the
        // direction gives z = 1.5.
        ExpectPoint(s->GetResolvedPoint(VELMPoint3D(1, 1, 1), 2, 0.5f), {3, -1, 1.5});
    }
    const Segment& self = line;
    // This assigns the segment to itself through an alias, and all fields must survive it.
    line = self;
    ExpectPoint(line.GetResolvedPoint(VELMPoint3D(1, 1, 1), 2, 0.5f), {3, -1, 1.5});
}

// IsOrthogonal decides most vectors without atan2; its answer must be the angle's on both
// sides of the shortcut's bounds, at every scale, and for vectors it cannot shortcut.
TEST(LineSegment, IsOrthogonalAgreesWithTheAngleAtEveryRatioAndScale) {
    Segment line(VELMPoint3D(0, 0, 0), VELMPoint3D(0, 1, 0), VELMVector(1, 0, 0));
    const VELMVector direction(0, 1, 0);
    // The ratio is the tangent of the vector's tilt away from the perpendicular, so 1.0e-4 sits
    // almost exactly at the tolerance. There the sign decides: the stored right angle is 7.3e-8
    // above pi/2, so a tilt towards the direction ends up 1.0007e-4 away and fails, while the
    // opposite tilt is 0.9993e-4 away and passes.
    for (double ratio : {0.0, 0.5e-4, 0.89e-4, 0.91e-4, 0.999e-4, 1.0e-4, 1.001e-4, 1.09e-4,
                         1.11e-4, 2e-4, 0.5, 1e6}) {
        for (double sign : {1.0, -1.0}) {
            // At the extreme scales, squared components overflow or underflow in double, so a
            // shortcut based on squares must notice when it cannot decide.
            for (double scale : {1.0, 1e-200, 1e-300, 1e150, 1e300}) {
                const VELMVector vector(scale, sign * ratio * scale, 0);
                const bool expected = std::fabs(direction.AngleTo(vector) - 1.5707964) <= kTol;
                EXPECT_EQ(line.IsOrthogonal(vector), expected)
                    << "ratio " << sign * ratio << " scale " << scale;
            }
        }
    }
    EXPECT_FALSE(line.IsOrthogonal(VELMVector(0, 0, 0)));
    EXPECT_FALSE(line.IsOrthogonal(VELMVector(NAN, 0, 0)));
    EXPECT_FALSE(line.IsOrthogonal(VELMVector(HUGE_VAL, 1, 0)));
}

// Segments across the x axis whose start points lie at the given x positions.
VELMDynamicArray<Segment> Segments(const std::vector<double>& positions) {
    VELMDynamicArray<Segment> segments;
    for (double x : positions) {
        // The x position is the sort key, because the reference is the x axis. The segments differ
        // in nothing else, so reading back the start positions describes the whole order.
        segments.Add(Segment(VELMPoint3D(x, 0, 0), VELMPoint3D(x, 5, 0), VELMVector(1, 0, 0)));
    }
    return segments;
}

std::vector<double> Positions(VELMDynamicArray<Segment>& segments) {
    std::vector<double> positions;
    for (int i = 0; i < segments.Count(); ++i) {
        VELMPoint3D start, end;
        segments[i].GetPoints(start, end);
        positions.push_back(start[0]);
    }
    return positions;
}

TEST(LineSegmentSort, OrdersByStartPositionAlongTheReference) {
    std::vector<std::vector<double>> inputs = {
        {3, 1, 2},
        {},
        {4},
        {2, 1},
        {1, 2},
        {9, -3, 7, 0, 5, 5, 12, -8, 1, 6, 2, 11, -1, 3, 10, 4},
        {1, 2, 3, 4, 5, 6, 7, 8},
        {8, 7, 6, 5, 4, 3, 2, 1},
    };
    for (const std::vector<double>& input : inputs) {
        VELMDynamicArray<Segment> segments = Segments(input);
        VELMSortLineSegments(segments);
        std::vector<double> expected = input;
        // Comparing with an exact sort works because the positions here are either identical or at
        // least 1 apart, so the tolerance never leaves two different values in doubt.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Positions(segments), expected);
    }
}

TEST(LineSegmentSort, SegmentsWithinTheToleranceStayTogetherInSomeOrder) {
    VELMDynamicArray<Segment> segments = Segments({3, 0.00005, 1, 0, 0.00002, -2});
    VELMSortLineSegments(segments);
    std::vector<double> sorted = Positions(segments);
    ASSERT_EQ(sorted.size(), 6u);
    EXPECT_EQ(sorted.front(), -2.0);
    // The values 0, 0.00002 and 0.00005 count as equal to each other in the sort's tolerant
    // comparison, so their mutual order is left open. They must still fill places 1 to 3, between
    // -2 and 1.
    EXPECT_TRUE(std::is_permutation(sorted.begin() + 1, sorted.begin() + 4,
                                    std::vector<double>{0, 0.00002, 0.00005}.begin()));
    EXPECT_EQ(sorted[4], 1.0);
    EXPECT_EQ(sorted[5], 3.0);
}

TEST(LineSegmentSort, ExplicitRangesLeaveTheRestAlone) {
    // The pivot of 0..2 (index 1) is the smallest of the range, so the part left of it is
    // empty: that must not widen the sort to the whole array.
    VELMDynamicArray<Segment> segments = Segments({5, 1, 9, 0, -1});
    // Indices are inclusive at both ends. The middle value 1 moves to the front and nothing is
    // left of it, so the left part becomes 0 to -1; only 5 and 9 remain to be ordered.
    VELMSortLineSegments(segments, 0, 2);
    EXPECT_EQ(Positions(segments), (std::vector<double>{1, 5, 9, 0, -1}));
    VELMSortLineSegments(segments, 2, 4);
    EXPECT_EQ(Positions(segments), (std::vector<double>{1, 5, -1, 0, 9}));
    // A negative first, a last beyond index 4, a negative last and a reversed range must all do
    // nothing. The array is still unsorted as a whole at this point, so an unwanted sort would be
    // visible.
    for (auto range : {std::pair<int, int>{-1, 3}, {0, 5}, {0, -2}, {3, 1}}) {
        VELMSortLineSegments(segments, range.first, range.second);
        EXPECT_EQ(Positions(segments), (std::vector<double>{1, 5, -1, 0, 9}));
    }
}
// The frame-line quicksort as it always ran, with no budget: the order every ordinary input
// must keep.
void PlainQuicksort(VELMDynamicArray<Segment>& s, int first, int last) {
    while (first < last) {
        // A pair is settled by the exact greater-than. Partitioning it with the tolerant
        // less-or-equal would turn 0, 0.00005 into 0.00005, 0, so this branch is part of the order
        // being preserved.
        if (last == first + 1) {
            if (s[first] > s[last]) {
                std::swap(s[first], s[last]);
            }
            return;
        }
        // The middle element becomes the pivot and waits at first while the rest is partitioned.
        // For 3, 1, 2 this gives 1, 3, 2; nothing joins the pivot, and the remaining pair 3, 2 is
        // swapped by the branch above.
        std::swap(s[first], s[first + (last - first) / 2]);
        int boundary = first;
        // Up to boundary, all elements after the pivot compare less-or-equal to it; those between
        // boundary and i do not. Because that comparison is tolerant, an element up to 0.0001
        // above the pivot also goes to the left part.
        for (int i = first + 1; i <= last; ++i) {
            if (s[i] <= s[first]) {
                std::swap(s[++boundary], s[i]);
            }
        }
        // This puts the pivot between the two parts. It is then left out of both, so the ranges
        // shrink even when all elements compare equal.
        std::swap(s[first], s[boundary]);
        PlainQuicksort(s, first, boundary - 1);
        first = boundary + 1;
    }
}

// Frames of columns whose lines are split into rows, every line nudged within the tolerance
// or not, shuffled: runs of up to 100 lines at one position, the most a sane table has.
TEST(LineSegmentSort, OrdinaryFramesKeepThePlainQuicksortsOrderExactly) {
    std::mt19937 random(7);
    for (int trial = 0; trial < 200; ++trial) {
        const int columns = 1 + static_cast<int>(random() % 8);
        const int rows = 1 + static_cast<int>(random() % 100);
        std::vector<double> positions;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                // Nudges reach at most 0.00008, which is below the tolerance, so all lines of one
                // column compare equal while columns stay 10 apart.
                positions.push_back(10.0 * c + (random() % 2 ? 0.00001 * (random() % 9) : 0.0));
            }
        }
        std::shuffle(positions.begin(), positions.end(), random);
        VELMDynamicArray<Segment> sorted = Segments(positions);
        VELMDynamicArray<Segment> expected = Segments(positions);
        VELMSortLineSegments(sorted);
        PlainQuicksort(expected, 0, expected.Count() - 1);
        // The order inside a column depends on the exact sequence of swaps, so a sort that is
        // merely correct would not pass; it has to partition just as the plain version does.
        ASSERT_EQ(Positions(sorted), Positions(expected)) << columns << " x " << rows;
    }
}

// Thousands of lines within the tolerance of each other among distinct ones (a hostile frame):
// the quicksort would go quadratic, so the rest is heap-sorted; the order must still hold.
TEST(LineSegmentSort, HostileRunsWithinTheToleranceStillEndInOrder) {
    std::mt19937 random(11);
    for (int run : {3000, 20000}) {
        std::vector<double> positions;
        for (int i = 0; i < run; ++i) {
            // The long run spans 5.0 to 5.00008, so its members all compare equal, while the 500
            // further positions are spread from -5 to 14.99 in steps of 0.01.
            positions.push_back(5.0 + 0.00001 * (random() % 9));
        }
        for (int i = 0; i < 500; ++i) {
            positions.push_back(static_cast<double>(random() % 2000) / 100.0 - 5.0);
        }
        std::shuffle(positions.begin(), positions.end(), random);
        VELMDynamicArray<Segment> segments = Segments(positions);
        VELMSortLineSegments(segments);
        std::vector<double> sorted = Positions(segments);
        ASSERT_TRUE(std::is_permutation(sorted.begin(), sorted.end(), positions.begin()));
        // no position exceeds a later one by more than the tolerance
        double laterLeast = HUGE_VAL;
        // The scan goes backwards and compares with the least of all later positions, not just
        // with the neighbour. In 0, -0.00009, -0.00018 each neighbouring pair is within the
        // tolerance, yet the first exceeds the last by more than it.
        for (std::size_t i = sorted.size(); i-- > 0;) {
            ASSERT_LE(sorted[i], laterLeast + kTol) << "at " << i << " of " << run;
            laterLeast = std::min(laterLeast, sorted[i]);
        }
    }
}

// The segment class runs its own inline copy of the base library's vector arithmetic; a frame
// laid out with it must land on exactly the same bits, extreme and non-finite values included.
bool SameBits(double a, double b) {
    // Comparing bytes tells 0.0 from -0.0 and accepts two NaNs with the same bits, where the
    // equality operator would do the opposite in both cases.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameBits(const VELMVector& a, const VELMVector& b) {
    return SameBits(a[0], b[0]) && SameBits(a[1], b[1]) && SameBits(a[2], b[2]);
}

TEST(SegmentArithmetic, GivesTheBaseLibrarysBitsForEveryVector) {
    std::vector<VELMVector> vectors = {
        VELMVector(0, 0, 0),           VELMVector(-0.0, 0.0, -0.0),
        VELMVector(1, 0, 0),           VELMVector(0, -5, 0),
        VELMVector(3, 4, 12),          VELMVector(DBL_MAX, DBL_MAX, DBL_MAX),
        VELMVector(-DBL_MAX, 1, 0),    VELMVector(DBL_MIN / 8, 0, 0),
        VELMVector(1e-300, 1e-300, 0), VELMVector(HUGE_VAL, 1, 0),
        VELMVector(1, -HUGE_VAL, 2),   VELMVector(NAN, 1, 2),
        VELMVector(1, NAN, HUGE_VAL),  VELMVector(NAN, NAN, NAN),
        VELMVector(0.1, 0.2, 0.3)};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-60, 60);
    for (int i = 0; i < 2000; ++i) {
        // Components range over about 120 powers of two, so sums mix large and small terms and
        // rounding differences show. Every third vector lies flat, with z = 0.
        vectors.emplace_back(std::ldexp(mantissa(random), exponent(random)),
                             std::ldexp(mantissa(random), exponent(random)),
                             i % 3 == 0 ? 0.0 : std::ldexp(mantissa(random), exponent(random)));
    }
    for (std::size_t i = 0; i < vectors.size(); ++i) {
        const VELMVector& a = vectors[i];
        // There are 15 listed and 2000 random vectors. Since 7 shares no factor with 2015, this
        // index reaches each vector exactly once as the second operand; vector 0, for example, is
        // paired with vector 3.
        const VELMVector& b = vectors[(i * 7 + 3) % vectors.size()];
        const VELMPoint3D p(a[0], a[1], a[2]);
        const VELMPoint3D q(b[0], b[1], b[2]);
        // Normalize changes its object, so it runs on a copy and leaves a intact for the checks
        // that follow.
        VELMVector normalized = a;
        normalized.Normalize();
        EXPECT_TRUE(SameBits(velm_bodies::Normalized(a), normalized)) << i;
        EXPECT_TRUE(SameBits(velm_bodies::Dot(a, b), a * b)) << i;
        EXPECT_TRUE(SameBits(velm_bodies::Cross(a, b), a ^ b)) << i;
        EXPECT_TRUE(SameBits(velm_bodies::LengthOf(a), a.Length())) << i;
        EXPECT_TRUE(SameBits(velm_bodies::Difference(p, q), p - q)) << i;
        EXPECT_TRUE(SameBits(velm_bodies::Distance(p, q), p.DistanceTo(q))) << i;
        // The point p has the same coordinates as a, so its position along b must equal the dot
        // product of a and b, down to the last bit.
        EXPECT_TRUE(SameBits(velm_bodies::Position(p, b), a * b)) << i;
    }
}

} // namespace

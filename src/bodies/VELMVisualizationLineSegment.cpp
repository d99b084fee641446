// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationLineSegment.h"

#include <cfloat>
#include <cmath>

#include "Gk_Func.h"
#include "bodies/VELMNarrowFloat.h"
#include "bodies/VELMSegmentArithmetic.h"

namespace {
// The right angle as the frame-line test has always compared it: the double nearest 1.5707964,
// 7.3e-8 above pi/2.
constexpr double kRightAngle = 1.5707964;
// The bounds of IsOrthogonal's shortcut, a tenth of the tolerance apart from it, and a least
// cross length that keeps their products far from underflow.
constexpr double kSurelyInside = 0.9e-4;
constexpr double kSurelyOutside = 1.1e-4;
constexpr double kFarFromUnderflow = 1e-280;

float ToFloat(double x) {
    return VELMNarrowToFloat(x);
}

using velm_bodies::Cross;
using velm_bodies::Difference;
using velm_bodies::Distance;
using velm_bodies::Dot;
using velm_bodies::LengthOf;
// A zero or non-finite vector stays as it is; that is the segment's answer for it too.
using velm_bodies::Normalized;
using velm_bodies::Position;
} // namespace

const double VELMVisualizationLineSegment::VELM_VIS_LINE_SEG_TOL = 0.0001;

VELMVisualizationLineSegment::VELMVisualizationLineSegment()
    : m_startPoint(DBL_MAX, DBL_MAX, DBL_MAX), m_endPoint(DBL_MAX, DBL_MAX, DBL_MAX),
      m_direction(Normalized(VELMVector(DBL_MAX, DBL_MAX, DBL_MAX))),
      m_referenceDirection(Normalized(VELMVector(DBL_MAX, DBL_MAX, DBL_MAX))) {}

VELMVisualizationLineSegment::VELMVisualizationLineSegment(const VELMPoint3D& startPoint,
                                                           const VELMPoint3D& endPoint,
                                                           const VELMVector& reference)
    : m_startPoint(startPoint), m_endPoint(endPoint),
      m_direction(Normalized(Difference(endPoint, startPoint))),
      m_referenceDirection(Normalized(reference)) {}

VELMVisualizationLineSegment::VELMVisualizationLineSegment(
    const VELMVisualizationLineSegment& other) noexcept
    : m_startPoint(other.m_startPoint), m_endPoint(other.m_endPoint),
      m_direction(other.m_direction), m_referenceDirection(other.m_referenceDirection) {}

VELMVisualizationLineSegment&
VELMVisualizationLineSegment::operator=(const VELMVisualizationLineSegment& other) {
    if (this != &other) {
        m_startPoint = other.m_startPoint;
        m_endPoint = other.m_endPoint;
        m_direction = other.m_direction;
        m_referenceDirection = other.m_referenceDirection;
    }
    return *this;
}

VELMVisualizationLineSegment::~VELMVisualizationLineSegment() = default;

VELMResult VELMVisualizationLineSegment::GetPoints(VELMPoint3D& startPoint, VELMPoint3D& endPoint) {
    startPoint = m_startPoint;
    endPoint = m_endPoint;
    return VELM_RESULT_SUCCESS;
}

float VELMVisualizationLineSegment::GetLineLength() const {
    return ToFloat(Distance(m_startPoint, m_endPoint));
}

VELMPoint3D VELMVisualizationLineSegment::GetMidPoint() const {
    return VELMPoint3D((m_endPoint[0] + m_startPoint[0]) * 0.5,
                       (m_endPoint[1] + m_startPoint[1]) * 0.5,
                       (m_endPoint[2] + m_startPoint[2]) * 0.5);
}

VELMResult VELMVisualizationLineSegment::GetEndPointDistances(const VELMPoint3D& point,
                                                              float& nearer, float& farther) const {
    float toStart = ToFloat(Distance(point, m_startPoint));
    float toEnd = ToFloat(Distance(point, m_endPoint));
    if (!(toStart > toEnd)) {
        nearer = toStart;
        farther = toEnd;
    } else {
        nearer = toEnd;
        farther = toStart;
    }
    return VELM_RESULT_SUCCESS;
}

float VELMVisualizationLineSegment::GetClosestPointDistance(const VELMPoint3D& point) const {
    float nearer = 0.0f;
    float farther = 0.0f;
    GetEndPointDistances(point, nearer, farther);
    return nearer;
}

VELMPoint3D VELMVisualizationLineSegment::GetClosestPoint(const VELMPoint3D& point) const {
    float toStart = ToFloat(Distance(point, m_startPoint));
    float toEnd = ToFloat(Distance(point, m_endPoint));
    return toStart == toEnd ? m_endPoint : m_startPoint;
}

VELMResult VELMVisualizationLineSegment::GetMargins(const VELMPoint3D& point,
                                                    float& referenceMargin,
                                                    float& directionMargin) const {
    double toStart = Distance(point, m_startPoint);
    double toEnd = Distance(point, m_endPoint);
    VELMPoint3D mid = GetMidPoint();
    double toMid = Distance(point, mid);

    // The end point is tested first, so it wins when both ends are nearer than the middle.
    VELMPoint3D base = mid;
    if (toMid > toEnd) {
        base = m_endPoint;
    } else if (toMid > toStart) {
        base = m_startPoint;
    }
    const VELMVector d = Difference(point, base);
    referenceMargin = ToFloat(std::fabs(Dot(d, m_referenceDirection)));
    directionMargin = ToFloat(std::fabs(Dot(d, m_direction)));
    return VELM_RESULT_SUCCESS;
}

VELMPoint3D VELMVisualizationLineSegment::GetResolvedPoint(const VELMPoint3D& point,
                                                           float referenceMargin,
                                                           float directionMargin) const {
    VELMPoint3D resolved = GetClosestPoint(point);
    resolved = ResolvePointToMargin(resolved, m_referenceDirection, referenceMargin);
    resolved = ResolvePointToMargin(resolved, m_direction, directionMargin);
    return resolved;
}

bool VELMVisualizationLineSegment::IsOrthogonal(const VELMVector& vector) {
    // The angle is atan2(c, d) of c = |direction x vector| and d = direction . vector, that is
    // pi/2 - atan(d / c), and kRightAngle lies 7.3e-8 above pi/2. So |d| <= 0.9e-4 c puts the
    // angle well inside the tolerance and |d| >= 1.1e-4 c well outside it; only between the
    // two, or for values near underflow or not finite, is the atan2 worth its cost.
    const double across = LengthOf(Cross(m_direction, vector));
    const double along = std::fabs(Dot(m_direction, vector));
    // Parallel (or a zero vector): the angle is 0, pi or NaN, none of them near a right angle.
    if (across == 0.0) {
        return false;
    }
    if (across >= kFarFromUnderflow && std::isfinite(across) && std::isfinite(along)) {
        if (along <= kSurelyInside * across) {
            return true;
        }
        if (along >= kSurelyOutside * across) {
            return false;
        }
    }
    return Gk_Func::equal(m_direction.AngleTo(vector), kRightAngle, VELM_VIS_LINE_SEG_TOL);
}

bool VELMVisualizationLineSegment::IsCellEdge(const VELMPoint3D& point, float cellWidth) const {
    float length = GetLineLength();
    float halfWidth = cellWidth * 0.5f;
    if (!Gk_Func::equal(static_cast<double>(length), static_cast<double>(cellWidth),
                        VELM_VIS_LINE_SEG_TOL) &&
        !Gk_Func::equal(static_cast<double>(length), static_cast<double>(halfWidth),
                        VELM_VIS_LINE_SEG_TOL)) {
        return false;
    }
    double t = Position(point, m_direction);
    double t0 = Position(m_startPoint, m_direction);
    double t1 = Position(m_endPoint, m_direction);
    return (t0 < t && t < t1) || (t1 < t && t < t0);
}

bool VELMVisualizationLineSegment::operator==(const VELMVisualizationLineSegment& other) const {
    double mine = 0.0;
    double theirs = 0.0;
    GetOperands(other, mine, theirs);
    return Gk_Func::equal(mine, theirs, VELM_VIS_LINE_SEG_TOL);
}

bool VELMVisualizationLineSegment::operator<(const VELMVisualizationLineSegment& other) const {
    double mine = 0.0;
    double theirs = 0.0;
    GetOperands(other, mine, theirs);
    return theirs > mine;
}

bool VELMVisualizationLineSegment::operator<=(const VELMVisualizationLineSegment& other) const {
    double mine = 0.0;
    double theirs = 0.0;
    GetOperands(other, mine, theirs);
    return Gk_Func::lesseq(mine, theirs, VELM_VIS_LINE_SEG_TOL);
}

bool VELMVisualizationLineSegment::operator>(const VELMVisualizationLineSegment& other) const {
    double mine = 0.0;
    double theirs = 0.0;
    GetOperands(other, mine, theirs);
    return mine > theirs;
}

VELMResult VELMVisualizationLineSegment::GetOperands(const VELMVisualizationLineSegment& other,
                                                     double& mine, double& theirs) const {
    mine = Position(m_startPoint, m_referenceDirection);
    theirs = Position(other.m_startPoint, m_referenceDirection);
    return VELM_RESULT_SUCCESS;
}

VELMPoint3D VELMVisualizationLineSegment::ResolvePointToMargin(const VELMPoint3D& point,
                                                               VELMVector vector,
                                                               float margin) const {
    // Only the sign of each component counts: a diagonal vector moves the point by the whole
    // margin on both of its axes, which keeps a cell's offset exact for axis-aligned frames.
    VELMPoint3D moved = point;
    for (int i = 0; i < 3; ++i) {
        if (Gk_Func::equal(vector[i], 0.0, VELM_VIS_LINE_SEG_TOL)) {
            continue;
        }
        if (vector[i] > 0.0) {
            moved[i] += margin;
        } else if (vector[i] < 0.0) {
            moved[i] -= margin;
        }
    }
    return moved;
}

float VELMVisualizationLineSegment::GetDirectionalMargin(const VELMPoint3D& point) const {
    return ToFloat(std::fabs(Position(point, m_referenceDirection)));
}

float VELMVisualizationLineSegment::GetOrthogonalMargin(const VELMPoint3D& point) const {
    return ToFloat(std::fabs(Position(point, m_direction)));
}

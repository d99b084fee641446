// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMPoint3D.h"
#include "VELMResult.h"
#include "VELMVisualizationRepExport.h"

// One straight line of an annotation frame, as the text layout finds it among the frame's
// wires: two end points, the unit direction from start to end, and a unit reference direction
// (the layout gives it the direction of the text being laid out). A plain value: not counted,
// copied freely, kept by value in arrays.
//
// Arithmetic is in double; distances and margins come back as float. Every tolerant test uses
// VELM_VIS_LINE_SEG_TOL. The position of a point along a vector is the dot product of the
// point, taken as a vector from the origin, with that vector.
class VELM_VISREP_API VELMVisualizationLineSegment {
public:
    // Both points at (DBL_MAX, DBL_MAX, DBL_MAX), both vectors that triple normalised.
    VELMVisualizationLineSegment();
    // Direction: endPoint - startPoint, normalised; reference: reference, normalised. A
    // zero-length segment or a zero reference is taken as it is, and its vector stays as
    // VELMVector::Normalize leaves it.
    VELMVisualizationLineSegment(const VELMPoint3D& startPoint, const VELMPoint3D& endPoint,
                                 const VELMVector& reference);
    VELMVisualizationLineSegment(const VELMVisualizationLineSegment& other) noexcept;
    VELMVisualizationLineSegment& operator=(const VELMVisualizationLineSegment& other);
    virtual ~VELMVisualizationLineSegment();

    // Copies of the start and end points; always SUCCESS.
    VELMResult GetPoints(VELMPoint3D& startPoint, VELMPoint3D& endPoint);
    float GetLineLength() const;
    VELMPoint3D GetMidPoint() const;
    // The distances from point to the two end points, smaller first; always SUCCESS.
    VELMResult GetEndPointDistances(const VELMPoint3D& point, float& nearer, float& farther) const;
    // The smaller of the two end-point distances.
    float GetClosestPointDistance(const VELMPoint3D& point) const;
    // The start point, or the end point when point is equally far (in float) from both. This is
    // not the nearer end point: the layout relies on always measuring from the start point, and
    // on a point halfway along a line landing at its end.
    VELMPoint3D GetClosestPoint(const VELMPoint3D& point) const;
    // How far point lies from the segment's base point (the nearest of start, middle and end,
    // the end winning ties with the start), as absolute distances along the reference direction
    // and along the direction; always SUCCESS.
    VELMResult GetMargins(const VELMPoint3D& point, float& referenceMargin,
                          float& directionMargin) const;
    // GetClosestPoint(point) moved by the full referenceMargin on every axis where the reference
    // direction has a component, then by directionMargin likewise for the direction.
    VELMPoint3D GetResolvedPoint(const VELMPoint3D& point, float referenceMargin,
                                 float directionMargin) const;
    // True when the angle between the direction and vector is within the tolerance of
    // 1.5707964 radians.
    bool IsOrthogonal(const VELMVector& vector);
    // True when the length is cellWidth or half of it (within the tolerance) and point's
    // position along the direction lies strictly between those of the end points.
    bool IsCellEdge(const VELMPoint3D& point, float cellWidth) const;

    // Order by the positions of the start points along the left operand's reference direction.
    // == and <= allow the tolerance, < and > do not.
    bool operator==(const VELMVisualizationLineSegment& other) const;
    bool operator<(const VELMVisualizationLineSegment& other) const;
    bool operator<=(const VELMVisualizationLineSegment& other) const;
    bool operator>(const VELMVisualizationLineSegment& other) const;

private:
    // 0.0001: the tolerance of every comparison of the class.
    static const double VELM_VIS_LINE_SEG_TOL;

    // mine: this start point's position along this reference direction; theirs: the other
    // start point's position along the same vector.
    VELMResult GetOperands(const VELMVisualizationLineSegment& other, double& mine,
                           double& theirs) const;
    VELMPoint3D ResolvePointToMargin(const VELMPoint3D& point, VELMVector vector,
                                     float margin) const;
    // |position of point along the reference direction|.
    float GetDirectionalMargin(const VELMPoint3D& point) const;
    // |position of point along the direction|.
    float GetOrthogonalMargin(const VELMPoint3D& point) const;

    VELMPoint3D m_startPoint;
    VELMPoint3D m_endPoint;
    VELMVector m_direction;
    VELMVector m_referenceDirection;
};

// SPDX-License-Identifier: Apache-2.0
#include "readers/StepAnnotationCurves.h"

#include <GCPnts_TangentialDeflection.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_CompositeCurve.hxx>
#include <StepGeom_CompositeCurveSegment.hxx>
#include <StepGeom_Curve.hxx>
#include <StepGeom_HArray1OfCartesianPoint.hxx>
#include <StepGeom_HArray1OfCompositeCurveSegment.hxx>
#include <StepGeom_Polyline.hxx>
#include <StepShape_GeometricSet.hxx>
#include <StepShape_GeometricSetSelect.hxx>
#include <StepShape_HArray1OfGeometricSetSelect.hxx>
#include <StepToGeom.hxx>

#include "readers/StepGuard.h"

namespace velmscene {
namespace step {
namespace {

// Turns one curve item into point chains for the caller's CurvePolylines. Item unpacks geometric
// sets and starts a fresh chain for each curve. Curve then copies polylines point by point, sends
// composites back through itself segment by segment, and has Open CASCADE convert and sample the
// rest. The segments of a composite append to the same chain, so their shared ends merge. A
// refusal is recorded as a problem and returned as false, and Item then drops the chain.
// DiscretiseCurves runs this once per item and reads any3d afterwards to decide whether the result
// is planar.
struct Discretiser {
    // The model handle and out are held by reference, so a Discretiser must not outlive the call
    // that made it.
    const Handle(StepData_StepModel) & model;
    double deflection;
    double angular;
    CurvePolylines& out;
    // Set and never cleared: one three-dimensional curve makes the whole item count as non-planar,
    // even when that curve is dropped later for another reason.
    bool any3d = false;

    void Problem(const Handle(Standard_Transient) & entity, const std::string& what) {
        out.problems.push_back("#" + std::to_string(model->IdentLabel(entity)) + ": " + what);
    }

    // Appends the points of a discretisation, reversed when the curve runs against its sense.
    void Append(const GCPnts_TangentialDeflection& points, bool sameSense,
                std::vector<gp_Pnt>& chain) {
        const int count = points.NbPoints();
        // Open CASCADE counts points from 1. With 4 points and the sense reversed, i = 1 takes
        // point 4 and i = 4 takes point 1.
        for (int i = 1; i <= count; ++i) {
            const gp_Pnt p = points.Value(sameSense ? i : count + 1 - i);
            // A segment's first point is the previous segment's last.
            if (chain.empty() || chain.back().Distance(p) > Precision::Confusion()) {
                chain.push_back(p);
            }
        }
    }

    // One curve, appended to chain; false (with a problem) when it cannot be discretised.
    bool Curve(const Handle(StepGeom_Curve) & curve, bool sameSense, int depth,
               std::vector<gp_Pnt>& chain) {
        // Polylines are caught before any conversion, so that their own points are kept instead of
        // being sampled.
        if (auto polyline = Handle(StepGeom_Polyline)::DownCast(curve)) {
            return Polyline(polyline, sameSense, chain);
        }
        if (auto composite = Handle(StepGeom_CompositeCurve)::DownCast(curve)) {
            return Composite(composite, sameSense, depth, chain);
        }
        // Open CASCADE's conversions follow the curve's references unchecked: a fault there
        // costs the curve.
        Handle(Geom_Curve) geometry;
        Handle(Geom2d_Curve) geometry2d;
        std::string fault;
        if (!RunGuarded(
                [&] {
                    geometry = StepToGeom::MakeCurve(curve);
                    // A null result without a fault means there is no three-dimensional form, so
                    // the two-dimensional conversion is tried before giving up.
                    if (geometry.IsNull()) {
                        geometry2d = StepToGeom::MakeCurve2d(curve);
                    }
                },
                fault)) {
            Problem(curve, "Open CASCADE failed on it (" + fault + ")");
            return false;
        }
        if (geometry) {
            const GeomAdaptor_Curve adaptor(geometry);
            // An untrimmed line has infinite parameters and cannot be sampled, whereas a trimmed
            // one has finite ends and passes.
            if (Precision::IsInfinite(adaptor.FirstParameter()) ||
                Precision::IsInfinite(adaptor.LastParameter())) {
                Problem(curve, "an unbounded curve cannot be drawn");
                return false;
            }
            // The constructor takes the angular deflection before the chordal one. Both are
            // doubles, so swapping them would compile and only change the sampling.
            Append(GCPnts_TangentialDeflection(adaptor, angular, deflection), sameSense, chain);
            any3d = true;
            return true;
        }
        if (geometry2d) {
            const Geom2dAdaptor_Curve adaptor(geometry2d);
            if (Precision::IsInfinite(adaptor.FirstParameter()) ||
                Precision::IsInfinite(adaptor.LastParameter())) {
                Problem(curve, "an unbounded curve cannot be drawn");
                return false;
            }
            // any3d stays as it was: a two-dimensional curve does not speak against a planar
            // result.
            Append(GCPnts_TangentialDeflection(adaptor, angular, deflection), sameSense, chain);
            return true;
        }
        Problem(curve, std::string("a ") + curve->DynamicType()->Name() + " cannot be drawn");
        return false;
    }

    bool Polyline(const Handle(StepGeom_Polyline) & polyline, bool sameSense,
                  std::vector<gp_Pnt>& chain) {
        // The list's handle is tested before its length is asked for, so a polyline without a list
        // counts as having no points.
        const int count = polyline->Points().IsNull() ? 0 : polyline->NbPoints();
        if (count < 2) {
            Problem(polyline, "polyline of fewer than two points");
            return false;
        }
        for (int i = 1; i <= count; ++i) {
            const Handle(StepGeom_CartesianPoint) point =
                polyline->PointsValue(sameSense ? i : count + 1 - i);
            if (point.IsNull() || point->NbCoordinates() < 2) {
                Problem(polyline, "polyline with a malformed point");
                return false;
            }
            // A point with two coordinates lands at z = 0. A single point with three is enough to
            // mark the item three-dimensional.
            const bool flat = point->NbCoordinates() == 2;
            any3d = any3d || !flat;
            const gp_Pnt p(point->CoordinatesValue(1), point->CoordinatesValue(2),
                           flat ? 0.0 : point->CoordinatesValue(3));
            // The same merging as in Append, which also joins this polyline to a preceding
            // composite segment. Two coincident points pass the count test above yet add one point
            // at most; Item drops a chain that short without a problem.
            if (chain.empty() || chain.back().Distance(p) > Precision::Confusion()) {
                chain.push_back(p);
            }
        }
        return true;
    }

    bool Composite(const Handle(StepGeom_CompositeCurve) & composite, bool sameSense, int depth,
                   std::vector<gp_Pnt>& chain) {
        // Item starts at depth 0 and each nesting adds 1, so depth 8 still passes and 9 is
        // refused. This also ends the recursion when a composite contains itself.
        if (depth > 8) {
            Problem(composite, "composite curves nest deeper than 8");
            return false;
        }
        const int count = composite->Segments().IsNull() ? 0 : composite->NbSegments();
        if (count == 0) {
            Problem(composite, "composite curve of no segments");
            return false;
        }
        for (int i = 1; i <= count; ++i) {
            // A composite run backwards needs its segments in reverse order as well as each one
            // reversed; otherwise the ends would not meet.
            const Handle(StepGeom_CompositeCurveSegment) segment =
                composite->SegmentsValue(sameSense ? i : count + 1 - i);
            if (segment.IsNull() || segment->ParentCurve().IsNull()) {
                Problem(composite, "composite curve segment without its curve");
                return false;
            }
            // Two reversals cancel out: a segment with sense false in a composite run with sense
            // false gives false == false, so its curve runs forwards.
            if (!Curve(segment->ParentCurve(), segment->SameSense() == sameSense, depth + 1,
                       chain)) {
                // One failed segment gives up the whole composite, so no chain with a gap is
                // drawn.
                return false;
            }
        }
        return true;
    }

    void Item(const Handle(Standard_Transient) & item) {
        if (auto set = Handle(StepShape_GeometricSet)::DownCast(item)) {
            const int count = set->Elements().IsNull() ? 0 : set->NbElements();
            if (count == 0) {
                Problem(item, "geometric set of no elements");
            }
            for (int i = 1; i <= count; ++i) {
                Handle(StepGeom_Curve) curve = set->ElementsValue(i).Curve();
                if (curve.IsNull()) {
                    // Points and surfaces draw nothing in an annotation.
                    continue;
                }
                // Each member goes through Item on its own and gets its own chain, so a member
                // that fails does not cost the others.
                Item(curve);
            }
            return;
        }
        auto curve = Handle(StepGeom_Curve)::DownCast(item);
        if (curve.IsNull()) {
            Problem(item, std::string("a ") + item->DynamicType()->Name() + " is no curve");
            return;
        }
        std::vector<gp_Pnt> chain;
        // The sampling in Append runs outside RunGuarded, so its Open CASCADE exceptions are
        // caught here. The unfinished chain is lost, but the remaining members of a set still go
        // on.
        try {
            if (Curve(curve, true, 0, chain) && chain.size() >= 2) {
                out.polylines.push_back(std::move(chain));
            }
        } catch (const Standard_Failure& failure) {
            Problem(item, std::string("Open CASCADE cannot discretise it: ") +
                              failure.GetMessageString());
        }
    }
};

} // namespace

// A null item gives false. A geometric set gives true even if it holds only points, and then
// yields no polylines.
bool IsCurveItem(const Handle(Standard_Transient) & item) {
    return !item.IsNull() && (item->IsKind(STANDARD_TYPE(StepGeom_Curve)) ||
                              item->IsKind(STANDARD_TYPE(StepShape_GeometricSet)));
}

void DiscretiseCurves(const Handle(StepData_StepModel) & model,
                      const Handle(Standard_Transient) & item, double deflection,
                      double angularDeflection, CurvePolylines& out) {
    Discretiser discretiser{model, deflection, angularDeflection, out};
    discretiser.Item(item);
    // An item that yielded no polyline is not called planar. This flag is overwritten while
    // polylines and problems are appended, so out should be fresh for each item.
    out.planar = !out.polylines.empty() && !discretiser.any3d;
}

} // namespace step
} // namespace velmscene

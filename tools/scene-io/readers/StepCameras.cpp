// SPDX-License-Identifier: Apache-2.0
#include "readers/StepCameras.h"

#include <array>
#include <cmath>

#include <Interface_Check.hxx>
#include <StepData_StepModel.hxx>
#include <StepGeom_Axis2Placement.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepGeom_CartesianPoint.hxx>
#include <StepGeom_Direction.hxx>
#include <StepGeom_Plane.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <StepVisual_CameraModelD3MultiClipping.hxx>
#include <StepVisual_CameraModelD3MultiClippingIntersection.hxx>
#include <StepVisual_CameraModelD3MultiClippingUnion.hxx>
#include <StepVisual_HArray1OfCameraModelD3MultiClippingInterectionSelect.hxx>
#include <StepVisual_HArray1OfCameraModelD3MultiClippingUnionSelect.hxx>
#include <StepVisual_PlanarBox.hxx>
#include <StepVisual_ViewVolume.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TCollection_HAsciiString.hxx>

namespace velmscene {
namespace step {
namespace {

using Vec = std::array<double, 3>;

double Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A negative t steps backwards along direction, which is how ReadFrame and ReadCamera take away
// the part of a vector that lies along an axis.
Vec Along(const Vec& from, const Vec& direction, double t) {
    return {from[0] + t * direction[0], from[1] + t * direction[1], from[2] + t * direction[2]};
}

Vec Minus(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The unit vector of v; false for a zero or non-finite one.
bool Normalise(Vec& v) {
    // The length is tested before the division, so v is unchanged when this fails. The negated
    // comparison also catches NaN, and the finite test catches squares that overflow. For instance
    // {0, 3, 4} has length 5 and becomes {0, 0.6, 0.8}.
    const double length = std::sqrt(Dot(v, v));
    if (!(length > 0) || !std::isfinite(length)) {
        return false;
    }
    for (double& c : v) {
        c /= length;
    }
    return true;
}

void Store(const Vec& v, double* out) {
    out[0] = v[0];
    out[1] = v[1];
    out[2] = v[2];
}

// Three finite numbers, as a point's coordinates or a direction's ratios give them.
bool Triple(const Handle(TColStd_HArray1OfReal) & values, Vec& out) {
    // A point of two coordinates is refused rather than padded with a zero. The array is read from
    // its own lower bound, whatever that is. On failure out may already hold the first numbers, so
    // callers use it only after true.
    if (values.IsNull() || values->Length() != 3) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        out[static_cast<std::size_t>(i)] = values->Value(values->Lower() + i);
        if (!std::isfinite(out[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    return true;
}

// A placement's location and right-handed unit axes: w its axis, u its reference direction
// made square to w, v = w x u. The axis and the reference direction default to z and x.
struct Frame {
    Vec origin{}, u{}, v{}, w{};
};

// Open CASCADE's first fault in reading an entity, empty when it found none. An optional
// reference of the wrong type is read as unset: only the fault tells.
std::string Fault(const Handle(StepData_StepModel) & entities,
                  const Handle(Standard_Transient) & entity) {
    // An entity the model does not number has no check to look up, and so counts as having no
    // fault.
    const int number = entities->Number(entity);
    if (number == 0) {
        return "";
    }
    const Handle(Interface_Check) check = entities->Check(number, Standard_True);
    return check.IsNull() || !check->HasFailed() ? "" : check->CFail(1);
}

// Fills frame from a placement. On false, why is the tail of a sentence whose subject the caller
// puts in front ("its view reference system has a zero axis"), and frame may be half filled.
bool ReadFrame(const Handle(StepData_StepModel) & entities,
               const Handle(StepGeom_Axis2Placement3d) & placement, Frame& frame,
               std::string& why) {
    if (placement.IsNull()) {
        why = "has no axis placement";
        return false;
    }
    // This must come before the optional axes are looked at: an axis of the wrong type would
    // otherwise look unset, and the default z would silently take its place.
    const std::string fault = Fault(entities, placement);
    if (!fault.empty()) {
        why = "#" + std::to_string(entities->IdentLabel(placement)) + " is faulty (" + fault + ")";
        return false;
    }
    if (placement->Location().IsNull() ||
        !Triple(placement->Location()->Coordinates(), frame.origin)) {
        why = "has no location of 3 coordinates";
        return false;
    }
    // These defaults stay only where the placement says it has no axis or no reference direction;
    // one that is announced but unreadable is an error, not a default.
    frame.w = {0, 0, 1};
    Vec x{1, 0, 0};
    if (placement->HasAxis() &&
        (placement->Axis().IsNull() || !Triple(placement->Axis()->DirectionRatios(), frame.w))) {
        why = "has an axis that is no direction of 3 ratios";
        return false;
    }
    if (placement->HasRefDirection() &&
        (placement->RefDirection().IsNull() ||
         !Triple(placement->RefDirection()->DirectionRatios(), x))) {
        why = "has a reference direction that is no direction of 3 ratios";
        return false;
    }
    if (!Normalise(frame.w)) {
        why = "has a zero axis";
        return false;
    }
    // Taking away the part of x along w leaves the part square to it, which needs w to be of unit
    // length already. With w = {0, 0, 1}, x = {1, 0, 1} gives {1, 0, 0}, while x = {0, 0, 2}
    // leaves zero and is refused as parallel.
    frame.u = Along(x, frame.w, -Dot(x, frame.w));
    if (!Normalise(frame.u)) {
        why = "has a reference direction parallel to its axis";
        return false;
    }
    // Both factors are unit vectors at right angles, so the product needs no normalising. With the
    // default axes, z cross x gives y.
    frame.v = Cross(frame.w, frame.u);
    return true;
}

// The planes a clipping list names, nested intersections and unions included; members that
// are null count as bad. Depth-bounded: the entity model may hold a cycle.
template <typename List>
void CollectPlanes(const Handle(List) & list, int depth,
                   std::vector<Handle(StepGeom_Plane)>& planes, int& bad) {
    // Lists at depths 0 to 16 are read. A missing list, or one nested deeper, adds neither planes
    // nor bad members, so a cycle ends here without a count of its own.
    if (list.IsNull() || depth > 16) {
        return;
    }
    for (int i = list->Lower(); i <= list->Upper(); ++i) {
        const Handle(Standard_Transient) member = list->Value(i).Value();
        // DownCast gives a null handle for another type and for a null member alike, so both fall
        // through the chain to the last branch and are counted there. A plane named twice is
        // collected twice.
        if (Handle(StepGeom_Plane) plane = Handle(StepGeom_Plane)::DownCast(member)) {
            planes.push_back(plane);
        } else if (Handle(StepVisual_CameraModelD3MultiClippingIntersection) intersection = Handle(
                       StepVisual_CameraModelD3MultiClippingIntersection)::DownCast(member)) {
            CollectPlanes(intersection->ShapeClipping(), depth + 1, planes, bad);
        } else if (Handle(StepVisual_CameraModelD3MultiClippingUnion) join =
                       Handle(StepVisual_CameraModelD3MultiClippingUnion)::DownCast(member)) {
            CollectPlanes(join->ShapeClipping(), depth + 1, planes, bad);
        } else {
            ++bad;
        }
    }
}

// The camera of one camera model; false, with why, when it gives none.
bool ReadCamera(const Handle(StepData_StepModel) & entities,
                const Handle(StepVisual_CameraModelD3) & model, StepCamera& camera,
                std::string& why) {
    // Works out the camera in steps: the frame, the projection point, the window, then the eye's
    // place along the frame's w. Some fields may already be set when a late step fails, so a
    // caller goes by the result and not by the fields.
    Frame frame;
    std::string reason;
    if (!ReadFrame(entities, model->ViewReferenceSystem(), frame, reason)) {
        why = "its view reference system " + reason;
        return false;
    }
    const Handle(StepVisual_ViewVolume) volume = model->PerspectiveOfVolume();
    if (volume.IsNull()) {
        why = "it has no view volume";
        return false;
    }
    Vec point{};
    if (volume->ProjectionPoint().IsNull() ||
        !Triple(volume->ProjectionPoint()->Coordinates(), point)) {
        why = "its view volume has no projection point of 3 coordinates";
        return false;
    }
    const Handle(StepVisual_PlanarBox) window = volume->ViewWindow();
    // The sizes are compared in negated form so that NaN is refused along with zero and negative
    // values; infinity needs the separate finite tests.
    if (window.IsNull() || !(window->SizeInX() > 0) || !(window->SizeInY() > 0) ||
        !std::isfinite(window->SizeInX()) || !std::isfinite(window->SizeInY())) {
        why = "its view volume has no view window of a positive size";
        return false;
    }
    const double planeDistance = volume->ViewPlaneDistance();
    if (!std::isfinite(planeDistance)) {
        why = "its view plane distance is not finite";
        return false;
    }
    // The projection point belongs in the view reference system, yet some writers give it in
    // model coordinates. Either way it should lie on the line of sight: the reading that puts
    // it nearer is taken, the reference system's on a tie (a point at its origin, say). A
    // point off the line (an oblique projection) is taken at its distance along the line.
    const Vec relative = Minus(point, frame.origin);
    // Here the point is read as model coordinates: worldAlong is its signed distance along w from
    // the frame's origin, and off is what remains, its offset from the line of sight.
    const double worldAlong = Dot(relative, frame.w);
    const Vec off = Along(relative, frame.w, -worldAlong);
    // Compares the point's distance from the line under each reading. With the origin at {100, 0,
    // 0} and w = z, the point {100, 0, 50} is 100 off as a local point and 0 off as a model point,
    // so it is taken as model coordinates. The point {0, 0, 50} is 0 off locally and 100 off in
    // the model, so it is taken as local. Both give eyeAlong = 50.
    const bool inModel = std::hypot(point[0], point[1]) > std::sqrt(Dot(off, off));
    const double eyeAlong = inModel ? worldAlong : point[2];
    // The eye looks towards the view plane; an eye on the plane looks along -w, the standard's
    // w pointing at the viewer.
    const double toPlane = planeDistance - eyeAlong;
    // With the view plane at 0 and the eye at 50, toPlane is -50: the camera looks along -w and
    // its distance is 50. With the plane at 80, it looks along w from a distance of 30.
    Vec look = frame.w;
    if (!(toPlane > 0)) {
        look = {-frame.w[0], -frame.w[1], -frame.w[2]};
    }
    camera.perspective = volume->ProjectionType() == StepVisual_copCentral;
    camera.width = window->SizeInX();
    camera.distance = std::fabs(toPlane);
    if (camera.perspective) {
        // At distance 0 the angle below would come out as 180 degrees whatever the width, so there
        // is no usable perspective. A parallel projection has no such limit and may keep distance
        // 0.
        if (!(camera.distance > 0)) {
            why = "its central projection has the eye on the view plane";
            return false;
        }
        // Half the width over the distance is the tangent of half the angle. A width of 2 seen
        // from a distance of 1 gives 45 degrees for the half and 90 for the whole.
        camera.angle = 2.0 * std::atan2(0.5 * camera.width, camera.distance) * 180.0 / M_PI;
    }
    // The eye is rebuilt from its distance along the line, not copied from the projection point.
    // This puts it in model coordinates under either reading and drops any sideways offset.
    Store(Along(frame.origin, frame.w, eyeAlong), camera.eye);
    Store(look, camera.look);
    // v is square to w, so it is square to look as well, whether or not look was turned round.
    Store(frame.v, camera.up);
    return true;
}

// The first clipping plane of a camera with clipping; the others are counted and warned of,
// since a capture holds one plane.
void ReadClipping(const Handle(StepVisual_CameraModelD3MultiClipping) & model, int fileId,
                  const Handle(StepData_StepModel) & entities, StepCamera& camera,
                  std::vector<std::string>& warnings) {
    // Needs camera.name to be set, since every warning quotes it. The camera stays usable whatever
    // is found here.
    std::vector<Handle(StepGeom_Plane)> planes;
    int bad = 0;
    CollectPlanes(model->ShapeClipping(), 0, planes, bad);
    const std::string where = "#" + std::to_string(fileId) + ": camera model '" + camera.name + "'";
    if (bad > 0) {
        warnings.push_back(where + ": " + std::to_string(bad) +
                           " of its clipping members neither a plane nor an intersection or "
                           "union of planes; left out");
    }
    for (const Handle(StepGeom_Plane) & plane : planes) {
        Frame frame;
        std::string why;
        const int planeId = entities->IdentLabel(plane);
        // A faulty plane is skipped before the count below, so it can be neither the kept plane
        // nor part of the total.
        if (!ReadFrame(entities, plane->Position(), frame, why)) {
            warnings.push_back(where + ": its clipping plane #" + std::to_string(planeId) + " " +
                               why + "; left out");
            continue;
        }
        // The count is tested before it goes up, so only the first readable plane is stored. If
        // the first of three planes is faulty, planes ends as 2 and planeId names the second.
        if (camera.planes++ == 0) {
            camera.planeId = planeId;
            Store(frame.origin, camera.planeOrigin);
            Store(frame.u, camera.planeX);
            Store(frame.v, camera.planeY);
        }
    }
    if (camera.planes > 1) {
        warnings.push_back(where + " clips by " + std::to_string(camera.planes) +
                           " planes; its capture keeps the first, #" +
                           std::to_string(camera.planeId));
    }
}

// The good planes of a camera's clipping list, and whether it holds anything else.
bool GoodPlanes(const Handle(StepData_StepModel) & entities,
                const Handle(StepVisual_CameraModelD3MultiClipping) & model,
                std::vector<Handle(StepGeom_Plane)>& good) {
    // Uses the same collection and the same ReadFrame test as ReadClipping, so both agree on which
    // planes are good. A missing or empty list holds nothing bad and gives true with no planes, so
    // true does not promise that good has members.
    std::vector<Handle(StepGeom_Plane)> planes;
    int bad = 0;
    CollectPlanes(model->ShapeClipping(), 0, planes, bad);
    for (const Handle(StepGeom_Plane) & plane : planes) {
        Frame frame;
        std::string why;
        if (ReadFrame(entities, plane->Position(), frame, why)) {
            good.push_back(plane);
        } else {
            ++bad;
        }
    }
    return bad == 0;
}

// Builds a placement at the origin with neither axis nor reference direction, both marked as
// unset. Each call makes new entities, so no two holders share one.
Handle(StepGeom_Axis2Placement3d) Placeholder() {
    Handle(TCollection_HAsciiString) name = new TCollection_HAsciiString("");
    Handle(StepGeom_CartesianPoint) origin = new StepGeom_CartesianPoint;
    origin->Init3D(name, 0, 0, 0);
    Handle(StepGeom_Axis2Placement3d) placement = new StepGeom_Axis2Placement3d;
    placement->Init(name, origin, Standard_False, Handle(StepGeom_Direction)(), Standard_False,
                    Handle(StepGeom_Direction)());
    return placement;
}

} // namespace

// Expects the list ReadCameras made from this same model, before any camera entity was added,
// removed or moved: the two are matched by position alone. Entities are changed in place, through
// the model's own handles.
void DisarmCameras(const Handle(StepData_StepModel) & model,
                   const std::vector<StepCamera>& cameras) {
    std::size_t next = 0;
    const int count = model->NbEntities();
    for (int number = 1; number <= count && next < cameras.size(); ++number) {
        const Handle(StepVisual_CameraModelD3) entity =
            Handle(StepVisual_CameraModelD3)::DownCast(model->Value(number));
        if (entity.IsNull()) {
            continue;
        }
        const StepCamera& camera = cameras[next++]; // read in the same order
        const Handle(StepVisual_CameraModelD3MultiClipping) clipping =
            Handle(StepVisual_CameraModelD3MultiClipping)::DownCast(entity);
        std::vector<Handle(StepGeom_Plane)> planes;
        // A camera without clipping counts as clean at once. Otherwise GoodPlanes also fills
        // planes, which the new list below is built from.
        const bool clean = clipping.IsNull() || GoodPlanes(model, clipping, planes);
        if (!camera.usable) {
            Handle(TCollection_HAsciiString) name = new TCollection_HAsciiString("");
            const Handle(StepGeom_Axis2Placement3d) placement = Placeholder();
            StepGeom_Axis2Placement where;
            where.SetValue(placement);
            Handle(StepVisual_PlanarBox) window = new StepVisual_PlanarBox;
            window->Init(name, 1, 1, where);
            Handle(StepVisual_ViewVolume) volume = new StepVisual_ViewVolume;
            volume->Init(StepVisual_copParallel, placement->Location(), 1, 0, Standard_False, 0,
                         Standard_False, Standard_False, window);
            // Both references are replaced together, even if only one was at fault, so that the
            // placement and the volume fit each other.
            entity->SetViewReferenceSystem(placement);
            entity->SetPerspectiveOfVolume(volume);
        }
        if (clean) {
            continue;
        }
        // With no good plane left the new list would be empty, and ViewFault in StepChecks.cpp
        // reports an empty clipping list as a fault. One placeholder plane keeps it filled.
        if (planes.empty()) {
            Handle(StepGeom_Plane) plane = new StepGeom_Plane;
            plane->Init(new TCollection_HAsciiString(""), Placeholder());
            planes.push_back(plane);
        }
        // The new list is flat: good planes found inside nested unions and intersections become
        // direct members, and the nesting around a bad member goes with it. The array counts from
        // 1, the vector from 0.
        Handle(StepVisual_HArray1OfCameraModelD3MultiClippingInterectionSelect) list =
            new StepVisual_HArray1OfCameraModelD3MultiClippingInterectionSelect(
                1, static_cast<int>(planes.size()));
        for (int i = 1; i <= list->Length(); ++i) {
            list->ChangeValue(i).SetValue(planes[static_cast<std::size_t>(i - 1)]);
        }
        clipping->SetShapeClipping(list);
    }
}

std::vector<StepCamera> ReadCameras(const Handle(StepData_StepModel) & model,
                                    std::vector<std::string>& warnings) {
    std::vector<StepCamera> cameras;
    const int count = model->NbEntities();
    for (int number = 1; number <= count; ++number) {
        // The cast also accepts cameras with clipping, a subtype, so one pass finds both sorts.
        // DisarmCameras makes the same test in the same order.
        const Handle(StepVisual_CameraModelD3) entity =
            Handle(StepVisual_CameraModelD3)::DownCast(model->Value(number));
        if (entity.IsNull()) {
            continue;
        }
        StepCamera camera;
        camera.fileId = model->IdentLabel(entity);
        camera.name = entity->Name().IsNull() ? "" : entity->Name()->ToCString();
        std::string why;
        camera.usable = ReadCamera(model, entity, camera, why);
        if (!camera.usable) {
            // Clipping is read only for a usable camera, so one that is left out gets a single
            // warning and no others about its planes.
            warnings.push_back("#" + std::to_string(camera.fileId) + ": camera model '" +
                               camera.name + "' left out: " + why);
        } else if (Handle(StepVisual_CameraModelD3MultiClipping) clipping =
                       Handle(StepVisual_CameraModelD3MultiClipping)::DownCast(entity)) {
            ReadClipping(clipping, camera.fileId, model, camera, warnings);
        }
        // Unusable cameras are added too. Leaving one out would shift those after it and make
        // DisarmCameras pair them with the wrong entities.
        cameras.push_back(std::move(camera));
    }
    return cameras;
}

} // namespace step
} // namespace velmscene

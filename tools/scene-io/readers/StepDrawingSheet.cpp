// SPDX-License-Identifier: Apache-2.0
#include "readers/StepDrawingSheet.h"

#include <algorithm>
#include <cmath>

#include <StepData_StepModel.hxx>
#include <StepGeom_Axis2Placement.hxx>
#include <StepGeom_Axis2Placement3d.hxx>
#include <StepRepr_MappedItem.hxx>
#include <StepRepr_RepresentationMap.hxx>
#include <StepVisual_CameraModelD3.hxx>
#include <StepVisual_CameraUsage.hxx>
#include <StepVisual_PlanarBox.hxx>
#include <StepVisual_PresentationView.hxx>
#include <StepVisual_ViewVolume.hxx>
#include <TCollection_HAsciiString.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>

#include "readers/StepKindFilter.h"

namespace velmscene {
namespace step {
namespace {

// A frame's local coordinates into its parent's.
gp_Trsf FromFrame(const gp_Ax3& frame) {
    // SetTransformation yields the change from the parent's coordinates into the frame's own, so
    // the inverse is what carries local points out to the parent.
    gp_Trsf transform;
    transform.SetTransformation(frame);
    transform.Invert();
    return transform;
}

// Takes 2D and 3D placements alike: FrameOf lifts a planar one into the plane z = 0, so the planar
// flag is not needed here. On false, transform is left as it was.
bool FrameOfEntity(const Handle(Standard_Transient) & entity, gp_Trsf& transform) {
    gp_Ax3 frame;
    bool planar = false;
    if (!FrameOf(entity, frame, planar)) {
        return false;
    }
    transform = FromFrame(frame);
    return true;
}

// One view placed on a sheet by mapped, a mapped item of a presentation view.
bool ReadView(const Handle(StepData_StepModel) & model, const Handle(StepRepr_MappedItem) & mapped,
              const FileRecords& records, const EntityIndex& entities, SheetView& view,
              std::string& why) {
    // The source and its mapped representation are used without a null check, since ReadSheetViews
    // has already skipped mapped items lacking either.
    const Handle(StepRepr_RepresentationMap) source = mapped->MappingSource();
    gp_Trsf target, origin;
    if (!FrameOfEntity(mapped->MappingTarget(), target) ||
        !FrameOfEntity(source->MappingOrigin(), origin)) {
        why = "view placed on the sheet without axis placements";
        return false;
    }
    // Open CASCADE drops the camera image from the view's items (a complex instance it does
    // not know): the view's record lists it.
    Handle(Undefined) image;
    // The view's references come from the file's text, so records must have been loaded with the
    // view's type, or the list is empty and the view is refused. An id that the model does not
    // hold gives a null item, which PartOf passes through as null. If several items are camera
    // images, the last one counts.
    for (int id : records.References(model->IdentLabel(source->MappedRepresentation()))) {
        Handle(Standard_Transient) item = entities.Find(id);
        if (!PartOf(item, "CAMERA_IMAGE").IsNull()) {
            image = PartOf(item, "MAPPED_ITEM");
        }
    }
    if (image.IsNull()) {
        why = "view holds no camera image";
        return false;
    }
    // A part of a complex instance lists only its own attributes, not the inherited name, so the
    // mapping source is parameter 1 and the target parameter 2.
    auto usage =
        Handle(StepVisual_CameraUsage)::DownCast(EntityParam(image->UndefinedContent(), 1));
    auto box = Handle(StepVisual_PlanarBox)::DownCast(EntityParam(image->UndefinedContent(), 2));
    auto camera = usage.IsNull()
                      ? Handle(StepVisual_CameraModelD3)()
                      : Handle(StepVisual_CameraModelD3)::DownCast(usage->MappingOrigin());
    if (box.IsNull() || camera.IsNull() || camera->PerspectiveOfVolume().IsNull() ||
        camera->PerspectiveOfVolume()->ViewWindow().IsNull() ||
        camera->ViewReferenceSystem().IsNull()) {
        why = "camera image without a camera of a view window, or without its box";
        return false;
    }
    const Handle(StepVisual_PlanarBox) window = camera->PerspectiveOfVolume()->ViewWindow();
    gp_Trsf boxFrame, windowFrame, cameraFrame;
    if (!FrameOfEntity(box->Placement().Value(), boxFrame) ||
        !FrameOfEntity(window->Placement().Value(), windowFrame) ||
        !FrameOfEntity(camera->ViewReferenceSystem(), cameraFrame)) {
        why = "camera image, view window or camera without axis placements";
        return false;
    }
    // Written as negated comparisons so that a NaN size is refused too. The box's width is the
    // divisor of the scale below.
    if (!(window->SizeInX() > 0) || !(box->SizeInX() > 0) || !(box->SizeInY() > 0)) {
        why = "camera image or view window of no size";
        return false;
    }
    // Sheet to view, view to the image's box, box to window at the image's scale, window to
    // camera, camera to model.
    const gp_Trsf sheetToView = origin * target.Inverted();
    gp_Trsf unscale;
    // Scaling about the origin works because the point is in the box's local coordinates by then,
    // where the corner is (0, 0). With a window 200 wide shown in a box 100 wide the factor is 2:
    // one unit on the sheet is two in the model. Only the widths set the scale.
    unscale.SetScale(gp_Pnt(0, 0, 0), window->SizeInX() / box->SizeInX());
    view.toModel = cameraFrame * windowFrame * unscale * boxFrame.Inverted() * sheetToView;
    view.camera = camera->Name().IsNull() ? "" : camera->Name()->ToCString();
    const gp_Trsf boxToSheet = sheetToView.Inverted() * boxFrame;
    // The extremes start inverted, so the first corner replaces all four.
    view.box[0] = view.box[1] = 1e300;
    view.box[2] = view.box[3] = -1e300;
    // All four corners are needed because the box may be turned on the sheet: a 40 by 20 box
    // turned a quarter covers 20 by 40 there. The result is the upright rectangle around it.
    for (double u : {0.0, box->SizeInX()}) {
        for (double v : {0.0, box->SizeInY()}) {
            const gp_Pnt corner = gp_Pnt(u, v, 0).Transformed(boxToSheet);
            view.box[0] = std::min(view.box[0], corner.X());
            view.box[1] = std::min(view.box[1], corner.Y());
            view.box[2] = std::max(view.box[2], corner.X());
            view.box[3] = std::max(view.box[3], corner.Y());
        }
    }
    return true;
}

} // namespace

std::vector<SheetView> ReadSheetViews(const Handle(StepData_StepModel) & model,
                                      const FileRecords& records, const EntityIndex& entities,
                                      std::vector<std::string>& warnings) {
    std::vector<SheetView> views;
    KindFilter mappedItems({STANDARD_TYPE(StepRepr_MappedItem)});
    for (int number = 1; number <= model->NbEntities(); ++number) {
        if (!mappedItems.Passes(model->Value(number))) {
            continue;
        }
        auto mapped = Handle(StepRepr_MappedItem)::DownCast(model->Value(number));
        // Mapped items of other representations are ordinary in a model, so they are passed over
        // without a warning; only a presentation view that ReadView cannot follow gets one.
        if (mapped.IsNull() || mapped->MappingSource().IsNull() ||
            mapped->MappingSource()->MappedRepresentation().IsNull() ||
            !mapped->MappingSource()->MappedRepresentation()->IsKind(
                STANDARD_TYPE(StepVisual_PresentationView))) {
            continue;
        }
        SheetView view;
        std::string why;
        if (ReadView(model, mapped, records, entities, view, why)) {
            views.push_back(view);
        } else {
            warnings.push_back("#" + std::to_string(model->IdentLabel(mapped)) + ": " + why);
        }
    }
    return views;
}

// The result points into views, so it holds only while that vector is neither changed nor
// destroyed.
const SheetView* ViewAt(const std::vector<SheetView>& views, double x, double y) {
    const SheetView* nearest = nullptr;
    double best = 0;
    for (const SheetView& view : views) {
        // Zero between the box's sides, else the gap to the nearer side: for a box from 10 to 50
        // and x = 60 the terms are -50, 0 and 10, giving 10.
        const double dx = std::max({view.box[0] - x, 0.0, x - view.box[2]});
        const double dy = std::max({view.box[1] - y, 0.0, y - view.box[3]});
        const double distance = std::hypot(dx, dy);
        // The strict comparison keeps the earlier view on a tie, so where two boxes overlap the
        // first in model order wins.
        if (!nearest || distance < best) {
            nearest = &view;
            best = distance;
        }
    }
    return nearest;
}

} // namespace step
} // namespace velmscene

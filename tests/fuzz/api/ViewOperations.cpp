// SPDX-License-Identifier: Apache-2.0
// Views, cameras, captures and their arrays.
#include "Operations.h"
#include "Readers.h"

namespace api_fuzz {

// Views, cameras, captures and the arrays that hold them are created, filled, read back and
// dropped here, one action per call. ViewOperation handles views and their arrays,
// CaptureOperation the rest. Both work on the pools in World, so an object made by one call is set
// up, shared or released by later ones, and an empty slot makes the filling and reading actions do
// nothing. Identifiers and PID arrays come from pools these functions only pick from.
void ViewOperation(World& w, FuzzInput& in) {
    switch (in.Small(8)) {
    case 0:
        w.views.Slot(in) = VELMDefaultVisualizationViewHandle(new VELMDefaultVisualizationView);
        break;
    case 1:
        w.views.Slot(in) = VELMDefaultVisualizationViewHandle();
        break;
    case 2:
        if (VELMDefaultVisualizationView* view = w.views.Pick(in)) {
            view->SetDisplayName(in.String());
            view->SetIsHidden(in.Flag());
            // One block of nine floats serves as three vectors, at offsets 0, 3 and 6.
            float axis[9];
            in.Floats(axis, 9);
            view->SetViewAxis(axis, axis + 3, axis + 6);
            view->SetAnnotationPIDs(w.pids.Pick(in));
            view->SetEntityID(w.ids.Pick(in));
            view->SetPID(in.String());
            ReadView(view);
        }
        break;
    case 3:
        w.viewArrays.Slot(in) =
            VELMDefaultVisualizationViewArrayHandle(new VELMDefaultVisualizationViewArray);
        break;
    case 4:
        if (VELMDefaultVisualizationViewArray* array = w.viewArrays.Pick(in)) {
            VELMDefaultVisualizationView* view = w.views.Pick(in);
            // Null is the sole reason to refuse, so adding a view the array already holds must
            // succeed too.
            VELM_API_CHECK(array->AddView(view).IsSuccess() == (view != nullptr));
        }
        break;
    case 5:
        w.viewArrays.Slot(in) = VELMDefaultVisualizationViewArrayHandle();
        break;
    default:
        if (VELMDefaultVisualizationViewArray* array = w.viewArrays.Pick(in)) {
            // If the getter leaves the count untouched, -1 keeps the loop from running at all.
            int count = -1;
            array->GetViewCount(count);
            // The loop goes one index too far on purpose. With 2 views, indexes 0 and 1 must
            // succeed and 2 must fail; an empty array still gets the failing call at 0.
            for (int i = 0; i <= count; ++i) {
                VELMVisualizationView* view = nullptr;
                VELM_API_CHECK(array->GetView(i, view).IsSuccess() == (i < count));
                ReadView(view);
            }
        }
        break;
    }
}

// The step number selects among cameras, captures and capture arrays. Setters are followed by a
// full read of the object, so damage done by one of them shows up in the same step.
void CaptureOperation(World& w, FuzzInput& in) {
    switch (in.Small(9)) {
    case 0:
        w.cameras.Slot(in) =
            VELMDefaultVisualizationCameraHandle(new VELMDefaultVisualizationCamera);
        break;
    case 1:
        if (VELMDefaultVisualizationCamera* camera = w.cameras.Pick(in)) {
            camera->SetCameraName(in.String());
            // The old type is saved because a refused setter must leave it alone: an orthographic
            // camera that rejects the perspective value has to stay orthographic.
            VELMVisualizationCamera::VELMVisualizationCameraType before{};
            camera->GetCameraType(before);
            const bool perspective = in.Flag();
            // Either setter may reject the drawn number, so success itself is not demanded, only
            // that the type agrees with the result.
            const VELMResult result = perspective
                                          ? camera->SetPerspectiveCamera(in.Coordinate() * 4)
                                          : camera->SetOrthographicCamera(in.Coordinate());
            VELMVisualizationCamera::VELMVisualizationCameraType after{};
            camera->GetCameraType(after);
            const auto wanted = perspective ? VELMVisualizationCamera::VELM_VIS_CAMERA_PERSPECTIVE
                                            : VELMVisualizationCamera::VELM_VIS_CAMERA_ORTHOGRAPHIC;
            VELM_API_CHECK(after == (result.IsSuccess() ? wanted : before));
            float values[9];
            in.Floats(values, 9);
            camera->SetOrientation(values, values + 3, values + 6);
            ReadCamera(camera);
        }
        break;
    case 2:
        w.captures.Slot(in) =
            VELMDefaultVisualizationCaptureHandle(new VELMDefaultVisualizationCapture);
        break;
    case 3:
        if (VELMDefaultVisualizationCapture* capture = w.captures.Pick(in)) {
            capture->SetDisplayName(in.String());
            capture->SetIsHidden(in.Flag());
            capture->SetIsActive(in.Flag());
            capture->SetHiddenText(in.String());
            capture->SetCamera(w.cameras.Pick(in));
            float plane[9];
            in.Floats(plane, 9);
            capture->SetClippingPlane(plane, plane + 3, plane + 6);
            // The two picks are independent, so one array may serve both lists and be shared by
            // the capture.
            capture->SetAnnotationPIDs(w.pids.Pick(in));
            capture->SetNUVCGPIDs(w.pids.Pick(in));
            if (in.Flag()) {
                // The pointer is declared outside the inner scope so that it outlives HostWork.
                // That scope closes before SetBodyPIDs, which puts the library's own allocations
                // back under deliberate failure while the list was built without it.
                VELMDynamicArray<VELMPersistentID>* bodies = nullptr;
                {
                    HostWork work; // the host's own list, built whole
                    bodies = new VELMDynamicArray<VELMPersistentID>;
                    bodies->Add(VELMPersistentID(in.String()));
                }
                // The capture takes over the list, so it must not be deleted or used here
                // afterwards.
                capture->SetBodyPIDs(bodies); // adopted
            }
            const bool manages = in.Flag();
            capture->SetManagesGeometry(manages);
            VELM_API_CHECK(capture->GetManagesGeometry() == manages);
            capture->SetEntityID(w.ids.Pick(in));
            capture->SetPID(in.String());
            ReadCapture(capture);
        }
        break;
    case 4:
        w.captureArrays.Slot(in) =
            VELMDefaultVisualizationCaptureArrayHandle(new VELMDefaultVisualizationCaptureArray);
        break;
    case 5:
        if (VELMDefaultVisualizationCaptureArray* array = w.captureArrays.Pick(in)) {
            VELMDefaultVisualizationCapture* capture = w.captures.Pick(in);
            // As with views, a duplicate is no ground for refusal; only an empty slot is.
            VELM_API_CHECK(array->AddCapture(capture).IsSuccess() == (capture != nullptr));
        }
        break;
    case 6:
        switch (in.Small(3)) {
        case 0:
            // A camera dropped here may still be in use by a capture, and a capture by an array,
            // which tests that they hold their own references.
            w.cameras.Slot(in) = VELMDefaultVisualizationCameraHandle();
            break;
        case 1:
            w.captures.Slot(in) = VELMDefaultVisualizationCaptureHandle();
            break;
        default:
            w.captureArrays.Slot(in) = VELMDefaultVisualizationCaptureArrayHandle();
            break;
        }
        break;
    default:
        if (VELMDefaultVisualizationCaptureArray* array = w.captureArrays.Pick(in)) {
            int count = -1;
            array->GetCaptureCount(count);
            // The index equal to the count must fail. The pointer is reset to null on each pass,
            // so no capture from the previous index is read again.
            for (int i = 0; i <= count; ++i) {
                VELMVisualizationCapture* capture = nullptr;
                VELM_API_CHECK(array->GetCapture(i, capture).IsSuccess() == (i < count));
                ReadCapture(capture);
            }
        }
        break;
    }
}

} // namespace api_fuzz

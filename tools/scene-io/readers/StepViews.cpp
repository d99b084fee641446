// SPDX-License-Identifier: Apache-2.0
#include "readers/StepViews.h"

#include <cstddef>
#include <new>

#include <TCollection_AsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_View.hxx>
#include <XCAFDoc_ViewTool.hxx>
#include <XCAFView_Object.hxx>

#include "readers/StepPmi.h"

namespace velmscene {
namespace step {

namespace {

// Narrows three doubles to floats for the visualization's calls; both arrays must hold at least
// three values.
void ToFloats(const double* in, float* out) {
    for (int i = 0; i < 3; ++i) {
        out[i] = static_cast<float>(in[i]);
    }
}

} // namespace

// For each view label, finds the camera of its name, gathers the PIDs of the annotations it shows,
// and adds one view and one capture built from the two. Views without a usable camera are skipped;
// false means that a step of the building failed, and what was added before then stays in views
// and captures.
bool BuildViews(const Handle(TDocStd_Document) & document, const std::vector<StepCamera>& cameras,
                const std::map<std::string, std::vector<std::string>>& shownBy,
                VELMDefaultVisualizationViewArray& views,
                VELMDefaultVisualizationCaptureArray& captures, int& count,
                std::vector<std::string>& warnings, std::string& error) {
    Handle(XCAFDoc_ViewTool) tool = XCAFDoc_DocumentTool::ViewTool(document->Main());
    TDF_LabelSequence labels;
    tool->GetViewLabels(labels);
    // Open CASCADE makes one view per camera model, in file order, named after it.
    std::map<std::string, std::size_t> taken;
    // Set ahead of the loop so that each early return of false below already carries its message;
    // it is cleared at the end on success.
    error = "out of memory for the views";
    for (const TDF_Label& label : labels) {
        Handle(XCAFDoc_View) attribute;
        if (!label.FindAttribute(XCAFDoc_View::GetID(), attribute)) {
            continue;
        }
        Handle(XCAFView_Object) object = attribute->GetObject();
        // A view without a name is treated as one with an empty name and is matched with cameras
        // whose name is empty too.
        const std::string name = object->Name().IsNull() ? "" : object->Name()->ToCString();
        const StepCamera* camera = nullptr;
        // The reference keeps, per name, where the next search starts, and the increment still
        // runs after a match. With cameras Front, Top, Front, the first view named Front takes
        // index 0 and leaves 1; the second starts at 1, passes Top, takes index 2 and leaves 3. A
        // third would find none and be warned of.
        for (std::size_t& next = taken[name]; next < cameras.size() && !camera; ++next) {
            if (cameras[next].name == name) {
                camera = &cameras[next];
            }
        }
        if (!camera) {
            warnings.push_back("view '" + name + "': no camera model of that name; left out");
            continue;
        }
        // The camera was already taken by the search above, so a later view of the same name gets
        // the next camera and the pairing does not shift.
        if (!camera->usable) {
            continue; // warned of when read
        }
        // The label's entry is unique within the document, while names may repeat, so the PIDs of
        // the view and the capture are made from it.
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);

        // One array serves both the view and the capture, so the two show the same annotations.
        VELMDefaultVisualizationPIDArrayHandle shown(new (std::nothrow)
                                                         VELMDefaultVisualizationPIDArray);
        if (!shown) {
            return false;
        }
        TDF_LabelSequence annotations;
        tool->GetRefGDTLabel(label, annotations);
        std::vector<std::string> pids;
        for (const TDF_Label& annotation : annotations) {
            pids.push_back(PmiPID(annotation));
        }
        auto drawn = shownBy.find(name);
        // The annotations the view's draughting model draws, where it draws any: the semantic
        // items they present travel with them.
        if (drawn != shownBy.end() && !drawn->second.empty()) {
            // Replaces the PIDs found through Open CASCADE's links instead of adding to them; an
            // empty list leaves those in place. The lookup is by name, so views that share a name
            // share the list.
            pids = drawn->second;
        }
        for (const std::string& pid : pids) {
            if (shown->AddPID(VELMString(pid.c_str())).IsFailure()) {
                return false;
            }
        }

        float eye[3], look[3], up[3], target[3];
        ToFloats(camera->eye, eye);
        ToFloats(camera->look, look);
        ToFloats(camera->up, up);
        // A point ahead on the line of sight: the view plane's centre, or a window's width
        // ahead when the eye lies on the view plane.
        const double ahead = camera->distance > 0 ? camera->distance : camera->width;
        // With the eye at (0, 0, 100), look (0, 0, -1) and distance 100, the target is (0, 0, 0).
        // With distance 0 and width 50 it is (0, 0, 50). The sum is made in doubles and narrowed
        // last.
        for (int i = 0; i < 3; ++i) {
            target[i] = static_cast<float>(camera->eye[i] + ahead * camera->look[i]);
        }
        VELMDefaultVisualizationViewHandle view(new (std::nothrow) VELMDefaultVisualizationView);
        // The view takes the direction of sight, whereas the camera further down is oriented by
        // the target point.
        if (!view || view->SetDisplayName(VELMString(name.c_str())).IsFailure() ||
            view->SetViewAxis(eye, look, up).IsFailure() ||
            view->SetAnnotationPIDs(shown).IsFailure() ||
            view->SetPID(VELMString(("VIEW:" + std::string(entry.ToCString())).c_str()))
                .IsFailure() ||
            views.AddView(view).IsFailure()) {
            return false;
        }

        // The view window's width gives the zoom: the width shown (orthographic) or the angle
        // it spans from the eye (perspective).
        VELMDefaultVisualizationCameraHandle held(new (std::nothrow)
                                                      VELMDefaultVisualizationCamera);
        // An empty name is not passed to the camera; the view and the capture do get it as their
        // display name.
        if (!held || (!name.empty() && held->SetCameraName(VELMString(name.c_str())).IsFailure())) {
            return false;
        }
        if (camera->perspective) {
            held->SetPerspectiveCamera(static_cast<float>(camera->angle));
        } else {
            held->SetOrthographicCamera(static_cast<float>(camera->width));
        }
        held->SetOrientation(eye, target, up);

        // Its PID comes from the same label entry as the view's, and the prefix keeps the two
        // distinct.
        VELMDefaultVisualizationCaptureHandle capture(new (std::nothrow)
                                                          VELMDefaultVisualizationCapture);
        if (!capture || capture->SetDisplayName(VELMString(name.c_str())).IsFailure() ||
            capture->SetCamera(held).IsFailure() || capture->SetAnnotationPIDs(shown).IsFailure() ||
            capture->SetPID(VELMString(("CAPTURE:" + std::string(entry.ToCString())).c_str()))
                .IsFailure()) {
            return false;
        }
        // A camera without a clipping plane leaves the capture without one. Otherwise a single
        // plane is set, given by a point and two directions in it.
        if (camera->planes > 0) {
            float point[3], first[3], second[3];
            ToFloats(camera->planeOrigin, point);
            ToFloats(camera->planeX, first);
            ToFloats(camera->planeY, second);
            capture->SetClippingPlane(point, first, second);
        }
        if (captures.AddCapture(capture).IsFailure()) {
            return false;
        }
        // Counts only views whose view and capture were both added, so skipped ones are not in the
        // number.
        ++count;
    }
    error.clear();
    return true;
}

} // namespace step
} // namespace velmscene

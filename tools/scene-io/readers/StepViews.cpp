#include "readers/StepViews.h"

#include <cmath>
#include <new>

#include <TCollection_AsciiString.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDF_Tool.hxx>
#include <XCAFDoc_ClippingPlaneTool.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_View.hxx>
#include <XCAFDoc_ViewTool.hxx>
#include <XCAFView_Object.hxx>
#include <gp_Pln.hxx>

#include "readers/StepPmi.h"

namespace velmscene {
namespace step {

bool BuildViews(const Handle(TDocStd_Document) & document,
                const std::map<std::string, std::vector<std::string>>& shownBy,
                VELMDefaultVisualizationViewArray& views,
                VELMDefaultVisualizationCaptureArray& captures, int& count, std::string& error) {
    Handle(XCAFDoc_ViewTool) tool = XCAFDoc_DocumentTool::ViewTool(document->Main());
    Handle(XCAFDoc_ClippingPlaneTool) planes =
        XCAFDoc_DocumentTool::ClippingPlaneTool(document->Main());
    TDF_LabelSequence labels;
    tool->GetViewLabels(labels);
    error = "out of memory for the views";
    for (const TDF_Label& label : labels) {
        Handle(XCAFDoc_View) attribute;
        if (!label.FindAttribute(XCAFDoc_View::GetID(), attribute)) {
            continue;
        }
        Handle(XCAFView_Object) object = attribute->GetObject();
        const std::string name = object->Name().IsNull() ? "" : object->Name()->ToCString();
        TCollection_AsciiString entry;
        TDF_Tool::Entry(label, entry);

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
            pids = drawn->second;
        }
        for (const std::string& pid : pids) {
            if (shown->AddPID(VELMString(pid.c_str())).IsFailure()) {
                return false;
            }
        }

        const gp_Pnt eye = object->ProjectionPoint();
        const gp_Dir look = object->ViewDirection();
        const gp_Dir up = object->UpDirection();
        const float origin[3] = {static_cast<float>(eye.X()), static_cast<float>(eye.Y()),
                                 static_cast<float>(eye.Z())};
        const float lookAt[3] = {static_cast<float>(look.X()), static_cast<float>(look.Y()),
                                 static_cast<float>(look.Z())};
        const float upward[3] = {static_cast<float>(up.X()), static_cast<float>(up.Y()),
                                 static_cast<float>(up.Z())};
        VELMDefaultVisualizationViewHandle view(new (std::nothrow) VELMDefaultVisualizationView);
        if (!view || view->SetDisplayName(VELMString(name.c_str())).IsFailure() ||
            view->SetViewAxis(origin, lookAt, upward).IsFailure() ||
            view->SetAnnotationPIDs(shown).IsFailure() ||
            view->SetPID(VELMString(("VIEW:" + std::string(entry.ToCString())).c_str()))
                .IsFailure() ||
            views.AddView(view).IsFailure()) {
            return false;
        }

        // The camera looks from the projection point along the view direction at the view
        // plane; the view window's width gives the zoom: the width shown (orthographic) or the
        // angle it spans at the view plane's distance (perspective).
        VELMDefaultVisualizationCameraHandle camera(new (std::nothrow)
                                                        VELMDefaultVisualizationCamera);
        if (!camera ||
            (!name.empty() && camera->SetCameraName(VELMString(name.c_str())).IsFailure())) {
            return false;
        }
        const double distance = object->ZoomFactor() > 0 ? object->ZoomFactor() : 1.0;
        const double width = object->WindowHorizontalSize();
        if (object->Type() == XCAFView_ProjectionType_Central) {
            camera->SetPerspectiveCamera(
                static_cast<float>(2.0 * std::atan2(0.5 * width, distance) * 180.0 / M_PI));
        } else {
            camera->SetOrthographicCamera(static_cast<float>(width));
        }
        const gp_Pnt target = eye.Translated(gp_Vec(look) * distance);
        const float targetPoint[3] = {static_cast<float>(target.X()),
                                      static_cast<float>(target.Y()),
                                      static_cast<float>(target.Z())};
        camera->SetOrientation(origin, targetPoint, upward);

        VELMDefaultVisualizationCaptureHandle capture(new (std::nothrow)
                                                          VELMDefaultVisualizationCapture);
        if (!capture || capture->SetDisplayName(VELMString(name.c_str())).IsFailure() ||
            capture->SetCamera(camera).IsFailure() ||
            capture->SetAnnotationPIDs(shown).IsFailure() ||
            capture->SetPID(VELMString(("CAPTURE:" + std::string(entry.ToCString())).c_str()))
                .IsFailure()) {
            return false;
        }
        TDF_LabelSequence clipping;
        tool->GetRefClippingPlaneLabel(label, clipping);
        for (const TDF_Label& planeLabel : clipping) {
            gp_Pln plane;
            Handle(TCollection_HAsciiString) planeName;
            Standard_Boolean capping = Standard_False;
            if (!planes->GetClippingPlane(planeLabel, plane, planeName, capping)) {
                continue;
            }
            const gp_Pnt at = plane.Location();
            const gp_Dir x = plane.XAxis().Direction();
            const gp_Dir y = plane.YAxis().Direction();
            const float point[3] = {static_cast<float>(at.X()), static_cast<float>(at.Y()),
                                    static_cast<float>(at.Z())};
            const float first[3] = {static_cast<float>(x.X()), static_cast<float>(x.Y()),
                                    static_cast<float>(x.Z())};
            const float second[3] = {static_cast<float>(y.X()), static_cast<float>(y.Y()),
                                     static_cast<float>(y.Z())};
            capture->SetClippingPlane(point, first, second);
            break; // a capture holds one plane
        }
        if (captures.AddCapture(capture).IsFailure()) {
            return false;
        }
        ++count;
    }
    error.clear();
    return true;
}

} // namespace step
} // namespace velmscene

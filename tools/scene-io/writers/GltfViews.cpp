// SPDX-License-Identifier: Apache-2.0
#include "writers/GltfViews.h"

#include <map>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace velmscene::gltf {
namespace {

// Where a camera stands and how it projects, in the model's world space and units.
struct CameraPose {
    Vec eye{};
    Vec target{};
    Vec up{};
    bool perspective = false;
    double yfov = 0.0; // radians
    double zoom = 1.0;
};

std::multiset<std::string> PidsOf(const VELMVisualizationPIDArray* pids) {
    std::multiset<std::string> result;
    int count = 0;
    if (pids && pids->GetPIDCount(count).IsSuccess()) {
        for (int i = 0; i < count; ++i) {
            VELMString pid;
            if (pids->GetPID(i, pid).IsSuccess()) {
                result.insert(Utf8(pid));
            }
        }
    }
    return result;
}

json Strings(const std::multiset<std::string>& strings) {
    return json(std::vector<std::string>(strings.begin(), strings.end()));
}

// A view or a capture, as the views and captures are written.
struct ViewData {
    VELMVisualizationView* view;
    std::string name;
    std::multiset<std::string> annotations;
    const VELMVisualizationCamera* camera = nullptr; // a capture's, which the view takes
    int node = -1;
};

struct CaptureData {
    VELMVisualizationCapture* capture;
    std::string name;
    std::multiset<std::string> annotations;
    const VELMVisualizationCamera* camera = nullptr;
    int view = -1;
};

// The view of each capture: the one of the same display name, else the first that shows the
// same annotations. A view takes the camera of its first capture that has one.
void PairCaptures(std::vector<ViewData>& views, std::vector<CaptureData>& captures) {
    for (CaptureData& capture : captures) {
        for (int pass = 0; pass < 2 && capture.view < 0; ++pass) {
            for (std::size_t v = 0; v < views.size() && capture.view < 0; ++v) {
                const bool same = pass == 0 ? !capture.name.empty() && capture.name == views[v].name
                                            : !capture.annotations.empty() &&
                                                  capture.annotations == views[v].annotations;
                if (same) {
                    capture.view = static_cast<int>(v);
                }
            }
        }
        if (capture.view >= 0 && capture.camera && !views[capture.view].camera) {
            views[capture.view].camera = capture.camera;
        }
    }
}

json PlaneJson(const float* origin, const float* first, const float* second) {
    return {{"origin", VecJson(origin)}, {"first", VecJson(first)}, {"second", VecJson(second)}};
}

class Views {
public:
    Views(Document& document, Tree& tree, double metresPerUnit)
        : m_document(document), m_tree(tree), m_world(tree.World()), m_scale(metresPerUnit) {}

    void Add(VELMVisualizationExporter& exporter, json& scenes);

private:
    CameraPose PoseOfCamera(const VELMVisualizationCamera& camera, const std::string& where) const;
    CameraPose PoseOfAxis(const float* origin, const float* first, const float* second,
                          const std::string& where) const;
    int CameraNode(const CameraPose& pose, const std::string& name, json extras,
                   const std::string& where);
    std::string UniqueCameraName(const std::string& name);

    Document& m_document;
    Tree& m_tree;
    const Box& m_world;
    double m_scale;
    std::unordered_set<std::string> m_cameraNames;
};

CameraPose Views::PoseOfCamera(const VELMVisualizationCamera& camera,
                               const std::string& where) const {
    VELMVisualizationCamera::VELMVisualizationCameraType type{};
    float eye[3], target[3], up[3];
    if (camera.GetCameraType(type).IsFailure()) {
        Fail(where + ": its camera has no projection");
    }
    if (camera.GetOrientation(eye, target, up).IsFailure()) {
        Fail(where + ": its camera has no orientation");
    }
    CameraPose pose;
    pose.eye = ToVec(eye);
    pose.target = ToVec(target);
    pose.up = ToVec(up);
    float value = 0.0f;
    if (type == 1) {
        camera.GetPerspectiveViewAngle(value);
        if (!(value > 0.0f && value < 180.0f)) {
            Fail(where + ": its camera's view angle " + std::to_string(value) +
                 " degrees is no field of view");
        }
        pose.perspective = true;
        pose.yfov = value * M_PI / 180.0;
    } else if (type == 2) {
        camera.GetOrthographicZoomFactor(value);
        if (!(value > 0.0f) || !std::isfinite(value)) {
            Fail(where + ": its camera's zoom factor " + std::to_string(value) +
                 " is no width of a view window");
        }
        pose.zoom = value;
    } else {
        Fail(where + ": its camera has the unknown projection code " +
             std::to_string(static_cast<int>(type)));
    }
    return pose;
}

// Readers name cameras after the nodes that held them: a camera node's name is made unique
// among all node names (viewers, and assimp, find a camera's node by its name).
std::string Views::UniqueCameraName(const std::string& name) {
    if (m_cameraNames.empty()) {
        for (const PlanNode& plan : m_tree.Planned()) {
            m_cameraNames.insert(plan.name);
        }
    }
    std::string unique = name.empty() ? "View" : name;
    for (int n = 2; m_cameraNames.count(unique); ++n) {
        unique = (name.empty() ? "View" : name) + " (" + std::to_string(n) + ")";
    }
    m_cameraNames.insert(unique);
    return unique;
}

// A camera node at the scene's top: glTF cameras look down their node's -z with +y up, and the
// position is in metres and Y up (the node is no child of Root, whose scale would also scale
// the projection): the pose is placed in the model's world, then turned as Root turns it. The
// readers of saved views store an orthographic camera's zoom factor as the width of the view window
// and a perspective camera's view angle as the whole angle across it, both in model units and
// degrees: they become the window's height too (xmag = ymag = half the width; yfov = the angle), so
// a viewer of any shape shows at least that window.
int Views::CameraNode(const CameraPose& pose, const std::string& name, json extras,
                      const std::string& where) {
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(pose.eye[k]) || !std::isfinite(pose.target[k]) ||
            !std::isfinite(pose.up[k])) {
            Fail(where + ": its camera is not finite");
        }
    }
    const Vec forward = Unit(Sub(pose.target, pose.eye));
    Vec up = Sub(pose.up, Scaled(forward, Dot(pose.up, forward)));
    if (!(Length(up) > 1e-9 * Length(pose.up))) {
        Fail(where + ": its camera's up direction lies along its view direction");
    }
    up = Unit(up);
    const Vec right = Cross(forward, up);
    // The rotation's columns: the camera's x, y and z axes in glTF's world.
    const Vec x = YUp(right), y = YUp(up), z = YUp(Scaled(forward, -1.0));
    const double m[3][3] = {{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}};
    double q[4]; // x, y, z, w
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q[3] = 0.25 * s;
        q[0] = (m[2][1] - m[1][2]) / s;
        q[1] = (m[0][2] - m[2][0]) / s;
        q[2] = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        q[3] = (m[2][1] - m[1][2]) / s;
        q[0] = 0.25 * s;
        q[1] = (m[0][1] + m[1][0]) / s;
        q[2] = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        q[3] = (m[0][2] - m[2][0]) / s;
        q[0] = (m[0][1] + m[1][0]) / s;
        q[1] = 0.25 * s;
        q[2] = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        q[3] = (m[1][0] - m[0][1]) / s;
        q[0] = (m[0][2] + m[2][0]) / s;
        q[1] = (m[1][2] + m[2][1]) / s;
        q[2] = 0.25 * s;
    }
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    Vec eye = Scaled(pose.eye, m_scale);
    Vec centre = Scaled(pose.target, m_scale);
    double radius = 0.0;
    if (!m_world.Empty()) {
        centre = Scaled(Vec{m_world.lo[0] + m_world.hi[0], m_world.lo[1] + m_world.hi[1],
                            m_world.lo[2] + m_world.hi[2]},
                        0.5 * m_scale);
        radius = 0.5 * Length(Sub(m_world.hi, m_world.lo)) * m_scale;
    }
    if (!(radius > 0.0)) {
        radius = Length(Sub(pose.target, pose.eye)) * m_scale;
    }
    json camera = {{"name", name}};
    if (pose.perspective) {
        const double zfar = Length(Sub(centre, eye)) + 2.0 * radius;
        camera["type"] = "perspective";
        camera["perspective"] = {
            {"yfov", pose.yfov}, {"znear", std::max(1e-3 * zfar, 1e-9)}, {"zfar", zfar}};
    } else {
        // Moving an orthographic camera along its view direction changes nothing but what its
        // near plane cuts: one standing inside the model steps back until all of it is ahead.
        const double ahead = Dot(Sub(centre, eye), forward);
        const double back = std::max(0.0, 1.01 * radius - ahead);
        eye = Sub(eye, Scaled(forward, back));
        const double magnification = 0.5 * pose.zoom * m_scale;
        camera["type"] = "orthographic";
        camera["orthographic"] = {{"xmag", magnification},
                                  {"ymag", magnification},
                                  {"znear", 0.0},
                                  {"zfar", ahead + back + 1.01 * radius}};
    }
    const int index = m_document.AddCamera(std::move(camera));
    eye = YUp(eye);
    json node = {{"name", UniqueCameraName(name)},
                 {"camera", index},
                 {"translation", {eye[0], eye[1], eye[2]}},
                 {"rotation", {q[0] / norm, q[1] / norm, q[2] / norm, q[3] / norm}},
                 {"extras", {{"velm", std::move(extras)}}}};
    return m_document.AddNode(std::move(node));
}

// A camera looking straight at the plane of a view axis, along -(first × second) with the
// second direction up, from outside the model, its window as wide as the model.
CameraPose Views::PoseOfAxis(const float* origin, const float* first, const float* second,
                             const std::string& where) const {
    const Vec normal = Unit(Cross(ToVec(first), ToVec(second)));
    if (!(Length(normal) > 0.0)) {
        Fail(where + ": its view axis' directions span no plane");
    }
    double reach = Length(Sub(m_world.hi, m_world.lo));
    if (m_world.Empty() || !(reach > 0.0)) {
        reach = 1.0 / m_scale;
    }
    CameraPose pose;
    pose.target = ToVec(origin);
    pose.eye = Sub(pose.target, Scaled(normal, -reach));
    pose.up = ToVec(second);
    pose.zoom = reach;
    return pose;
}

// Views become cameras of scene 0, captures scenes of their own. A view holds no camera: its
// camera is that of a capture of it (the capture of the same display name, else one that shows
// the same annotations), else one looking straight at its view axis' plane. A capture's scene
// shows its own camera, or its view's when it has none.
void Views::Add(VELMVisualizationExporter& exporter, json& scenes) {
    std::vector<ViewData> views;
    std::vector<CaptureData> captures;
    VELMVisualizationViewArray* viewArray = nullptr;
    int count = 0;
    if (exporter.GetViews(viewArray).IsSuccess() && viewArray &&
        viewArray->GetViewCount(count).IsSuccess()) {
        for (int i = 0; i < count; ++i) {
            VELMVisualizationView* view = nullptr;
            if (viewArray->GetView(i, view).IsSuccess() && view) {
                VELMString name;
                VELMVisualizationPIDArray* pids = nullptr;
                view->GetDisplayName(name);
                view->GetAnnotationPIDs(pids);
                views.push_back({view, Utf8(name), PidsOf(pids)});
            }
        }
    }
    VELMVisualizationCaptureArray* captureArray = nullptr;
    if (exporter.GetCaptures(captureArray).IsSuccess() && captureArray &&
        captureArray->GetCaptureCount(count).IsSuccess()) {
        for (int i = 0; i < count; ++i) {
            VELMVisualizationCapture* capture = nullptr;
            if (captureArray->GetCapture(i, capture).IsSuccess() && capture) {
                VELMString name;
                VELMVisualizationPIDArray* pids = nullptr;
                VELMVisualizationCamera* camera = nullptr;
                capture->GetDisplayName(name);
                capture->GetAnnotationPIDs(pids);
                capture->GetCamera(camera);
                captures.push_back({capture, Utf8(name), PidsOf(pids), camera});
            }
        }
    }
    PairCaptures(views, captures);
    std::map<const VELMVisualizationCamera*, int> cameraNodes;
    json viewList = json::array();
    for (std::size_t v = 0; v < views.size(); ++v) {
        ViewData& view = views[v];
        const std::string where = "view " + std::to_string(v) + " (" + Quote(view.name) + ")";
        json extras = {
            {"kind", "view"}, {"name", view.name}, {"annotations", Strings(view.annotations)}};
        VELMString pid;
        if (view.view->GetPID(pid).IsSuccess()) {
            extras["pid"] = Utf8(pid);
        }
        float origin[3], first[3], second[3];
        const bool axis = view.view->GetViewAxis(origin, first, second).IsSuccess();
        if (axis) {
            extras["axis"] = PlaneJson(origin, first, second);
        }
        CameraPose pose;
        if (view.camera) {
            pose = PoseOfCamera(*view.camera, where);
        } else if (axis) {
            pose = PoseOfAxis(origin, first, second, where);
        } else {
            Fail(where + " has no camera: no capture of it holds one, and it has no view axis");
        }
        view.node = CameraNode(pose, view.name, std::move(extras), where);
        if (view.camera) {
            cameraNodes.emplace(view.camera, view.node);
        }
        viewList.push_back({{"name", view.name}, {"node", view.node}});
    }
    scenes[0]["extras"]["velm"]["views"] = std::move(viewList);
    for (const ViewData& view : views) {
        scenes[0]["nodes"].push_back(view.node);
    }
    for (std::size_t c = 0; c < captures.size(); ++c) {
        CaptureData& capture = captures[c];
        const std::string where = "capture " + std::to_string(c) + " (" + Quote(capture.name) + ")";
        int cameraNode = -1;
        if (capture.camera) {
            const auto found = cameraNodes.find(capture.camera);
            if (found != cameraNodes.end()) {
                cameraNode = found->second;
            } else {
                cameraNode =
                    CameraNode(PoseOfCamera(*capture.camera, where), capture.name,
                               {{"kind", "capture camera"}, {"name", capture.name}}, where);
                cameraNodes.emplace(capture.camera, cameraNode);
            }
        } else if (capture.view >= 0) {
            cameraNode = views[capture.view].node;
        } else {
            Fail(where + " has no camera and is the capture of no view");
        }
        const std::set<std::string> shown(capture.annotations.begin(), capture.annotations.end());
        const int root = m_tree.Emit(&shown);
        json velm = {{"kind", "capture"},
                     {"name", capture.name},
                     {"camera", cameraNode},
                     {"annotations", Strings(capture.annotations)}};
        if (capture.view >= 0) {
            velm["view"] = views[capture.view].name;
        }
        VELMString pid;
        if (capture.capture->GetPID(pid).IsSuccess()) {
            velm["pid"] = Utf8(pid);
        }
        bool flag = false;
        if (capture.capture->GetIsHidden(flag).IsSuccess()) {
            velm["hidden"] = flag;
        }
        if (capture.capture->GetIsActive(flag).IsSuccess()) {
            velm["active"] = flag;
        }
        float origin[3], first[3], second[3];
        if (capture.capture->GetClippingPlane(origin, first, second).IsSuccess()) {
            velm["clippingPlane"] = PlaneJson(origin, first, second);
        }
        scenes.push_back({{"name", capture.name},
                          {"nodes", {root, cameraNode}},
                          {"extras", {{"velm", std::move(velm)}}}});
    }
}

} // namespace

void AddViewsAndCaptures(VELMVisualizationExporter& exporter, Document& document, Tree& tree,
                         double metresPerUnit, json& scenes) {
    Views(document, tree, metresPerUnit).Add(exporter, scenes);
}

} // namespace velmscene::gltf

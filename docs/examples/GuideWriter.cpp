// SPDX-License-Identifier: Apache-2.0
// The writer's side of the user guide: what a visualization writer does with an exporter it
// did not fill. It reads through the interfaces only; every pointer it is handed is lent by
// its holder, valid while the exporter holds the tree, and never released here.
#include "Guide.h"

namespace guide {

namespace {

using Node = VELMVisualizationSceneGraphNode;
using Transform = VELMDefaultVisualizationTransform;

std::string Text(const VELMString& string) {
    return string.toUTF8();
}

// [world]
// A face in world space: each point mapped by the placement of its node, each triangle's
// indices (x offsets) turned into vertex numbers, as most file formats count them.
void AddFace(const std::string& nodeName, const VELMVisualizationMesh& mesh,
             const Transform& placement, WrittenScene& scene) {
    VELMVisualizationPointsArray* points = nullptr;
    const float* xyz = nullptr;
    int count = 0;
    if (mesh.GetPoints(points).IsFailure() || points->GetPoints(xyz, count).IsFailure()) {
        return;
    }
    WorldFace face{nodeName, std::vector<float>(xyz, xyz + 3 * count), {}};
    for (int point = 0; point < count; ++point) {
        float* at = &face.xyz[3 * static_cast<std::size_t>(point)];
        placement.Transform(at, at, true);
    }

    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    int entries = 0;
    if (mesh.GetMeshDefinition(tessellations, color).IsSuccess()) {
        tessellations->GetTessellationCount(entries);
    }
    for (int entry = 0; entry < entries; ++entry) {
        VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format;
        const int* indices = nullptr;
        int size = 0;
        // A writer skips (and should report) the codes it does not know.
        if (tessellations->GetTessellationData(entry, format, indices, size).IsFailure() ||
            format != VELMVisualizationTessellationArray::VIZ_TESSELLATION_FORMAT_TRIANGLE_LIST) {
            continue;
        }
        for (int index = 0; index < size; ++index) {
            face.triangles.push_back(indices[index] / 3);
        }
    }
    scene.faces.push_back(face);
}
// [world]

// [texts]
// An annotation's texts, read as written. The first reading of a text that joins cell
// contents with U+25C6 lays it out into its frame's cells.
void AddTexts(const VELMVisualizationPMIBody& body, WrittenScene& scene) {
    int count = 0;
    body.GetTextCount(count);
    for (int index = 0; index < count; ++index) {
        VELMVisualizationText* text = nullptr;
        VELMString string;
        VELMVisualizationTextProperties* properties = nullptr;
        VELMVisualizationColor* color = nullptr;
        if (body.GetText(index, text).IsSuccess() &&
            text->GetText(string, properties, color).IsSuccess()) {
            scene.texts.push_back(Text(string));
        }
    }
}
// [texts]

// [walk]
// Depth first from the root. A node's transform acts on everything below it: the placement of
// a leaf is the product of the transforms on its path, the root's acting last.
void Walk(const Node& node, const Transform& above, WrittenScene& scene) {
    Transform placement = above;
    VELMVisualizationTransform* transform = nullptr;
    if (node.GetTransform(transform).IsSuccess()) {
        placement = above * *transform;
    }
    VELMString name;
    node.GetName(name);

    VELMVisualizationMeshBody* body = nullptr;
    int faces = 0;
    if (node.GetVisualizationMeshBody(body).IsSuccess()) {
        body->GetFaceCount(faces);
    }
    for (int index = 0; index < faces; ++index) {
        VELMVisualizationMesh* face = nullptr;
        if (body->GetFace(index, face).IsSuccess()) {
            AddFace(Text(name), *face, placement, scene);
        }
    }
    VELMVisualizationPMIBody* pmi = nullptr;
    if (node.GetVisualizationPMIBody(pmi).IsSuccess()) {
        AddTexts(*pmi, scene);
    }

    int children = 0;
    node.GetChildCount(children);
    for (int index = 0; index < children; ++index) {
        VELMVisualizationSceneGraphNode* child = nullptr;
        if (node.GetChildAt(index, child).IsSuccess() && child) {
            Walk(*child, placement, scene);
        }
    }
}
// [walk]

// [views]
// Views and captures travel beside the tree; either array may be missing.
void AddViewsAndCaptures(VELMVisualizationExporter& exporter, WrittenScene& scene) {
    VELMVisualizationViewArray* views = nullptr;
    int viewCount = 0;
    if (exporter.GetViews(views).IsSuccess() && views) {
        views->GetViewCount(viewCount);
    }
    for (int index = 0; index < viewCount; ++index) {
        VELMVisualizationView* view = nullptr;
        VELMString name;
        if (views->GetView(index, view).IsSuccess() && view->GetDisplayName(name).IsSuccess()) {
            scene.views.push_back(Text(name));
        }
    }

    VELMVisualizationCaptureArray* captures = nullptr;
    int captureCount = 0;
    if (exporter.GetCaptures(captures).IsSuccess() && captures) {
        captures->GetCaptureCount(captureCount);
    }
    for (int index = 0; index < captureCount; ++index) {
        VELMVisualizationCapture* capture = nullptr;
        VELMVisualizationCamera* camera = nullptr;
        VELMString name;
        VELMString cameraName;
        if (captures->GetCapture(index, capture).IsFailure() ||
            capture->GetDisplayName(name).IsFailure()) {
            continue;
        }
        if (capture->GetCamera(camera).IsSuccess()) {
            camera->GetCameraName(cameraName);
        }
        scene.captures.push_back(Text(name) + " (camera " + Text(cameraName) + ")");
    }
}
// [views]

} // namespace

VELMResult WriteScene(VELMVisualizationExporter& exporter, WrittenScene& scene) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    VELMResult result = exporter.GetSceneRoot(root);
    if (result.IsFailure()) {
        return result;
    }
    Walk(*root, Transform(), scene);
    AddViewsAndCaptures(exporter, scene);
    return result;
}

} // namespace guide

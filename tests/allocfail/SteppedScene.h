// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include "NodeReading.h"
#include "ScenarioDriver.h"
#include "VELMVisualizationRep.h"

// A small part and its drawing, built through the driver's steps so that every allocation of it
// can fail: Root with a "Geometry" branch whose leaf holds a mesh body (meshes sharing their
// points, normals and tessellations) and a "PMI" branch whose "FlatnessGeomTol" leaf holds a PMI
// body (a frame of polylines sharing one line definition, one text joining three cell contents,
// link PIDs), with a view array and a capture array beside it. Each builder answers null (or
// false) when a step failed and the scenario must stop; what it built is kept by Keep.
namespace stepped_scene {

using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;
using TessFormat = VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat;
using LineFormat = VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat;

template <class T> T* Raw(const VELMHandle<T>& handle) {
    return handle;
}

// A node of that name.
inline NodeHandle NewNode(Run& run, const VELMString& name) {
    NodeHandle node(run.New<Node>("new node"));
    if (!node || !run.Step(VELM_CALL(node->SetName(name)), [&] { return NameOf(node).empty(); })) {
        return NodeHandle();
    }
    return node;
}

inline bool AddChild(Run& run, Node* parent, VELMVisualizationSceneGraphNode* child) {
    int before = 0;
    run.Unarmed([&] { before = ChildCount(parent); });
    return run.Step(VELM_CALL(parent->AddChild(child)),
                    [&] { return ChildCount(parent) == before; });
}

// The arrays every mesh of the mesh body shares: a unit square, its normals, two triangles.
struct SharedArrays {
    VELMDefaultVisualizationPointsArrayHandle points;
    VELMDefaultVisualizationNormalsArrayHandle normals;
    VELMDefaultVisualizationTessellationArrayHandle tessellations;
};

constexpr float kSquare[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
constexpr float kUp[12] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
constexpr int kTriangles[2][3] = {{0, 3, 6}, {0, 6, 9}};

// Adds kTriangles to the array, a step each.
inline bool AddTriangles(Run& run, VELMDefaultVisualizationTessellationArray* tessellations) {
    for (int i = 0; i < 2; ++i) {
        auto count = [&] {
            int n = 0;
            tessellations->GetTessellationCount(n);
            return n;
        };
        if (!run.Step(
                VELM_CALL(tessellations->AddTessellationData(TessFormat(1), kTriangles[i], 3)),
                [&] { return count() == i; })) {
            return false;
        }
    }
    return true;
}

inline bool BuildSharedArrays(Run& run, SharedArrays& arrays) {
    arrays.points = run.New<VELMDefaultVisualizationPointsArray>("new points array");
    arrays.normals = run.New<VELMDefaultVisualizationNormalsArray>("new normals array");
    arrays.tessellations =
        run.New<VELMDefaultVisualizationTessellationArray>("new tessellation array");
    if (!arrays.points || !arrays.normals || !arrays.tessellations) {
        return false;
    }
    VELMDefaultVisualizationPointsArray* points = arrays.points;
    VELMDefaultVisualizationNormalsArray* normals = arrays.normals;
    VELMDefaultVisualizationTessellationArray* tessellations = arrays.tessellations;
    if (!run.Step(VELM_CALL(points->SetPoints(kSquare, 4)), [&] { return points->IsEmpty(); }) ||
        !run.Step(VELM_CALL(normals->SetNormals(kUp, 4)), [&] {
            const float* data = nullptr;
            int count = 0;
            normals->GetNormals(data, count);
            return count == 0;
        })) {
        return false;
    }
    return AddTriangles(run, tessellations);
}

// A mesh body of meshes faces sharing arrays.
inline VELMDefaultVisualizationMeshBodyHandle NewMeshBody(Run& run, const SharedArrays& arrays,
                                                          int meshes) {
    VELMDefaultVisualizationMeshBodyHandle body(
        run.New<VELMDefaultVisualizationMeshBody>("new mesh body"));
    if (!body) {
        return body;
    }
    auto faces = [&] {
        int count = 0;
        body->GetFaceCount(count);
        return count;
    };
    for (int i = 0; i < meshes; ++i) {
        VELMDefaultVisualizationMeshHandle mesh(run.New<VELMDefaultVisualizationMesh>("new mesh"));
        if (!mesh ||
            !run.Step(VELM_CALL(mesh->SetMeshData(arrays.points, arrays.normals,
                                                  arrays.tessellations, nullptr, nullptr)),
                      [&] {
                          VELMVisualizationPointsArray* held = nullptr;
                          return mesh->GetPoints(held).IsFailure();
                      }) ||
            !run.Step(VELM_CALL(body->AddFace(mesh)), [&] { return faces() == i; })) {
            return VELMDefaultVisualizationMeshBodyHandle();
        }
    }
    return body;
}

// The frame of four cross lines x = 0, 10, 20, 30 from y = 0 to 5 with its top and bottom
// edges, and the anchor of the text in its first cell.
constexpr float kFrame[6][6] = {{0, 0, 0, 0, 5, 0},   {10, 0, 0, 10, 5, 0}, {20, 0, 0, 20, 5, 0},
                                {30, 0, 0, 30, 5, 0}, {0, 5, 0, 30, 5, 0},  {0, 0, 0, 30, 0, 0}};
constexpr int kLine[2] = {0, 3};
constexpr float kAnchor[3] = {1, 1, 0};
constexpr float kAlongX[3] = {1, 0, 0};
constexpr float kUpZ[3] = {0, 0, 1};

// The three cell contents joined by U+25C6.
inline VELMString FrameText() {
    return VELMString("FLAT\u25C6"
                      "0.05\u25C6"
                      "A");
}

// The flatness tolerance: the frame, one text over its three cells, two link PIDs. The text and
// its placement are handed out too, for a caller that checks the layout.
inline VELMDefaultVisualizationPMIBodyHandle
NewFlatnessBody(Run& run, VELMDefaultVisualizationTextHandle* textOut = nullptr,
                VELMDefaultVisualizationTextPropertiesHandle* placementOut = nullptr) {
    VELMString text;
    VELMPersistentID link;
    run.Unarmed([&] {
        text = FrameText();
        link = VELMPersistentID(VELMString("toleranced face with a persistent identifier"));
    });
    VELMDefaultVisualizationPMIBodyHandle body(
        run.New<VELMDefaultVisualizationPMIBody>("new PMI body"));
    VELMDefaultVisualizationLineDefinitionArrayHandle definition(
        run.New<VELMDefaultVisualizationLineDefinitionArray>("new line definition"));
    if (!body || !definition ||
        !run.Step(VELM_CALL(definition->SetLineDefinitionData(LineFormat(1), kLine, 2)))) {
        return VELMDefaultVisualizationPMIBodyHandle();
    }
    for (int i = 0; i < 6; ++i) {
        VELMDefaultVisualizationPointsArrayHandle points(
            run.New<VELMDefaultVisualizationPointsArray>("new points array"));
        VELMDefaultVisualizationPolylineHandle line(
            run.New<VELMDefaultVisualizationPolyline>("new polyline"));
        int wires = 0;
        run.Unarmed([&] { body->GetWireCount(wires); });
        if (!points || !line || !run.Step(VELM_CALL(points->SetPoints(kFrame[i], 2))) ||
            !run.Step(VELM_CALL(line->SetPolylineData(points, definition, nullptr, nullptr)),
                      [&] {
                          VELMVisualizationPointsArray* held = nullptr;
                          return line->GetPoints(held).IsFailure();
                      }) ||
            !run.Step(VELM_CALL(body->AddWire(line)), [&] {
                int now = 0;
                body->GetWireCount(now);
                return now == wires;
            })) {
            return VELMDefaultVisualizationPMIBodyHandle();
        }
    }
    VELMDefaultVisualizationTextPropertiesHandle placement(
        run.New<VELMDefaultVisualizationTextProperties>("new text properties"));
    VELMDefaultVisualizationTextHandle frameText(run.New<VELMDefaultVisualizationText>("new text"));
    if (!placement || !frameText) {
        return VELMDefaultVisualizationPMIBodyHandle();
    }
    float anchor[3] = {kAnchor[0], kAnchor[1], kAnchor[2]};
    float direction[3] = {kAlongX[0], kAlongX[1], kAlongX[2]};
    float normal[3] = {kUpZ[0], kUpZ[1], kUpZ[2]};
    if (!run.Step(VELM_CALL(placement->SetTextProperties(anchor, direction, normal))) ||
        !run.Step(VELM_CALL(frameText->SetText(text, placement, nullptr, nullptr))) ||
        !run.Step(VELM_CALL(body->AddText(frameText)))) {
        return VELMDefaultVisualizationPMIBodyHandle();
    }
    for (int i = 0; i < 2; ++i) {
        auto links = [&] {
            const VELMDynamicArray<VELMPersistentID>* held = nullptr;
            body->GetLinkPIDs(held);
            return held ? held->Count() : 0;
        };
        if (!run.Step(VELM_CALL(body->AddLinkPID(link)), [&] { return links() == i; })) {
            return VELMDefaultVisualizationPMIBodyHandle();
        }
    }
    if (textOut) {
        *textOut = frameText;
    }
    if (placementOut) {
        *placementOut = placement;
    }
    return body;
}

// A view array and a capture array of one each, the capture with a camera.
inline bool BuildViews(Run& run, VELMDefaultVisualizationViewArrayHandle& views,
                       VELMDefaultVisualizationCaptureArrayHandle& captures) {
    VELMString name;
    run.Unarmed([&] { name = VELMString("Front view of the flange, long enough for the heap"); });
    const float origin[3] = {0, 0, 0};
    const float x[3] = {1, 0, 0};
    const float y[3] = {0, 1, 0};
    views = run.New<VELMDefaultVisualizationViewArray>("new view array");
    captures = run.New<VELMDefaultVisualizationCaptureArray>("new capture array");
    VELMDefaultVisualizationViewHandle view(run.New<VELMDefaultVisualizationView>("new view"));
    VELMDefaultVisualizationCaptureHandle capture(
        run.New<VELMDefaultVisualizationCapture>("new capture"));
    VELMDefaultVisualizationCameraHandle camera(
        run.New<VELMDefaultVisualizationCamera>("new camera"));
    return views && captures && view && capture && camera &&
           run.Step(VELM_CALL(view->SetDisplayName(name))) &&
           run.Step(VELM_CALL(view->SetViewAxis(origin, x, y))) &&
           run.Step(VELM_CALL(views->AddView(view))) &&
           run.Step(VELM_CALL(camera->SetCameraName(name))) &&
           run.Step(VELM_CALL(capture->SetDisplayName(name))) &&
           run.Step(VELM_CALL(capture->SetCamera(camera))) &&
           run.Step(VELM_CALL(captures->AddCapture(capture)));
}

// The whole tree below root, read back through the node interface.
inline bool SceneIsWhole(const VELMVisualizationSceneGraphNode* root) {
    if (NameOf(root) != "Root" || ChildCount(root) != 2) {
        return false;
    }
    VELMVisualizationSceneGraphNode* geometry = ChildAt(root, 0);
    VELMVisualizationSceneGraphNode* pmi = ChildAt(root, 1);
    if (NameOf(geometry) != "Geometry" || ChildCount(geometry) != 1 || NameOf(pmi) != "PMI" ||
        ChildCount(pmi) != 1) {
        return false;
    }
    VELMVisualizationSceneGraphNode* meshLeaf = ChildAt(geometry, 0);
    VELMVisualizationSceneGraphNode* flatness = ChildAt(pmi, 0);
    VELMVisualizationMeshBody* mesh = nullptr;
    VELMVisualizationPMIBody* tolerance = nullptr;
    int faces = 0;
    int wires = 0;
    return NameOf(meshLeaf) == "Mesh" && meshLeaf->GetVisualizationMeshBody(mesh).IsSuccess() &&
           mesh->GetFaceCount(faces).IsSuccess() && faces == 3 &&
           NameOf(flatness) == "FlatnessGeomTol" &&
           flatness->GetVisualizationPMIBody(tolerance).IsSuccess() &&
           tolerance->GetWireCount(wires).IsSuccess() && wires == 6;
}

// The scene and, for the checks of its layout, its annotation's text as it was added.
struct Scene {
    NodeHandle root;
    VELMDefaultVisualizationPMIBodyHandle flatness;
    VELMDefaultVisualizationTextHandle text;
    VELMDefaultVisualizationTextPropertiesHandle placement;
};

// Builds the scene: true when it is whole.
inline bool BuildScene(Run& run, Scene& scene) {
    SharedArrays arrays;
    if (!BuildSharedArrays(run, arrays)) {
        return false;
    }
    VELMDefaultVisualizationMeshBodyHandle meshBody = NewMeshBody(run, arrays, 3);
    scene.flatness = NewFlatnessBody(run, &scene.text, &scene.placement);
    VELMDefaultVisualizationPMIBody* flatnessBody = scene.flatness;
    if (!meshBody || !flatnessBody) {
        return false;
    }
    NodeHandle& root = scene.root;
    root = NewNode(run, Node::VELM_VIS_NODE_ROOT);
    NodeHandle geometry = NewNode(run, Node::VELM_VIS_NODE_GEOMETRY);
    NodeHandle meshLeaf = NewNode(run, Node::VELM_VIS_NODE_MESH);
    NodeHandle pmi = NewNode(run, Node::VELM_VIS_NODE_PMI);
    NodeHandle flatness = NewNode(run, Node::VELM_VIS_NODE_GEOMTOL_FLATNESS);
    if (!root || !geometry || !meshLeaf || !pmi || !flatness) {
        return false;
    }
    // Setting a body allocates nothing: the node only shares it.
    if (!run.Step(VELM_CALL(meshLeaf->SetVisualizationMeshBody(meshBody))) ||
        !run.Step(VELM_CALL(flatness->SetVisualizationPMIBody(flatnessBody))) ||
        !AddChild(run, geometry, meshLeaf) || !AddChild(run, pmi, flatness) ||
        !AddChild(run, root, geometry) || !AddChild(run, root, pmi)) {
        return false;
    }
    return SceneIsWhole(root);
}

// What a PMI body lists, read after its layout (reading lays the texts out).
struct ListedText {
    VELMVisualizationText* object = nullptr;
    VELMVisualizationTextProperties* properties = nullptr;
    std::string text;
    std::vector<float> placement; // anchor, direction, normal
};

inline std::vector<ListedText> ListTexts(const VELMVisualizationPMIBody& body) {
    std::vector<ListedText> texts;
    int count = 0;
    body.GetTextCount(count);
    for (int i = 0; i < count; ++i) {
        ListedText listed;
        body.GetText(i, listed.object);
        VELMString string;
        VELMVisualizationColor* color = nullptr;
        if (listed.object && listed.object->GetText(string, listed.properties, color).IsSuccess() &&
            listed.properties) {
            listed.text = string.toUTF8();
            float values[9] = {};
            listed.properties->GetTextProperties(values, values + 3, values + 6);
            listed.placement.assign(values, values + 9);
        }
        texts.push_back(listed);
    }
    return texts;
}

// The strings and placements of the flatness body's texts as an untroubled layout makes them;
// made unarmed on a body of its own.
inline std::vector<ListedText> ReferenceLayout(Run& run) {
    std::vector<ListedText> reference;
    run.Unarmed([&] {
        VELMDefaultVisualizationPMIBodyHandle body = NewFlatnessBody(run);
        reference = ListTexts(*Raw(body));
        for (ListedText& text : reference) {
            text.object = nullptr; // they go with the body
            text.properties = nullptr;
        }
    });
    return reference;
}

// After a layout that may have met the failure, the body lists either the whole layout (its
// first text keeping the original placement) or, untouched, the one text it was given.
inline bool LaidOutOrAsItWas(const VELMVisualizationPMIBody& body,
                             const std::vector<ListedText>& reference,
                             const VELMVisualizationText* original,
                             const VELMVisualizationTextProperties* placement) {
    const std::vector<ListedText> texts = ListTexts(body);
    if (texts.size() == 1) {
        return texts[0].object == original && texts[0].properties == placement &&
               texts[0].text == FrameText().toUTF8();
    }
    if (texts.size() != reference.size() || texts.empty() || texts[0].properties != placement) {
        return false;
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].text != reference[i].text || texts[i].placement != reference[i].placement) {
            return false;
        }
    }
    return true;
}

} // namespace stepped_scene

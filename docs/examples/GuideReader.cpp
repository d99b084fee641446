// SPDX-License-Identifier: Apache-2.0
// The reader's side of the user guide: what a source-format reader does with the default
// classes. Each object is created with new and handed at once to a handle or a setter.
#include "Guide.h"

namespace guide {

using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

namespace {

// [mesh]
// One face of a 10 x 10 plate: four corners, their normals and two triangles.
VELMDefaultVisualizationMeshBodyHandle NewPlateBody(VELMResult& result) {
    const float corners[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    const float up[] = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    // An index is the offset of a vertex's x coordinate: vertex n is 3 * n.
    const int triangles[] = {0, 3, 6, 0, 6, 9};
    const auto triangleList =
        VELMVisualizationTessellationArray::VIZ_TESSELLATION_FORMAT_TRIANGLE_LIST;

    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    result &= points->SetPoints(corners, 4);
    VELMDefaultVisualizationNormalsArrayHandle normals(new VELMDefaultVisualizationNormalsArray);
    result &= normals->SetNormals(up, 4);
    VELMDefaultVisualizationTessellationArrayHandle facets(
        new VELMDefaultVisualizationTessellationArray);
    result &= facets->AddTessellationData(triangleList, triangles, 6);

    VELMDefaultVisualizationMeshHandle face(new VELMDefaultVisualizationMesh);
    result &= face->SetMeshData(points, normals, facets, nullptr, nullptr);
    result &= face->SetPID("Plate/Top");
    VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
    result &= body->SetPID("Plate");
    result &= body->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_PART);
    result &= body->AddFace(face);
    return body;
}
// [mesh]

// [geometry]
// Root > Geometry > Plate: the leaf carries the body and a transform that places it 100 along
// x. The body keeps its own coordinates; the transform says where they go.
NodeHandle NewGeometryBranch(VELMResult& result) {
    NodeHandle plate(new Node);
    result &= plate->SetName("Plate");
    VELMDefaultVisualizationMeshBodyHandle body = NewPlateBody(result);
    result &= plate->SetVisualizationMeshBody(body);
    VELMDefaultVisualizationTransformHandle placement(new VELMDefaultVisualizationTransform);
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const float along[3] = {100, 0, 0};
    result &= placement->SetTransform(identity, along);
    result &= plate->SetTransform(placement);

    NodeHandle geometry(new Node);
    result &= geometry->SetName(Node::VELM_VIS_NODE_GEOMETRY);
    result &= geometry->AddChild(plate);
    return geometry;
}
// [geometry]

// [pmi]
// Root > PMI > Note: a PMI body with a leader line, one text and a link to the face it is
// about. Annotations have no placement: they are written in model coordinates.
NodeHandle NewPMIBranch(VELMResult& result) {
    const float leader[] = {105, 5, 0, 120, 20, 0};
    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    result &= points->SetPoints(leader, 2);
    // The line joins the points in order; its indices are x offsets too.
    const int chain[] = {0, 3};
    const auto openChain =
        static_cast<VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat>(1);
    VELMDefaultVisualizationLineDefinitionArrayHandle definition(
        new VELMDefaultVisualizationLineDefinitionArray);
    result &= definition->SetLineDefinitionData(openChain, chain, 2);
    VELMDefaultVisualizationPolylineHandle line(new VELMDefaultVisualizationPolyline);
    result &= line->SetPolylineData(points, definition, nullptr, nullptr);

    float anchor[3] = {121, 21, 0};
    float direction[3] = {1, 0, 0};
    float normal[3] = {0, 0, 1};
    VELMDefaultVisualizationTextPropertiesHandle placement(
        new VELMDefaultVisualizationTextProperties);
    result &= placement->SetTextProperties(anchor, direction, normal);
    VELMDefaultVisualizationTextHandle text(new VELMDefaultVisualizationText);
    result &= text->SetText("Deburr all edges", placement, nullptr, nullptr);

    VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
    result &= body->SetPID("Note-1");
    result &= body->AddWire(line);
    result &= body->AddText(text);
    result &= body->AddLinkPID(VELMPersistentID("Plate/Top"));

    NodeHandle note(new Node);
    result &= note->SetName(Node::VELM_VIS_NODE_NOTE);
    result &= note->SetVisualizationPMIBody(body);
    NodeHandle pmi(new Node);
    result &= pmi->SetName(Node::VELM_VIS_NODE_PMI);
    result &= pmi->AddChild(note);
    return pmi;
}
// [pmi]

// [views]
// A view and a capture that show the note, by its PID; the capture looks down on the plate
// through an orthographic camera and names the plate among its bodies.
VELMResult AddViewsAndCaptures(VELMDefaultVisualizationExporter& exporter) {
    VELMDefaultVisualizationPIDArrayHandle shown(new VELMDefaultVisualizationPIDArray);
    VELMResult result = shown->AddPID("Note-1");

    VELMDefaultVisualizationViewHandle view(new VELMDefaultVisualizationView);
    result &= view->SetDisplayName("Top");
    result &= view->SetPID("View-1");
    const float origin[3] = {105, 5, 0};
    const float x[3] = {1, 0, 0};
    const float y[3] = {0, 1, 0};
    result &= view->SetViewAxis(origin, x, y);
    result &= view->SetAnnotationPIDs(shown);
    VELMDefaultVisualizationViewArrayHandle views(new VELMDefaultVisualizationViewArray);
    result &= views->AddView(view);

    VELMDefaultVisualizationCameraHandle camera(new VELMDefaultVisualizationCamera);
    result &= camera->SetCameraName("Above");
    result &= camera->SetOrthographicCamera(1.0f);
    const float eye[3] = {105, 5, 100};
    const float target[3] = {105, 5, 0};
    result &= camera->SetOrientation(eye, target, y);
    VELMDefaultVisualizationCaptureHandle capture(new VELMDefaultVisualizationCapture);
    result &= capture->SetDisplayName("Plate from above");
    result &= capture->SetPID("Capture-1");
    result &= capture->SetCamera(camera);
    result &= capture->SetAnnotationPIDs(shown);
    // The capture adopts its body list: it deletes the array, the reader never does.
    auto* bodies = new VELMDynamicArray<VELMPersistentID>;
    bodies->Add(VELMPersistentID("Plate"));
    result &= capture->SetBodyPIDs(bodies);
    VELMDefaultVisualizationCaptureArrayHandle captures(new VELMDefaultVisualizationCaptureArray);
    result &= captures->AddCapture(capture);

    result &= exporter.SetViews(views);
    result &= exporter.SetCaptures(captures);
    return result;
}
// [views]

} // namespace

// [handover]
// The tree goes to the exporter, which then holds it: when the reader's handles go out of
// scope, the exporter is the last holder, and destroying it releases everything.
VELMResult ReadPlate(VELMDefaultVisualizationExporter& exporter) {
    VELMResult result = VELM_RESULT_SUCCESS;
    NodeHandle root(new Node);
    result &= root->SetName(Node::VELM_VIS_NODE_ROOT);
    NodeHandle geometry = NewGeometryBranch(result);
    NodeHandle pmi = NewPMIBranch(result);
    result &= root->AddChild(geometry);
    result &= root->AddChild(pmi);
    result &= exporter.SetSceneRoot(root);
    result &= AddViewsAndCaptures(exporter);
    return result;
}
// [handover]

} // namespace guide

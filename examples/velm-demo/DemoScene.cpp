// SPDX-License-Identifier: Apache-2.0
// The reader's side of the demo: what a source-format reader does with the library's default
// classes. Every object is created with new and handed at once to a handle or a setter, so the
// exporter ends up the only holder and releasing it releases the whole graph.
#include "DemoScene.h"

#include <cmath>
#include <vector>

namespace demo {
namespace {

using LineFormat = VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat;
using TessellationFormat = VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat;
using Node = VELMDefaultVisualizationSceneGraphNode;
using NodeHandle = VELMDefaultVisualizationSceneGraphNodeHandle;

VELMDefaultVisualizationColorHandle NewColor(std::uint16_t red, std::uint16_t green,
                                             std::uint16_t blue) {
    VELMDefaultVisualizationColorHandle color(new VELMDefaultVisualizationColor);
    const std::uint16_t rgb[3] = {red, green, blue};
    color->SetRGBColor(rgb);
    return color;
}

VELMDefaultVisualizationPIDArrayHandle NewPIDArray(const char* pid) {
    VELMDefaultVisualizationPIDArrayHandle pids(new VELMDefaultVisualizationPIDArray);
    pids->AddPID(pid);
    return pids;
}

NodeHandle NewNode(const VELMString& name) {
    NodeHandle node(new Node);
    node->SetName(name);
    return node;
}

// One face's vertices, per-vertex normals and triangles, gathered before they become the
// library's arrays. Vertex references are offsets of x coordinates, as everywhere in the model.
class FaceBuilder {
public:
    int AddVertex(float x, float y, float z, float nx, float ny, float nz) {
        const int offset = static_cast<int>(m_points.size());
        m_points.insert(m_points.end(), {x, y, z});
        m_normals.insert(m_normals.end(), {nx, ny, nz});
        return offset;
    }
    void AddTriangle(int a, int b, int c) { m_triangles.insert(m_triangles.end(), {a, b, c}); }
    void AddQuad(int a, int b, int c, int d) {
        AddTriangle(a, b, c);
        AddTriangle(a, c, d);
    }

    // The face as one mesh of body, sharing color.
    VELMResult AddTo(VELMDefaultVisualizationMeshBody& body, VELMVisualizationColor* color,
                     const char* pid) const {
        const int pointCount = static_cast<int>(m_points.size() / 3);
        VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
        VELMResult result = points->SetPoints(m_points.data(), pointCount);
        VELMDefaultVisualizationNormalsArrayHandle normals(
            new VELMDefaultVisualizationNormalsArray);
        result &= normals->SetNormals(m_normals.data(), pointCount);
        VELMDefaultVisualizationTessellationArrayHandle triangles(
            new VELMDefaultVisualizationTessellationArray);
        result &= triangles->AddTessellationData(static_cast<TessellationFormat>(kTriangleList),
                                                 m_triangles.data(),
                                                 static_cast<int>(m_triangles.size()));
        VELMDefaultVisualizationMeshHandle mesh(new VELMDefaultVisualizationMesh);
        result &= mesh->SetMeshData(points, normals, triangles, color, nullptr);
        result &= mesh->SetPID(pid);
        result &= mesh->SetSolid(true);
        result &= body.AddFace(mesh);
        return result;
    }

private:
    std::vector<float> m_points;
    std::vector<float> m_normals;
    std::vector<int> m_triangles;
};

// A polyline through the points xyz (x, y, z in turn), joined as one chain, closed or open.
VELMDefaultVisualizationPolylineHandle NewPolyline(const std::vector<float>& xyz, bool closed,
                                                   VELMVisualizationColor* color) {
    const int pointCount = static_cast<int>(xyz.size() / 3);
    VELMDefaultVisualizationPointsArrayHandle points(new VELMDefaultVisualizationPointsArray);
    points->SetPoints(xyz.data(), pointCount);
    std::vector<int> chain;
    for (int point = 0; point < pointCount; ++point) {
        chain.push_back(3 * point);
    }
    VELMDefaultVisualizationLineDefinitionArrayHandle definition(
        new VELMDefaultVisualizationLineDefinitionArray);
    definition->SetLineDefinitionData(static_cast<LineFormat>(closed ? kClosedChain : kOpenChain),
                                      chain.data(), pointCount);
    VELMDefaultVisualizationPolylineHandle polyline(new VELMDefaultVisualizationPolyline);
    polyline->SetPolylineData(points, definition, color, nullptr);
    return polyline;
}

// The block's outline points, counter-clockwise seen from +z, corners included, and for each
// the point of the hole's rim in the same direction from the axis: the top and bottom faces are
// then strips of quads between the two rings.
void BlockRings(std::vector<float>& outline, std::vector<float>& rim) {
    const float a = kBlockHalfSize[0];
    const float b = kBlockHalfSize[1];
    const float corners[5][2] = {{a, -b}, {a, b}, {-a, b}, {-a, -b}, {a, -b}};
    for (int side = 0; side < 4; ++side) {
        for (int step = 0; step < kPointsPerSide; ++step) {
            const float t = static_cast<float>(step) / kPointsPerSide;
            const float x = corners[side][0] + t * (corners[side + 1][0] - corners[side][0]);
            const float y = corners[side][1] + t * (corners[side + 1][1] - corners[side][1]);
            const double angle = std::atan2(y, x);
            outline.insert(outline.end(), {x, y});
            rim.insert(rim.end(), {static_cast<float>(kHoleRadius * std::cos(angle)),
                                   static_cast<float>(kHoleRadius * std::sin(angle))});
        }
    }
}

// The mesh body of the block: top, bottom, four sides and the hole's wall as seven faces, each
// with outward normals and its own PID, and the outline and rims of the hole as edges.
VELMDefaultVisualizationMeshBodyHandle NewBlockBody() {
    VELMDefaultVisualizationMeshBodyHandle body(new VELMDefaultVisualizationMeshBody);
    body->SetDisplayName("Block with hole");
    body->SetPID(kBlockPID);
    body->SetGeometryType(VELMVisualizationBody::VIZ_GEOMETRY_PART);
    // One color object shared by every face: a setter shares, it never copies.
    VELMDefaultVisualizationColorHandle steel = NewColor(70, 130, 180);

    std::vector<float> outline;
    std::vector<float> rim;
    BlockRings(outline, rim);
    const int ringSize = static_cast<int>(outline.size() / 2);
    const float h = kBlockHalfSize[2];

    FaceBuilder top;
    FaceBuilder bottom;
    FaceBuilder wall;
    for (int i = 0; i < ringSize; ++i) {
        const int j = (i + 1) % ringSize;
        const float ox0 = outline[2 * i], oy0 = outline[2 * i + 1];
        const float ox1 = outline[2 * j], oy1 = outline[2 * j + 1];
        const float rx0 = rim[2 * i], ry0 = rim[2 * i + 1];
        const float rx1 = rim[2 * j], ry1 = rim[2 * j + 1];
        // Counter-clockwise seen from outside the solid.
        top.AddQuad(top.AddVertex(ox0, oy0, h, 0, 0, 1), top.AddVertex(ox1, oy1, h, 0, 0, 1),
                    top.AddVertex(rx1, ry1, h, 0, 0, 1), top.AddVertex(rx0, ry0, h, 0, 0, 1));
        bottom.AddQuad(
            bottom.AddVertex(ox0, oy0, -h, 0, 0, -1), bottom.AddVertex(rx0, ry0, -h, 0, 0, -1),
            bottom.AddVertex(rx1, ry1, -h, 0, 0, -1), bottom.AddVertex(ox1, oy1, -h, 0, 0, -1));
        // The wall's normals point into the hole, away from the material.
        const float nx0 = -rx0 / kHoleRadius, ny0 = -ry0 / kHoleRadius;
        const float nx1 = -rx1 / kHoleRadius, ny1 = -ry1 / kHoleRadius;
        wall.AddQuad(
            wall.AddVertex(rx0, ry0, -h, nx0, ny0, 0), wall.AddVertex(rx0, ry0, h, nx0, ny0, 0),
            wall.AddVertex(rx1, ry1, h, nx1, ny1, 0), wall.AddVertex(rx1, ry1, -h, nx1, ny1, 0));
    }
    top.AddTo(*body, steel, kTopFacePID);
    bottom.AddTo(*body, steel, "Block/Bottom");

    const float a = kBlockHalfSize[0];
    const float b = kBlockHalfSize[1];
    const float corners[5][2] = {{a, -b}, {a, b}, {-a, b}, {-a, -b}, {a, -b}};
    const float sideNormals[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    const char* sidePIDs[4] = {"Block/Side+X", "Block/Side+Y", "Block/Side-X", "Block/Side-Y"};
    for (int side = 0; side < 4; ++side) {
        FaceBuilder face;
        const float* c0 = corners[side];
        const float* c1 = corners[side + 1];
        const float nx = sideNormals[side][0], ny = sideNormals[side][1];
        face.AddQuad(face.AddVertex(c0[0], c0[1], -h, nx, ny, 0),
                     face.AddVertex(c1[0], c1[1], -h, nx, ny, 0),
                     face.AddVertex(c1[0], c1[1], h, nx, ny, 0),
                     face.AddVertex(c0[0], c0[1], h, nx, ny, 0));
        face.AddTo(*body, steel, sidePIDs[side]);
    }
    wall.AddTo(*body, steel, "Block/Hole");

    // Edges: the top and bottom outlines, the four vertical edges and the two rims.
    VELMDefaultVisualizationColorHandle black = NewColor(0, 0, 0);
    for (float z : {h, -h}) {
        std::vector<float> loop;
        std::vector<float> circle;
        for (int corner = 0; corner < 4; ++corner) {
            loop.insert(loop.end(), {corners[corner][0], corners[corner][1], z});
        }
        for (int i = 0; i < ringSize; ++i) {
            circle.insert(circle.end(), {rim[2 * i], rim[2 * i + 1], z});
        }
        body->AddEdge(NewPolyline(loop, true, black));
        body->AddEdge(NewPolyline(circle, true, black));
    }
    for (int corner = 0; corner < 4; ++corner) {
        const float x = corners[corner][0], y = corners[corner][1];
        body->AddEdge(NewPolyline({x, y, -h, x, y, h}, false, black));
    }
    return body;
}

// The tolerance as one PMI body: the frame and the leader as polylines, one text holding every
// cell's content joined by the separator, anchored in the first cell, and a link to the face
// it controls.
VELMDefaultVisualizationPMIBodyHandle NewFlatnessBody() {
    VELMDefaultVisualizationPMIBodyHandle body(new VELMDefaultVisualizationPMIBody);
    body->SetDisplayName("Flatness 0.05");
    body->SetPID(kTolerancePID);
    VELMDefaultVisualizationColorHandle black = NewColor(0, 0, 0);

    const float z = kFramePlaneZ;
    const float left = kFrameBorderX[0];
    const float right = kFrameBorderX[kFrameCellCount];
    const float bottom = kFrameBottomY;
    const float top = kFrameTopY;
    body->AddWire(
        NewPolyline({left, bottom, z, right, bottom, z, right, top, z, left, top, z}, true, black));
    for (int border = 1; border < kFrameCellCount; ++border) {
        const float x = kFrameBorderX[border];
        body->AddWire(NewPolyline({x, bottom, z, x, top, z}, false, black));
    }

    // The leader leaves the left border halfway up and ends in a filled arrowhead on the face.
    const float start[2] = {left, (bottom + top) / 2};
    const float* tip = kLeaderTip;
    body->AddWire(NewPolyline({start[0], start[1], z, tip[0], tip[1], z}, false, black));
    const float dx = start[0] - tip[0];
    const float dy = start[1] - tip[1];
    const float length = std::sqrt(dx * dx + dy * dy);
    const float ux = dx / length, uy = dy / length;
    const float arrowLength = 2.5f;
    const float halfWidth = 0.8f;
    const float baseX = tip[0] + arrowLength * ux;
    const float baseY = tip[1] + arrowLength * uy;
    body->AddWire(NewPolyline({tip[0], tip[1], z, baseX - halfWidth * uy, baseY + halfWidth * ux, z,
                               baseX + halfWidth * uy, baseY - halfWidth * ux, z},
                              true, black));

    VELMDefaultVisualizationFontHandle font(new VELMDefaultVisualizationFont);
    font->SetFontName("DejaVu Sans");
    font->SetTextHeight(kTextHeight);
    VELMDefaultVisualizationTextPropertiesHandle placement(
        new VELMDefaultVisualizationTextProperties);
    float anchor[3] = {kTextAnchor[0], kTextAnchor[1], kTextAnchor[2]};
    float direction[3] = {kTextDirection[0], kTextDirection[1], kTextDirection[2]};
    float normal[3] = {kTextNormal[0], kTextNormal[1], kTextNormal[2]};
    placement->SetTextProperties(anchor, direction, normal);
    placement->SetFont(VELMVisualizationFontHandle(font));

    std::string joined = kCellContents[0];
    for (int cell = 1; cell < kFrameCellCount; ++cell) {
        joined += kCellSeparator;
        joined += kCellContents[cell];
    }
    VELMDefaultVisualizationTextHandle text(new VELMDefaultVisualizationText);
    text->SetText(joined.c_str(), placement, black, nullptr);
    body->AddText(text);

    body->AddLinkPID(VELMPersistentID(kTopFacePID));
    return body;
}

// "PMI" > "FlatnessGeomTol" > the tolerance's body.
NodeHandle NewPMIBranch() {
    NodeHandle tolerance = NewNode(Node::VELM_VIS_NODE_GEOMTOL_FLATNESS);
    tolerance->SetVisualizationPMIBody(NewFlatnessBody());
    NodeHandle branch = NewNode(Node::VELM_VIS_NODE_PMI);
    branch->AddChild(tolerance);
    return branch;
}

// "Geometry" > "Block", whose transform places the block with its corner at the origin.
NodeHandle NewGeometryBranch() {
    NodeHandle leaf = NewNode("Block");
    leaf->SetVisualizationMeshBody(NewBlockBody());
    VELMDefaultVisualizationTransformHandle placement(new VELMDefaultVisualizationTransform);
    const float identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    placement->SetTransform(identity, kBlockPlacement);
    leaf->SetTransform(placement);
    NodeHandle branch = NewNode(Node::VELM_VIS_NODE_GEOMETRY);
    branch->AddChild(leaf);
    return branch;
}

// A view that shows the tolerance, looking down on the top face.
VELMDefaultVisualizationViewArrayHandle NewViews() {
    VELMDefaultVisualizationViewHandle view(new VELMDefaultVisualizationView);
    view->SetDisplayName("Top face");
    view->SetPID("View-1");
    const float origin[3] = {37.0f, 20.0f, kFramePlaneZ};
    const float first[3] = {1.0f, 0.0f, 0.0f};
    const float second[3] = {0.0f, 1.0f, 0.0f};
    view->SetViewAxis(origin, first, second);
    view->SetAnnotationPIDs(NewPIDArray(kTolerancePID));
    VELMDefaultVisualizationViewArrayHandle views(new VELMDefaultVisualizationViewArray);
    views->AddView(view);
    return views;
}

// A capture of the same: an orthographic camera above the top face, the tolerance among the
// annotations shown and the block among the bodies.
VELMDefaultVisualizationCaptureArrayHandle NewCaptures() {
    VELMDefaultVisualizationCameraHandle camera(new VELMDefaultVisualizationCamera);
    camera->SetCameraName("Top");
    // The zoom factor is the width of the view window in model units: the block and its frame.
    camera->SetOrthographicCamera(60.0f);
    const float eye[3] = {37.0f, 20.0f, 120.0f};
    const float target[3] = {37.0f, 20.0f, 0.0f};
    const float up[3] = {0.0f, 1.0f, 0.0f};
    camera->SetOrientation(eye, target, up);

    VELMDefaultVisualizationCaptureHandle capture(new VELMDefaultVisualizationCapture);
    capture->SetDisplayName("Top face flatness");
    capture->SetPID("Capture-1");
    capture->SetIsActive(true);
    capture->SetCamera(camera);
    capture->SetAnnotationPIDs(NewPIDArray(kTolerancePID));
    // Adopted, not shared: the capture deletes its body list.
    auto* bodies = new VELMDynamicArray<VELMPersistentID>;
    bodies->Add(VELMPersistentID(kBlockPID));
    capture->SetBodyPIDs(bodies);
    VELMDefaultVisualizationCaptureArrayHandle captures(new VELMDefaultVisualizationCaptureArray);
    captures->AddCapture(capture);
    return captures;
}

VELMResult HandOver(VELMDefaultVisualizationExporter& exporter, Node* root) {
    VELMResult result = exporter.SetSceneRoot(root);
    result &= exporter.SetViews(NewViews());
    result &= exporter.SetCaptures(NewCaptures());
    return result;
}

} // namespace

VELMResult ReadPart(VELMDefaultVisualizationExporter& exporter) {
    NodeHandle root = NewNode(Node::VELM_VIS_NODE_ROOT);
    VELMResult result = root->AddChild(NewGeometryBranch());
    result &= root->AddChild(NewPMIBranch());
    result &= HandOver(exporter, root);
    return result;
}

VELMResult ReadAnnotationsOnly(VELMDefaultVisualizationExporter& exporter) {
    NodeHandle root = NewNode(Node::VELM_VIS_NODE_ROOT);
    VELMResult result = root->AddChild(NewPMIBranch());
    result &= HandOver(exporter, root);
    return result;
}

} // namespace demo

// SPDX-License-Identifier: Apache-2.0
#pragma once

// What every reader and writer of velm-scene shares: walks of a visualization through the
// node, body and array interfaces alone, whatever format it came from or goes to.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <VELMSceneIO.h>
#include <VELMVisualizationRep.h>

namespace velmscene {

// The one tessellation format the tool writes and reads: three offsets of x coordinates per
// triangle, in the file's winding order.
constexpr VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat kTriangleList =
    VELMVisualizationTessellationArray::VIZ_TESSELLATION_FORMAT_TRIANGLE_LIST;

// The line formats of the polylines the tool writes and reads: each integer the offset of a
// point's x coordinate, the listed points joined in order, the last back to the first for a
// closed chain (as the library's frame layout reads codes 2 and 3).
constexpr VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat kOpenChain =
    static_cast<VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat>(1);
constexpr VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat kClosedChain =
    static_cast<VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat>(2);

std::string Utf8(const VELMString& text);

// A mesh leaf made by an import: a leaf named VELM_VIS_NODE_MESH without a transform, which
// holds the meshes of a file node that also has children.
bool IsMeshLeaf(const VELMVisualizationSceneGraphNode& node);

// The root itself when it is named Geometry, else its first child of that name; null if none.
const VELMVisualizationSceneGraphNode* FindGeometry(const VELMVisualizationSceneGraphNode& root);

std::vector<VELMVisualizationSceneGraphNode*>
ChildrenOf(const VELMVisualizationSceneGraphNode& node);

// What bodies hold, counted through the interfaces (triangle-list entries and open or closed
// chains only).
struct MeshCounts {
    std::int64_t meshes = 0;
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
    std::int64_t polylines = 0;
    std::int64_t segments = 0;
    std::int64_t pointSets = 0;
    std::int64_t points = 0;

    MeshCounts& operator+=(const MeshCounts& other);
};

MeshCounts CountBody(const VELMVisualizationMeshBody* body);
MeshCounts CountBody(const VELMVisualizationWireBody* body);
MeshCounts CountBody(VELMVisualizationPointBody* body);
// Every body of one node.
MeshCounts CountNode(const VELMVisualizationSceneGraphNode& node);

// What a visualization holds, counted through the interfaces.
struct SceneCounts : MeshCounts {
    std::int64_t nodes = 0; // nodes below Geometry, the folded mesh leaves excluded
};

// The segments of one polyline's chain, as pairs of point numbers; false when the wire is
// not a polyline of an open or closed chain whose offsets all lie on its points.
bool ChainOf(const VELMVisualizationWire& wire, const float*& points, int& pointCount,
             std::vector<std::pair<int, int>>& segments);

// Places every mesh body in world space: each node's transform composed with its ancestors'
// is applied to its body with ApplyTransformation, then every node's transform becomes the
// identity, so the tree still draws the same. Nodes or bodies of other classes than the
// default ones cannot be changed and make it fail. False, with error, on any failure.
bool Bake(VELMVisualizationSceneGraphNode& root, std::string& error);

SceneCounts Count(const VELMVisualizationSceneGraphNode& root);

} // namespace velmscene

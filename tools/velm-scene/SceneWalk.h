#pragma once

// What every reader and writer of velm-scene shares: walks of a visualization through the
// node, body and array interfaces alone, whatever format it came from or goes to.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <VELMVisualizationRep.h>

namespace velmscene {

// The tessellation format code the tool writes and reads: a triangle list, three vertex
// indices per triangle into the mesh's points, in the file's winding order.
constexpr int kTriangleListFormat = 1;

std::string Utf8(const VELMString& text);

// A mesh leaf made by an import: a leaf named VELM_VIS_NODE_MESH without a transform, which
// holds the meshes of a file node that also has children.
bool IsMeshLeaf(const VELMVisualizationSceneGraphNode& node);

// The root itself when it is named Geometry, else its first child of that name; null if none.
const VELMVisualizationSceneGraphNode* FindGeometry(const VELMVisualizationSceneGraphNode& root);

std::vector<VELMVisualizationSceneGraphNode*>
ChildrenOf(const VELMVisualizationSceneGraphNode& node);

struct MeshCounts {
    std::int64_t meshes = 0;
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
};

// The meshes, vertices and triangles (triangle-list entries only) of one mesh body.
MeshCounts CountBody(const VELMVisualizationMeshBody* body);

// What a visualization holds, counted through the interfaces.
struct SceneCounts {
    std::int64_t nodes = 0; // nodes below Geometry, the folded mesh leaves excluded
    std::int64_t meshes = 0;
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
};

// Places every mesh body in world space: each node's transform composed with its ancestors'
// is applied to its body with ApplyTransformation, then every node's transform becomes the
// identity, so the tree still draws the same. Nodes or bodies of other classes than the
// default ones cannot be changed and make it fail. False, with error, on any failure.
bool Bake(VELMVisualizationSceneGraphNode& root, std::string& error);

// Counts nodes, meshes, vertices and triangles (triangle-list entries only).
SceneCounts Count(const VELMVisualizationSceneGraphNode& root);

// Prints one line per node with its transform state and its mesh counts, then the totals.
void PrintTree(std::FILE* out, const VELMVisualizationSceneGraphNode& root);

} // namespace velmscene

#pragma once

// Carries assimp scenes into visualizations and back. Everything here belongs to the
// velm-scene tool: the library itself never sees assimp.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <VELMVisualizationRep.h>

namespace velmscene {

// The tessellation format code the tool writes and reads: a triangle list, three vertex
// indices per triangle into the mesh's points, in the file's winding order.
constexpr int kTriangleListFormat = 1;

// The post-processing every read of the tool asks assimp for, the reference reads of the tests
// included: polygons become triangles, and meshes without normals get smooth ones (which adds
// no vertex), because a mesh of the library always has a normals array.
unsigned int ImportFlags();

// assimp's matrices act on column vectors (p' = A·p, translation in the last column); the
// library's transforms act on row vectors (p' = p·M + t). So M is the transpose of A's
// upper-left 3x3 and t is A's last column. A projective last row is dropped.
VELMDefaultVisualizationTransform ToVisualizationTransform(const aiMatrix4x4& matrix);
aiMatrix4x4 ToAssimpMatrix(const VELMVisualizationTransform& transform);

// What a visualization holds, counted through the interfaces.
struct SceneCounts {
    std::int64_t nodes = 0; // nodes below Geometry, the folded mesh leaves excluded
    std::int64_t meshes = 0;
    std::int64_t vertices = 0;
    std::int64_t triangles = 0;
};

// What an import left out: faces that are not triangles (points and lines).
struct ImportReport {
    std::int64_t skippedFaces = 0;
};

// Builds Root / Geometry / <the file's node tree>. Each file node becomes a node of the same
// name with its transform; its meshes become one mesh body with one mesh per mesh reference.
// A file node that has both children and meshes keeps its meshes on a first child named
// VELM_VIS_NODE_MESH that has no transform (a node of the library holds children or bodies,
// not both); the export folds such a child back into its parent. Null when memory runs out or
// a setter refuses; error then says why.
VELMDefaultVisualizationSceneGraphNodeHandle
BuildVisualization(const aiScene& scene, ImportReport& report, std::string& error);

// Places every mesh body in world space: each node's transform composed with its ancestors'
// is applied to its body with ApplyTransformation, then every node's transform becomes the
// identity, so the tree still draws the same. Nodes or bodies of other classes than the
// default ones cannot be changed and make it fail. False, with error, on any failure.
bool Bake(VELMVisualizationSceneGraphNode& root, std::string& error);

// Counts nodes, meshes, vertices and triangles (triangle-list entries only).
SceneCounts Count(const VELMVisualizationSceneGraphNode& root);

// Prints one line per node with its transform state and its mesh counts, then the totals.
void PrintTree(std::FILE* out, const VELMVisualizationSceneGraphNode& root);

// What an export left out: tessellation entries of other formats, triangles with an index
// outside the points, and meshes without any triangle (exporters expect faces).
struct ExportReport {
    std::int64_t skippedEntries = 0;
    std::int64_t skippedTriangles = 0;
    std::int64_t skippedMeshes = 0;
};

// Walks the visualization through the interfaces only and builds the assimp scene: the node
// below Geometry becomes the scene's root (a Geometry node of that name holds them when there
// are several), every mesh becomes an aiMesh with a material of its color. Null, with error,
// when the tree has no Geometry node.
std::unique_ptr<aiScene> ToAssimpScene(const VELMVisualizationSceneGraphNode& root,
                                       ExportReport& report, std::string& error);

// assimp's exporter id for an output path's extension (glb, gltf, obj, stl, ply, case
// ignored); empty for any other.
std::string ExportFormatFor(const std::string& path);

} // namespace velmscene

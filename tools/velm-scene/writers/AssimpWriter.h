#pragma once

// Writes visualizations through assimp's exporters (obj, stl, ply and, until the tool's own
// glTF writer takes them, glb and gltf).

#include <cstdint>
#include <memory>
#include <string>

#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <VELMVisualizationRep.h>

namespace velmscene {

// The inverse of ToVisualizationTransform: row-vector transform to column-vector matrix.
aiMatrix4x4 ToAssimpMatrix(const VELMVisualizationTransform& transform);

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

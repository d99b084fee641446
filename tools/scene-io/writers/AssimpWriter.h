// SPDX-License-Identifier: Apache-2.0
#pragma once

// Writes visualizations through assimp's exporters (obj, stl, ply and, until the tool's own
// glTF writer takes them, glb and gltf).

#include <memory>
#include <string>

#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <VELMVisualizationRep.h>

#include "SceneWalk.h"

namespace velmscene {

// The inverse of ToVisualizationTransform: row-vector transform to column-vector matrix.
aiMatrix4x4 ToAssimpMatrix(const VELMVisualizationTransform& transform);

// Walks the visualization through the interfaces only and builds the assimp scene: the node
// below Geometry becomes the scene's root (a Geometry node of that name holds them when there
// are several); every mesh becomes an aiMesh of triangles, the polylines of a wire body (and a
// mesh body's edges) one aiMesh of lines per color, every point set an aiMesh of points, each
// with a material of its color; every capture's camera an aiCamera on the node of its name.
// What it cannot carry is counted in losses. The scene's root carries Geometry's transform, and
// for a Y-up format (format, assimp's exporter id, names glTF) the turn that lays the model's
// Z-up world down as Y up. Null, with error, when there is no scene or no Geometry node.
std::unique_ptr<aiScene> ToAssimpScene(VELMVisualizationExporter& visualization,
                                       const std::string& format, Losses& losses,
                                       std::string& error);

// assimp's exporter id for an output path's extension (glb, gltf, obj, stl, ply, case
// ignored); empty for any other.
std::string ExportFormatFor(const std::string& path);

// velm-scene's writer for the extensions ExportFormatFor knows. It also counts what the
// format itself has no place for (stl: lines, points and the node tree; ...).
Outcome WriteWithAssimp(VELMVisualizationExporter& visualization, const std::string& path,
                        const WriteOptions& options, Report& report);

} // namespace velmscene

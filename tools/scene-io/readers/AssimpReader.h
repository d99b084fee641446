// SPDX-License-Identifier: Apache-2.0
#pragma once

// Reads models through assimp into visualizations. assimp belongs to the velm-scene tool: the
// library itself never sees it.

#include <string>

#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <VELMVisualizationRep.h>

#include "SceneWalk.h"

namespace velmscene {

// The post-processing every read of the tool asks assimp for, the reference reads of the tests
// included: polygons become triangles (lines and points stay as they are), and meshes of
// triangles without normals get smooth ones (which adds no vertex), because a mesh of the
// library always has a normals array.
unsigned int ImportFlags();

// A node's transform in world space: its own, then its ancestors'.
aiMatrix4x4 WorldOf(const aiNode* node);

// assimp's matrices act on column vectors (p' = A·p, translation in the last column); the
// library's transforms act on row vectors (p' = p·M + t). So M is the transpose of A's
// upper-left 3x3 and t is A's last column. A projective last row is dropped.
VELMDefaultVisualizationTransform ToVisualizationTransform(const aiMatrix4x4& matrix);

// The model's world is Z up, as CAD's is. True when assimp hands the scene over Y up: glTF
// files (Y up by definition), Collada files (assimp turns them Y up itself) and any scene whose
// metadata names Y as its up axis (FBX).
bool HandsOverYUp(const aiScene& scene);

// The quarter turn about x that stands a Y-up world up as Z up: (x, y, z) to (x, -z, y).
aiMatrix4x4 YUpToZUp();

// Builds Root / Geometry / <the file's node tree> and hands it to into.exporter, with a view
// and a capture per camera. Each file node becomes a node of the same name with its transform;
// of its meshes, the triangles become one mesh body with one mesh per mesh reference, the
// lines a wire body of polylines (one per chain of joined segments) and the points a point
// body of point sets. A file node that has both children and meshes keeps its bodies on a
// first child named VELM_VIS_NODE_MESH that has no transform (a node of the library holds
// children or bodies, not both); writers fold such a child back into its parent. What the
// visualization cannot hold (texture coordinates, animations, ...) is counted in losses. A scene
// handed over Y up is stood up as Z up by Geometry's transform, its cameras turned with it.
// False, with error, when memory runs out or a setter refuses.
bool BuildVisualization(const aiScene& scene, Visualization& into, Losses& losses,
                        std::string& error);

// velm-scene's reader for every file assimp reads. A file assimp reads without anything to
// draw (cameras only, say) is read, not refused.
Outcome ReadWithAssimp(const std::string& path, const ReadOptions& options, Visualization& into,
                       Report& report);

} // namespace velmscene

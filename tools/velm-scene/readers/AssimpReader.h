#pragma once

// Reads assimp scenes into visualizations. assimp belongs to the velm-scene tool: the library
// itself never sees it.

#include <cstdint>
#include <string>

#include <assimp/matrix4x4.h>
#include <assimp/scene.h>

#include <VELMVisualizationRep.h>

namespace velmscene {

// The post-processing every read of the tool asks assimp for, the reference reads of the tests
// included: polygons become triangles, and meshes without normals get smooth ones (which adds
// no vertex), because a mesh of the library always has a normals array.
unsigned int ImportFlags();

// assimp's matrices act on column vectors (p' = A·p, translation in the last column); the
// library's transforms act on row vectors (p' = p·M + t). So M is the transpose of A's
// upper-left 3x3 and t is A's last column. A projective last row is dropped.
VELMDefaultVisualizationTransform ToVisualizationTransform(const aiMatrix4x4& matrix);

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

} // namespace velmscene

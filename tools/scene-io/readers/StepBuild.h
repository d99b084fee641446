#pragma once

// The small builders the STEP reader's parts share: nodes, colours, meshes and polylines made
// from plain arrays, each a default object of the library held by its handle. Null on failure
// (memory or a refused setter); the callers turn that into a message.

#include <string>
#include <vector>

#include <VELMVisualizationRep.h>

namespace velmscene {
namespace step {

VELMDefaultVisualizationSceneGraphNodeHandle NewNode(const VELMString& name);

// Channels from 0 to 1, stored as 0 to 255.
VELMDefaultVisualizationColorHandle NewColor(double red, double green, double blue, double alpha);

// One face: xyz and normals hold three floats per vertex; triangles hold vertex numbers, three
// per triangle, written to the tessellation as the offsets of each vertex's x coordinate.
VELMDefaultVisualizationMeshHandle NewMesh(const std::vector<float>& xyz,
                                           const std::vector<float>& normals,
                                           const std::vector<int>& triangles,
                                           VELMVisualizationColor* color, const VELMString& pid);

// An open chain through the points in their order (kOpenChain); a single point is kept
// as a chain of one.
VELMDefaultVisualizationPolylineHandle
NewPolyline(const std::vector<float>& xyz, VELMVisualizationColor* color, const VELMString& pid);

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// Walks that go beyond the tree, through the interfaces alone: what a consumer reads back
// from the PMI, views and captures, and the step that lets instances be baked.

#include <cstdio>
#include <string>

#include <VELMVisualizationRep.h>

namespace velmscene {

// Gives every node that shares its mesh or wire body with an earlier node a body of its own,
// whose meshes and polylines share the arrays: placing a shared body in world space would move
// it once for all its instances (the second placement of a mesh or polyline is none). False,
// with error, when memory runs out or a node is of a foreign class.
bool SeparateInstances(VELMVisualizationSceneGraphNode& root, std::string& error);

} // namespace velmscene

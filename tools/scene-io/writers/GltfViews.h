// SPDX-License-Identifier: Apache-2.0
#pragma once

// The model's views and captures in glTF: each view a camera node of scene 0, each capture a
// scene of its own with the tree, only its annotations, and its camera.

#include "writers/GltfTree.h"

namespace velmscene::gltf {

// Adds the cameras and the capture scenes to scenes (scene 0 exists already), placing each
// camera in metres and Y up, as Root places the model.
void AddViewsAndCaptures(VELMVisualizationExporter& exporter, Document& document, Tree& tree,
                         double metresPerUnit, json& scenes);

} // namespace velmscene::gltf

// SPDX-License-Identifier: Apache-2.0
#pragma once

// Writes a visualization as glTF 2.0 (.glb, or .gltf with its buffer beside it), reading the
// exporter through its interfaces alone: the node tree with its transforms, every mesh, wire,
// point set and annotation (texts drawn as stroke glyphs), the views as cameras and each
// capture as a scene of its own. README.md says how the model maps onto glTF. The parts:
// GltfDocument (the arrays and the buffer), GltfGeometry (bodies as meshes), GltfAnnotations
// (PMI bodies and their strokes), GltfTree (the node tree), GltfViews (cameras and capture
// scenes) and GltfContainer (the files on disk).

#include <string>

#include <VELMVisualizationRep.h>

#include "SceneWalk.h"
#include "writers/GltfContainer.h"

namespace velmscene {

// Builds the file from the exporter, with what options add (the model's extras). bufferUri
// names the binary buffer for a .gltf (its file beside the JSON); empty for a .glb, whose
// buffer is the container's own. False, with error saying what is malformed and where, when
// the model cannot be written as it is.
bool BuildGltf(VELMVisualizationExporter& exporter, const std::string& bufferUri, GltfFile& file,
               std::string& error, const WriteOptions& options = WriteOptions());

// Builds and writes path: a .glb, or a .gltf with its buffer as STEM.bin beside it, leaving
// nothing behind on failure. False with error on any failure.
bool WriteGltfFile(VELMVisualizationExporter& exporter, const std::string& path, GltfCounts& counts,
                   std::string& error, const WriteOptions& options = WriteOptions());

// velm-scene's writer of .glb and .gltf. It carries everything the model holds, so it adds no
// losses: a model it cannot write as it is fails with the reason.
Outcome WriteGltf(VELMVisualizationExporter& from, const std::string& path,
                  const WriteOptions& options, Report& report);

} // namespace velmscene

#pragma once

// Writes a visualization as glTF 2.0 (.glb, or .gltf with its buffer beside it), reading the
// exporter through its interfaces alone: the node tree with its transforms, every mesh, wire,
// point set and annotation (texts drawn as stroke glyphs), the views as cameras and each
// capture as a scene of its own. README.md says how the model maps onto glTF.

#include <cstdint>
#include <string>
#include <vector>

#include <VELMVisualizationRep.h>

#include "SceneWalk.h"

namespace velmscene {

// What a written file holds, counted as the writer made it.
struct GltfCounts {
    std::int64_t nodes = 0;
    std::int64_t meshes = 0;
    std::int64_t primitives = 0;
    std::int64_t accessors = 0;
    std::int64_t materials = 0;
    std::int64_t cameras = 0;
    std::int64_t scenes = 0;
};

// A file built in memory: its JSON and its one binary buffer.
struct GltfFile {
    std::string json;
    std::vector<unsigned char> binary;
    GltfCounts counts;
};

// Builds the file from the exporter. bufferUri names the binary buffer for a .gltf (its file
// beside the JSON); empty for a .glb, whose buffer is the container's own. False, with error
// saying what is malformed and where, when the model cannot be written as it is.
bool BuildGltf(VELMVisualizationExporter& exporter, const std::string& bufferUri, GltfFile& file,
               std::string& error);

// The .glb container of a file built without a buffer URI.
std::vector<unsigned char> GlbBytes(const GltfFile& file);

// True for a path ending in .glb or .gltf (case ignored).
bool IsGltfPath(const std::string& path);

// Builds and writes path: a .glb, or a .gltf with its buffer as STEM.bin beside it. Every file
// is written to a temporary in the same folder and renamed in place at the end, so a failure
// leaves nothing behind. False with error on any failure.
bool WriteGltfFile(VELMVisualizationExporter& exporter, const std::string& path, GltfCounts& counts,
                   std::string& error);

// velm-scene's writer of .glb and .gltf. It carries everything the model holds, so it adds no
// losses: a model it cannot write as it is fails with the reason.
Outcome WriteGltf(VELMVisualizationExporter& from, const std::string& path,
                  const WriteOptions& options, Report& report);

} // namespace velmscene

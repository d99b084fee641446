// SPDX-License-Identifier: Apache-2.0
#pragma once

// A glTF file built in memory, and how it reaches the disk: the .glb container, or a .gltf
// with its buffer beside it, each file written to a temporary and renamed in place.

#include <cstdint>
#include <string>
#include <vector>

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

// The .glb container of a file built without a buffer URI.
std::vector<unsigned char> GlbBytes(const GltfFile& file);

// True for a path ending in .glb or .gltf (case ignored).
bool IsGltfPath(const std::string& path);

// The URI a .gltf at path names its buffer by (STEM.bin beside it, percent-encoded); empty
// for a .glb, whose buffer is the container's own.
std::string BufferUriFor(const std::string& path);

// Writes a file built with BufferUriFor(path): a .glb, or a .gltf with its buffer as STEM.bin
// beside it. Every file is written to a temporary in the same folder and renamed in place at
// the end (the buffer first), so a failure leaves nothing behind. False with error on any
// failure.
bool WriteGltfFiles(const GltfFile& file, const std::string& path, std::string& error);

} // namespace velmscene

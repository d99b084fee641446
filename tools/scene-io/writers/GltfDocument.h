// SPDX-License-Identifier: Apache-2.0
#pragma once

// The glTF document being built: its arrays of nodes, meshes, accessors, materials and
// cameras, and the binary data they point into, kept in a few streams by kind (positions,
// normals, triangle indices, other indices) that become one buffer view each. The other parts
// of the writer add to it; Finish lays the streams out in the one buffer and prints it. A
// compressed document quantizes positions (to 14 bits within each accessor's box, which its
// mesh's node undoes) and normals (8-bit octahedral) under KHR_mesh_quantization, and
// compresses each buffer view with meshoptimizer under EXT_meshopt_compression.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "writers/GltfBasics.h"
#include "writers/GltfContainer.h"

namespace velmscene::gltf {

class Document {
public:
    Document(GltfFile& file, bool compress) : m_file(file), m_compress(compress) {}

    bool Compressed() const { return m_compress; }

    // A VEC3 accessor of positions (with their bounds, which glTF requires); all finite.
    int AddPositions(const std::vector<float>& xyz);
    // A VEC3 accessor of unit normals.
    int AddNormals(const std::vector<float>& xyz);
    // A SCALAR accessor of indices into vertexCount vertices, 16 bits wide when they fit;
    // triangles for a TRIANGLES primitive's.
    int AddIndices(const std::vector<std::uint32_t>& indices, std::size_t vertexCount,
                   bool triangles);
    // The bounds of a position accessor in the model's units (empty for any other).
    const Box& AccessorBox(int accessor) const { return m_accessorBox[std::size_t(accessor)]; }

    // One material per distinct colour, channels 0 to 255 written as factors; no colour gives a
    // light grey.
    int Material(const VELMVisualizationColor* color);
    // The unlit material every annotation is drawn in.
    int AnnotationMaterial();

    // A mesh of the given primitives, all on one POSITION accessor. A body's display name is
    // the mesh's name, not repeated in its extras.
    int AddMesh(json primitives, const std::string& name, const json& extras);
    // Whether the mesh's name and extras already give identity (a body's pid, entity id and
    // display name).
    bool MeshIdentifies(int mesh, const json& identity) const;
    const Box& MeshBox(int mesh) const { return m_meshBox[std::size_t(mesh)]; }
    // What the node of a mesh must apply to draw its quantized positions in place: the
    // identity unless the document is compressed.
    const Affine& MeshPlacement(int mesh) const { return m_meshPlacement[std::size_t(mesh)]; }

    int AddNode(json node);
    json& NodeAt(int node) { return m_nodes[std::size_t(node)]; }
    int AddCamera(json camera);

    // Prints the document with its scenes into the file, and counts what it holds. bufferUri
    // names the binary buffer for a .gltf; empty for a .glb.
    void Finish(json scenes, const std::string& bufferUri);

private:
    // The streams, each one buffer view; the vertex streams first.
    enum Stream {
        kPositions,
        kNormals,
        kTriangles16,
        kTriangles32,
        kIndices16,
        kIndices32,
        kStreams
    };
    int AddAccessor(Stream stream, const void* data, std::size_t bytes, json accessor);
    void LayOut();

    GltfFile& m_file;
    const bool m_compress;
    json m_nodes = json::array();
    json m_meshes = json::array();
    json m_accessors = json::array();
    json m_bufferViews = json::array();
    json m_materials = json::array();
    json m_cameras = json::array();
    bool m_unlit = false;
    std::array<std::vector<unsigned char>, kStreams> m_streams;
    std::vector<Stream> m_streamOf; // by accessor index
    std::map<std::uint64_t, int> m_materialOf;
    int m_annotationMaterial = -1;
    std::vector<Box> m_accessorBox;          // by accessor index; empty for non-positions
    std::vector<Affine> m_accessorPlacement; // by accessor index: the dequantization
    std::vector<Box> m_meshBox;              // by mesh index
    std::vector<Affine> m_meshPlacement;     // by mesh index
    std::size_t m_fallbackBytes = 0;         // the decoded size of a compressed buffer
};

} // namespace velmscene::gltf

#pragma once

// The glTF document being built: its arrays of nodes, meshes, accessors, buffer views,
// materials and cameras, and the one binary buffer they point into. The other parts of the
// writer add to it; Finish prints it.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "writers/GltfBasics.h"
#include "writers/GltfWriter.h"

namespace velmscene::gltf {

class Document {
public:
    explicit Document(GltfFile& file) : m_file(file) {}

    // A VEC3 float accessor of its own buffer view; positions carry their bounds, which glTF
    // requires.
    int AddFloats(const std::vector<float>& xyz, bool withBounds);
    // A SCALAR unsigned int accessor of indices.
    int AddIndices(const std::vector<std::uint32_t>& indices);
    // The bounds of a position accessor (empty for any other).
    const Box& AccessorBox(int accessor) const { return m_accessorBox[std::size_t(accessor)]; }

    // One material per distinct colour, channels 0 to 255 written as factors; no colour gives a
    // light grey.
    int Material(const VELMVisualizationColor* color);
    // The unlit material every annotation is drawn in.
    int AnnotationMaterial();

    // A mesh of the given primitives; a mesh with the same primitives (the same arrays,
    // materials and identities) is written once and shared, as the model shares the arrays.
    int AddMesh(json primitives, const std::string& name, const json& extras);
    const Box& MeshBox(int mesh) const { return m_meshBox[std::size_t(mesh)]; }

    int AddNode(json node);
    json& NodeAt(int node) { return m_nodes[std::size_t(node)]; }
    int AddCamera(json camera);

    // Prints the document with its scenes into the file, and counts what it holds. bufferUri
    // names the binary buffer for a .gltf; empty for a .glb.
    void Finish(json scenes, const std::string& bufferUri);

private:
    int AddBufferView(const void* data, std::size_t bytes, int target);

    GltfFile& m_file;
    json m_nodes = json::array();
    json m_meshes = json::array();
    json m_accessors = json::array();
    json m_bufferViews = json::array();
    json m_materials = json::array();
    json m_cameras = json::array();
    bool m_unlit = false;
    std::map<std::uint64_t, int> m_materialOf;
    int m_annotationMaterial = -1;
    std::unordered_map<std::string, int> m_meshOfContent;
    std::vector<Box> m_accessorBox; // by accessor index; empty for non-positions
    std::vector<Box> m_meshBox;     // by mesh index
};

} // namespace velmscene::gltf

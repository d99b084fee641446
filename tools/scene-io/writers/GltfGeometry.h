// SPDX-License-Identifier: Apache-2.0
#pragma once

// The model's geometry as glTF meshes. A node's mesh, wire and point bodies become one mesh
// on one array of vertices: a TRIANGLES primitive per material for the faces, a LINES
// primitive per material for the edges and wires, a POINTS primitive per material for the
// point sets. What each face, edge or point set was is kept in the mesh's extras as ranges of
// its primitive, with its PID, so that a picked triangle still names its face. Line and point
// vertices that lie exactly on a face vertex are that vertex. Every index is read by the
// model's rule (the offset of a point's x coordinate); bodies of the same content are written
// once.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "writers/GltfDocument.h"

namespace velmscene::gltf {

// The vertices of one glTF mesh being built and the index lists drawn from them, one per mode
// and material, each to be one primitive.
class MeshData {
public:
    // A vertex: the face vertex (or shared vertex) already at exactly that place, else a new
    // one, which with shared is found again by later calls.
    std::uint32_t Vertex(const float* xyz, bool shared);
    // A face vertex with its normal (null: none), never welded.
    std::uint32_t FaceVertex(const float* xyz, const float* normal);
    // The index list of mode and material, made when first asked for.
    std::vector<std::uint32_t>& List(int mode, int material, std::size_t& primitive);
    // Appends a wire's chain to the LINES list of material (a chain of one point to POINTS);
    // its range (first segment or point, count) of that list goes to range. Nothing for a wire
    // without points.
    void AddWire(VELMVisualizationWire& wire, int material, const std::string& where,
                 std::size_t& primitive, std::array<std::size_t, 2>& range);
    bool Empty() const { return m_xyz.empty(); }

    // The mesh's primitives, their vertex accessors written once for all. A compressed
    // document gets the vertices in the order the primitives first use them (which
    // meshoptimizer's codec compresses best), unused ones left out.
    json Primitives(Document& document);

private:
    void ReorderVertices();

    struct Key {
        float x, y, z;
        bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct Hash {
        std::size_t operator()(const Key& k) const {
            return std::hash<float>()(k.x) * 73856093u ^ std::hash<float>()(k.y) * 19349663u ^
                   std::hash<float>()(k.z) * 83492791u;
        }
    };
    struct Indices {
        int mode;
        int material;
        std::vector<std::uint32_t> indices;
    };
    std::vector<float> m_xyz;
    std::vector<float> m_normals; // one per vertex once any vertex has one
    std::unordered_map<Key, std::uint32_t, Hash> m_at;
    // By vertex: a wire's already, so that no two wires share a vertex and each keeps its own
    // ends (a reader joins lines that share their ends).
    std::vector<bool> m_wired;
    std::vector<Indices> m_lists;
};

class Geometry {
public:
    explicit Geometry(Document& document) : m_document(document) {}

    // The faces, edges, wires and point sets of a node's bodies (any may be null) as one mesh;
    // -1 when they draw nothing. where names the node for errors.
    int BodiesMesh(VELMVisualizationMeshBody* meshBody, VELMVisualizationWireBody* wireBody,
                   VELMVisualizationPointBody* pointBody, const std::string& where);

    // A face's triangles into the TRIANGLES list of material (-1: its colour's) and its range
    // into faces.
    void AddFace(VELMVisualizationMesh& mesh, int material, MeshData& data, json& faces,
                 const std::string& where);

private:
    void AddPoints(VELMVisualizationPoints& set, MeshData& data, json& points,
                   const std::string& where);

    Document& m_document;
    std::map<std::array<const void*, 3>, int> m_meshOfBodies;
    std::unordered_map<std::string, int> m_meshOfContent;
};

// The point numbers of a list of offsets of x coordinates; where names the list for errors.
std::vector<std::uint32_t> PointNumbers(const int* data, int count, int pointCount,
                                        const std::string& where);

// An object's identity as a range's leading items: [pid, primitive, first, count] and, when
// it has one, its entity id.
template <typename Object>
json Range(Object& object, std::size_t primitive, std::size_t first, std::size_t count) {
    const json identity = IdentityExtras(object);
    json range = {identity.value("pid", ""), primitive, first, count};
    if (identity.contains("entityId")) {
        range.push_back(identity["entityId"]);
    }
    return range;
}

} // namespace velmscene::gltf

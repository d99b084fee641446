#pragma once

// The model's geometry as glTF meshes: a node's mesh, wire and point bodies as one mesh of
// TRIANGLES, LINES and POINTS primitives, every index read by the model's rule (the offset of
// a point's x coordinate), each array written once however many bodies share it.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "writers/GltfDocument.h"

namespace velmscene::gltf {

class Geometry {
public:
    explicit Geometry(Document& document) : m_document(document) {}

    // The faces, edges, wires and point sets of a node's bodies (any may be null) as one mesh;
    // -1 when they draw nothing. where names the node for errors.
    int BodiesMesh(VELMVisualizationMeshBody* meshBody, VELMVisualizationWireBody* wireBody,
                   VELMVisualizationPointBody* pointBody, const std::string& where);

    // A wire or polyline as a LINES primitive (POINTS for a chain of one point) in the given
    // material, or in its colour's when material is -1; null for a wire without points.
    json WirePrimitive(VELMVisualizationWire& wire, int material, const std::string& where);

private:
    int PositionAccessor(const VELMVisualizationPointsArray& array, const float* xyz, int count,
                         const std::string& where);
    int NormalAccessor(const VELMVisualizationNormalsArray& array, const float* xyz, int count);
    int TriangleAccessor(const VELMVisualizationTessellationArray& tessellations, int pointCount,
                         const std::string& where);
    json FacePrimitive(VELMVisualizationMesh& mesh, const std::string& where);
    json PointsPrimitive(VELMVisualizationPoints& points, const std::string& where);

    Document& m_document;
    std::unordered_map<const void*, int> m_positions;
    std::unordered_map<const void*, int> m_normals;
    std::map<std::pair<const void*, int>, int> m_indices;
    std::map<std::pair<const void*, int>, std::pair<int, int>> m_lines; // accessor, mode
    std::map<std::array<const void*, 3>, int> m_meshOfBodies;
};

// The point numbers of a list of offsets of x coordinates; where names the list for errors.
std::vector<std::uint32_t> PointNumbers(const int* data, int count, int pointCount,
                                        const std::string& where);

} // namespace velmscene::gltf

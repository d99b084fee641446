#include "writers/GltfGeometry.h"

#include <cmath>

namespace velmscene::gltf {
namespace {

// An index of the model names a point by the offset of its x coordinate: 0, 3, 6, ...
std::uint32_t PointNumber(int offset, int pointCount, const std::string& where, int position) {
    if (offset < 0 || offset % 3 != 0 || offset / 3 >= pointCount) {
        Fail(where + ", integer " + std::to_string(position) + ": " + std::to_string(offset) +
             " names no point of its " + std::to_string(pointCount) +
             " points (a point is named by the offset of its x coordinate, 0 to " +
             std::to_string(3 * (pointCount - 1)) + ")");
    }
    return static_cast<std::uint32_t>(offset / 3);
}

} // namespace

int Geometry::PositionAccessor(const VELMVisualizationPointsArray& array, const float* xyz,
                               int count, const std::string& where) {
    const auto found = m_positions.find(&array);
    if (found != m_positions.end()) {
        return found->second;
    }
    std::vector<float> copy(xyz, xyz + 3 * static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < copy.size(); ++i) {
        if (!std::isfinite(copy[i])) {
            Fail(where + ": point " + std::to_string(i / 3) + " is not finite");
        }
    }
    const int accessor = m_document.AddFloats(copy, true);
    m_positions.emplace(&array, accessor);
    return accessor;
}

// glTF requires unit normals: each is normalised, and one of no length (a degenerate facet's)
// or not finite is written as +z.
int Geometry::NormalAccessor(const VELMVisualizationNormalsArray& array, const float* xyz,
                             int count) {
    const auto found = m_normals.find(&array);
    if (found != m_normals.end()) {
        return found->second;
    }
    std::vector<float> unit(3 * static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < unit.size(); i += 3) {
        const double x = xyz[i], y = xyz[i + 1], z = xyz[i + 2];
        const double length = std::sqrt(x * x + y * y + z * z);
        if (length > 0.0 && std::isfinite(length)) {
            unit[i] = static_cast<float>(x / length);
            unit[i + 1] = static_cast<float>(y / length);
            unit[i + 2] = static_cast<float>(z / length);
        } else {
            unit[i + 2] = 1.0f;
        }
    }
    const int accessor = m_document.AddFloats(unit, false);
    m_normals.emplace(&array, accessor);
    return accessor;
}

// All triangle-list entries of a tessellation array as one index list, once per array and
// point count.
int Geometry::TriangleAccessor(const VELMVisualizationTessellationArray& tessellations,
                               int pointCount, const std::string& where) {
    const std::pair<const void*, int> key(&tessellations, pointCount);
    const auto found = m_indices.find(key);
    if (found != m_indices.end()) {
        return found->second;
    }
    int entries = 0;
    tessellations.GetTessellationCount(entries);
    std::vector<std::uint32_t> indices;
    for (int e = 0; e < entries; ++e) {
        VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
        const int* data = nullptr;
        int count = 0;
        const std::string entry = where + ", tessellation entry " + std::to_string(e);
        if (tessellations.GetTessellationData(e, format, data, count).IsFailure()) {
            Fail(entry + " cannot be read");
        }
        if (format != VELMVisualizationTessellationArray::VIZ_TESSELLATION_FORMAT_TRIANGLE_LIST) {
            Fail(entry + " has the format code " + std::to_string(static_cast<int>(format)) +
                 ", not a triangle list (1)");
        }
        if (count % 3 != 0) {
            Fail(entry + " holds " + std::to_string(count) +
                 " integers, not three for each triangle");
        }
        for (int k = 0; k < count; ++k) {
            indices.push_back(PointNumber(data[k], pointCount, entry, k));
        }
    }
    if (indices.empty()) {
        Fail(where + " has no triangles");
    }
    const int accessor = m_document.AddIndices(indices);
    m_indices.emplace(key, accessor);
    return accessor;
}

std::vector<std::uint32_t> PointNumbers(const int* data, int count, int pointCount,
                                        const std::string& where) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        numbers.push_back(PointNumber(data[k], pointCount, where, k));
    }
    return numbers;
}

json Geometry::FacePrimitive(VELMVisualizationMesh& mesh, const std::string& where) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    const float* points = nullptr;
    int pointCount = 0;
    if (mesh.GetPoints(pointsArray).IsFailure() || !pointsArray ||
        pointsArray->GetPoints(points, pointCount).IsFailure() || pointCount <= 0) {
        Fail(where + " has no points");
    }
    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    if (mesh.GetMeshDefinition(tessellations, color).IsFailure() || !tessellations) {
        Fail(where + " has no tessellation");
    }
    json attributes = {{"POSITION", PositionAccessor(*pointsArray, points, pointCount, where)}};
    VELMVisualizationNormalsArray* normalsArray = nullptr;
    const float* normals = nullptr;
    int normalCount = 0;
    if (mesh.GetNormals(normalsArray).IsSuccess() && normalsArray &&
        normalsArray->GetNormals(normals, normalCount).IsSuccess()) {
        if (normalCount != pointCount) {
            Fail(where + " has " + std::to_string(normalCount) + " normals for " +
                 std::to_string(pointCount) + " points");
        }
        attributes["NORMAL"] = NormalAccessor(*normalsArray, normals, normalCount);
    }
    json primitive = {{"attributes", std::move(attributes)},
                      {"indices", TriangleAccessor(*tessellations, pointCount, where)},
                      {"mode", kTrianglesMode},
                      {"material", m_document.Material(color)}};
    json extras = IdentityExtras(mesh);
    if (!extras.empty()) {
        primitive["extras"] = std::move(extras);
    }
    return primitive;
}

// A wire or polyline: its line definition's chain of points, closed for the formats 2 and 3;
// without a definition, the points in their order. Written as LINES, each segment a pair of
// indices, so that readers see the segments of a chain share their ends; a chain of one point
// is a point. A wire that holds no points (a plain default wire) gives nothing.
json Geometry::WirePrimitive(VELMVisualizationWire& wire, int material, const std::string& where) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    const float* points = nullptr;
    int pointCount = 0;
    if (wire.GetPoints(pointsArray).IsFailure() || !pointsArray ||
        pointsArray->GetPoints(points, pointCount).IsFailure() || pointCount <= 0) {
        return json();
    }
    VELMVisualizationLineDefinitionArray* definition = nullptr;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat format{};
    const int* data = nullptr;
    int count = 0;
    const bool defined = wire.GetLineDefinition(definition, color).IsSuccess() && definition &&
                         definition->GetLineDefinitionData(format, data, count).IsSuccess();
    const std::pair<const void*, int> key(defined ? static_cast<const void*>(definition)
                                                  : static_cast<const void*>(pointsArray),
                                          pointCount);
    auto found = m_lines.find(key);
    if (found == m_lines.end()) {
        std::vector<std::uint32_t> chain;
        if (defined) {
            chain = PointNumbers(data, count, pointCount, where + ", line definition");
            if ((format == 2 || format == 3) && chain.size() > 2) {
                chain.push_back(chain.front());
            }
        } else {
            for (int i = 0; i < pointCount; ++i) {
                chain.push_back(static_cast<std::uint32_t>(i));
            }
        }
        std::vector<std::uint32_t> pairs;
        for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
            pairs.insert(pairs.end(), {chain[i], chain[i + 1]});
        }
        found = m_lines
                    .emplace(key, pairs.empty()
                                      ? std::make_pair(m_document.AddIndices(chain), kPointsMode)
                                      : std::make_pair(m_document.AddIndices(pairs), kLinesMode))
                    .first;
    }
    json primitive = {
        {"attributes", {{"POSITION", PositionAccessor(*pointsArray, points, pointCount, where)}}},
        {"indices", found->second.first},
        {"mode", found->second.second},
        {"material", material >= 0 ? material : m_document.Material(color)}};
    json extras = IdentityExtras(wire);
    if (!extras.empty()) {
        primitive["extras"] = std::move(extras);
    }
    return primitive;
}

json Geometry::PointsPrimitive(VELMVisualizationPoints& set, const std::string& where) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    const float* points = nullptr;
    int pointCount = 0;
    if (set.GetPoints(pointsArray).IsFailure() || !pointsArray ||
        pointsArray->GetPoints(points, pointCount).IsFailure() || pointCount <= 0) {
        return json();
    }
    json primitive = {
        {"attributes", {{"POSITION", PositionAccessor(*pointsArray, points, pointCount, where)}}},
        {"mode", kPointsMode}};
    const int* indices = nullptr;
    int count = 0;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
    if (set.GetPointData(indices, count, color, style).IsSuccess() && count > 0) {
        const std::pair<const void*, int> key(&set, pointCount);
        auto found = m_indices.find(key);
        if (found == m_indices.end()) {
            found = m_indices
                        .emplace(key, m_document.AddIndices(PointNumbers(indices, count, pointCount,
                                                                         where + ", marker list")))
                        .first;
        }
        primitive["indices"] = found->second;
    }
    primitive["material"] = m_document.Material(color);
    json extras = IdentityExtras(set);
    if (!extras.empty()) {
        primitive["extras"] = std::move(extras);
    }
    return primitive;
}

// The faces, edges, wires and point sets a node holds, as one glTF mesh.
int Geometry::BodiesMesh(VELMVisualizationMeshBody* meshBody, VELMVisualizationWireBody* wireBody,
                         VELMVisualizationPointBody* pointBody, const std::string& where) {
    const std::array<const void*, 3> key{meshBody, wireBody, pointBody};
    const auto found = m_meshOfBodies.find(key);
    if (found != m_meshOfBodies.end()) {
        return found->second;
    }
    json primitives = json::array();
    json extras;
    const auto add = [&primitives](json primitive) {
        if (!primitive.is_null()) {
            primitives.push_back(std::move(primitive));
        }
    };
    int count = 0;
    if (meshBody) {
        extras = BodyExtras(*meshBody);
        meshBody->GetFaceCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationMesh* mesh = nullptr;
            if (meshBody->GetFace(i, mesh).IsSuccess() && mesh) {
                add(FacePrimitive(*mesh, where + ", mesh body, face " + std::to_string(i)));
            }
        }
        meshBody->GetEdgeCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationWire* wire = nullptr;
            if (meshBody->GetEdge(i, wire).IsSuccess() && wire) {
                add(WirePrimitive(*wire, -1, where + ", mesh body, edge " + std::to_string(i)));
            }
        }
    }
    if (wireBody) {
        if (extras.is_null()) {
            extras = BodyExtras(*wireBody);
        }
        wireBody->GetWireCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationWire* wire = nullptr;
            if (wireBody->GetWire(i, wire).IsSuccess() && wire) {
                add(WirePrimitive(*wire, -1, where + ", wire body, wire " + std::to_string(i)));
            }
        }
    }
    if (pointBody) {
        if (extras.is_null()) {
            extras = BodyExtras(*pointBody);
        }
        pointBody->GetPointSetCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationPoints* set = nullptr;
            if (pointBody->GetPointSet(i, set).IsSuccess() && set) {
                add(PointsPrimitive(*set, where + ", point body, point set " + std::to_string(i)));
            }
        }
    }
    int mesh = -1;
    if (!primitives.empty()) {
        const std::string name = extras.contains("displayName")
                                     ? extras["displayName"].get<std::string>()
                                     : std::string();
        mesh = m_document.AddMesh(std::move(primitives), name, extras);
    }
    m_meshOfBodies.emplace(key, mesh);
    return mesh;
}

} // namespace velmscene::gltf

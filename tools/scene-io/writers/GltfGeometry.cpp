// SPDX-License-Identifier: Apache-2.0
#include "writers/GltfGeometry.h"

#include <cmath>

#include <meshoptimizer.h>

namespace velmscene::gltf {
namespace {

// An index of the model names a point by the offset of its x coordinate: 0, 3, 6, ...
std::uint32_t PointNumber(int offset, int pointCount, const std::string& where, int position) {
    // All three tests are needed. With 4 points the offsets 0, 3, 6 and 9 pass, 7 fails on the
    // remainder and 12 fails because 12 / 3 is 4. A negative multiple such as -3 would pass the
    // other two tests, so the sign is tested by itself.
    if (offset < 0 || offset % 3 != 0 || offset / 3 >= pointCount) {
        Fail(where + ", integer " + std::to_string(position) + ": " + std::to_string(offset) +
             " names no point of its " + std::to_string(pointCount) +
             " points (a point is named by the offset of its x coordinate, 0 to " +
             std::to_string(3 * (pointCount - 1)) + ")");
    }
    return static_cast<std::uint32_t>(offset / 3);
}

// glTF requires unit normals: each is normalised, and one of no length (a degenerate facet's)
// or not finite is written as +z.
void UnitNormal(const float* n, float* unit) {
    // The squares are taken in double because the square of a large finite float overflows a float
    // and that of a tiny one vanishes. In double, a finite normal has zero length only when all
    // its components are zero.
    const double x = n[0], y = n[1], z = n[2];
    const double length = std::sqrt(x * x + y * y + z * z);
    // A NaN length fails the first comparison, while an infinite one passes it and is caught by
    // isfinite.
    if (length > 0.0 && std::isfinite(length)) {
        unit[0] = static_cast<float>(x / length);
        unit[1] = static_cast<float>(y / length);
        unit[2] = static_cast<float>(z / length);
    } else {
        unit[0] = unit[1] = 0.0f;
        unit[2] = 1.0f;
    }
}

// The normal given to wire and point vertices when the mesh keeps normals, and to a face vertex
// that comes without one. It is already of unit length.
const float kUp[3] = {0.0f, 0.0f, 1.0f};

// The points of an array, or null with count 0 when it has none; where names the array's
// holder when a point is not finite.
const float* PointsOf(VELMVisualizationPointsArray* array, int& count, const std::string& where) {
    const float* points = nullptr;
    count = 0;
    // A failed call may have touched count, so it is set back to 0 here; callers can then rely on
    // a null result and a zero count going together.
    if (!array || array->GetPoints(points, count).IsFailure() || count <= 0) {
        count = 0;
        return nullptr;
    }
    // The loop runs over single coordinates, and i / 3 turns the failing one back into its point:
    // i = 7 is the y of point 2.
    for (int i = 0; i < 3 * count; ++i) {
        if (!std::isfinite(points[i])) {
            Fail(where + ": point " + std::to_string(i / 3) + " is not finite");
        }
    }
    return points;
}

// Chained calls keep the first identity found: a body is asked for its extras only while the
// fallback is still null, and a null body passes the fallback through.
template <typename Body> json BodyIdentity(Body* body, const json& fallback) {
    return body && fallback.is_null() ? BodyExtras(*body) : fallback;
}

} // namespace

// Turns a list of coordinate offsets into point numbers, so 0, 6, 3 becomes 0, 2, 1. Each entry is
// checked against pointCount, which lets callers index the point array with the results without a
// further test. An empty list gives an empty result.
std::vector<std::uint32_t> PointNumbers(const int* data, int count, int pointCount,
                                        const std::string& where) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        numbers.push_back(PointNumber(data[k], pointCount, where, k));
    }
    return numbers;
}

// Reuses the vertex recorded in m_at for these coordinates, whoever recorded it. The shared flag
// matters only for a new vertex: when false, the vertex is left out of m_at, so a later lookup at
// the same place does not find it.
std::uint32_t MeshData::Vertex(const float* xyz, bool shared) {
    const Key key{xyz[0], xyz[1], xyz[2]};
    const auto found = m_at.find(key);
    if (found != m_at.end()) {
        return found->second;
    }
    const auto index = static_cast<std::uint32_t>(m_xyz.size() / 3);
    m_xyz.insert(m_xyz.end(), xyz, xyz + 3);
    // m_normals is either empty or as long as m_xyz. A vertex added without its normal would shift
    // every later normal onto the wrong vertex.
    if (!m_normals.empty()) {
        m_normals.insert(m_normals.end(), kUp, kUp + 3);
    }
    if (shared) {
        m_at.emplace(key, index);
    }
    return index;
}

// Appends a vertex without looking for an existing one, so faces that meet at an edge keep
// separate vertices there. The position is recorded in m_at, which is how wires and point sets
// added later can land on a face's vertex.
std::uint32_t MeshData::FaceVertex(const float* xyz, const float* normal) {
    const auto index = static_cast<std::uint32_t>(m_xyz.size() / 3);
    if (normal && m_normals.empty()) {
        m_normals.resize(m_xyz.size(), 0.0f);
        for (std::size_t i = 2; i < m_normals.size(); i += 3) {
            m_normals[i] = 1.0f;
        }
    }
    m_xyz.insert(m_xyz.end(), xyz, xyz + 3);
    if (!m_normals.empty()) {
        float unit[3];
        UnitNormal(normal ? normal : kUp, unit);
        m_normals.insert(m_normals.end(), unit, unit + 3);
    }
    // Where several face vertices share a position, emplace keeps the entry already there, so
    // lookups lead to the first of them.
    m_at.emplace(Key{xyz[0], xyz[1], xyz[2]}, index);
    return index;
}

// Finds or starts the index list for a mode and material pair. The primitive number is the list's
// place in m_lists, and Primitives writes the lists in that same order, so ranges recorded now
// still name the right primitive. The returned reference holds only until the next call, since a
// new list may move the others.
std::vector<std::uint32_t>& MeshData::List(int mode, int material, std::size_t& primitive) {
    for (std::size_t i = 0; i < m_lists.size(); ++i) {
        if (m_lists[i].mode == mode && m_lists[i].material == material) {
            primitive = i;
            return m_lists[i].indices;
        }
    }
    m_lists.push_back({mode, material, {}});
    primitive = m_lists.size() - 1;
    return m_lists.back().indices;
}

// A wire or polyline: its line definition's chain of points, closed for the formats 2 and 3;
// without a definition, the points in their order. Written as LINES, each segment a pair of
// indices, so that readers see the segments of a chain share their ends; a chain of one point
// is a point. A wire that holds no points (a plain default wire) gives nothing.
void MeshData::AddWire(VELMVisualizationWire& wire, int material, const std::string& where,
                       std::size_t& primitive, std::array<std::size_t, 2>& range) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    int pointCount = 0;
    const float* points = wire.GetPoints(pointsArray).IsSuccess()
                              ? PointsOf(pointsArray, pointCount, where)
                              : nullptr;
    // A length of zero tells the caller that the wire drew nothing; primitive is then left as it
    // was.
    range = {0, 0};
    if (!points) {
        return;
    }
    VELMVisualizationLineDefinitionArray* definition = nullptr;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationLineDefinitionArray::VELMVisualizationLineFormat format{};
    const int* data = nullptr;
    int count = 0;
    std::vector<std::uint32_t> chain;
    if (wire.GetLineDefinition(definition, color).IsSuccess() && definition &&
        definition->GetLineDefinitionData(format, data, count).IsSuccess()) {
        chain = PointNumbers(data, count, pointCount, where + ", line definition");
        // A closed chain 0, 1, 2 becomes 0, 1, 2, 0 and gives three segments. A chain of two
        // points is left open, because closing it would only draw the same segment back again.
        if ((format == 2 || format == 3) && chain.size() > 2) {
            chain.push_back(chain.front());
        }
    } else {
        for (int i = 0; i < pointCount; ++i) {
            chain.push_back(static_cast<std::uint32_t>(i));
        }
    }
    // A line definition that reads well but lists no integers ends here; it does not fall back to
    // the points in their order.
    if (chain.empty()) {
        return;
    }
    // A chain's own points once each, on a face vertex no other wire holds, else new.
    std::unordered_map<std::uint32_t, std::uint32_t> vertexOf;
    // Each entry is rewritten in place from a point number to a vertex number. The point repeated
    // at the end of a closed chain is found in vertexOf, so the loop ends on the very vertex it
    // began with.
    for (std::uint32_t& point : chain) {
        auto known = vertexOf.find(point);
        if (known == vertexOf.end()) {
            const float* xyz = points + 3 * point;
            const auto on = m_at.find(Key{xyz[0], xyz[1], xyz[2]});
            std::uint32_t vertex = 0;
            // m_wired is only as long as the vertex count was after the last wire, so it may be
            // shorter than the vertices now. A vertex past its end was added since then and is
            // held by no wire.
            if (on != m_at.end() && !(on->second < m_wired.size() && m_wired[on->second])) {
                vertex = on->second;
            } else {
                // The new vertex is not recorded in m_at, so another wire through the same place
                // cannot pick it up and gets one of its own.
                vertex = static_cast<std::uint32_t>(m_xyz.size() / 3);
                m_xyz.insert(m_xyz.end(), xyz, xyz + 3);
                if (!m_normals.empty()) {
                    m_normals.insert(m_normals.end(), kUp, kUp + 3);
                }
            }
            known = vertexOf.emplace(point, vertex).first;
        }
        point = known->second;
    }
    // The marks are set only after the whole chain is resolved. Two point numbers of this chain at
    // the same place can therefore still share one face vertex, while the next wire finds it
    // taken.
    m_wired.resize(m_xyz.size() / 3, false);
    for (const auto& [point, vertex] : vertexOf) {
        m_wired[vertex] = true;
    }
    if (chain.size() == 1) {
        std::vector<std::uint32_t>& list = List(kPointsMode, material, primitive);
        // The range of a lone point counts indices, one for each point, and is taken before the
        // index is added.
        range = {list.size(), 1};
        list.push_back(chain[0]);
        return;
    }
    std::vector<std::uint32_t>& list = List(kLinesMode, material, primitive);
    // Ranges of lines count segments, not indices. With 10 indices already in the list, a chain of
    // 4 vertices gives the range 5, 3: it starts at segment 5 and runs for 3.
    range = {list.size() / 2, chain.size() - 1};
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        // Inner vertices are written twice: the chain 7, 8, 9 becomes the pairs 7, 8 and 8, 9.
        list.insert(list.end(), {chain[i], chain[i + 1]});
    }
}

// Renumbers the vertices in the order the lists first use them and drops those no list uses. The
// lists keep their length and order and only their values change, so the ranges already recorded
// for faces, wires and points stay true.
void MeshData::ReorderVertices() {
    std::vector<unsigned int> all;
    for (const Indices& list : m_lists) {
        all.insert(all.end(), list.indices.begin(), list.indices.end());
    }
    // The remap reads whole triangles: lines and points are padded with their last index.
    while (!all.empty() && all.size() % 3 != 0) {
        all.push_back(all.back());
    }
    const std::size_t count = m_xyz.size() / 3;
    std::vector<unsigned int> remap(count);
    // The result is the number of vertices in use, which can be less than count; the new arrays
    // are sized by it.
    const std::size_t kept =
        meshopt_optimizeVertexFetchRemap(remap.data(), all.data(), all.size(), count);
    std::vector<float> xyz(3 * kept);
    meshopt_remapVertexBuffer(xyz.data(), m_xyz.data(), count, 3 * sizeof(float), remap.data());
    m_xyz = std::move(xyz);
    if (!m_normals.empty()) {
        std::vector<float> normals(3 * kept);
        // The normals go through the same remap as the positions, which keeps each normal with its
        // vertex.
        meshopt_remapVertexBuffer(normals.data(), m_normals.data(), count, 3 * sizeof(float),
                                  remap.data());
        m_normals = std::move(normals);
    }
    for (Indices& list : m_lists) {
        for (std::uint32_t& index : list.indices) {
            index = remap[index];
        }
    }
    // The recorded vertex numbers are the old ones, and a lookup after the renumbering would
    // return the wrong vertex.
    m_at.clear();
}

// Writes the collected vertices once and each list as a primitive over them. The reordering has to
// come first, because it changes both the positions and the indices that the document is about to
// take. Each call adds new accessors.
json MeshData::Primitives(Document& document) {
    if (document.Compressed()) {
        ReorderVertices();
    }
    const int positions = document.AddPositions(m_xyz);
    const int normals = m_normals.empty() ? -1 : document.AddNormals(m_normals);
    const std::size_t vertices = m_xyz.size() / 3;
    json primitives = json::array();
    for (const Indices& list : m_lists) {
        json primitive = {
            {"attributes", {{"POSITION", positions}}},
            {"indices", document.AddIndices(list.indices, vertices, list.mode == kTrianglesMode)},
            {"material", list.material}};
        if (list.mode != kTrianglesMode) { // triangles are the default
            primitive["mode"] = list.mode;
        } else if (normals >= 0) {
            // Lines and points get no NORMAL attribute; the vertices made for them hold only the
            // +z placeholder.
            primitive["attributes"]["NORMAL"] = normals;
        }
        primitives.push_back(std::move(primitive));
    }
    return primitives;
}

void Geometry::AddFace(VELMVisualizationMesh& mesh, int material, MeshData& data, json& faces,
                       const std::string& where) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    int pointCount = 0;
    const float* points = mesh.GetPoints(pointsArray).IsSuccess()
                              ? PointsOf(pointsArray, pointCount, where)
                              : nullptr;
    // Unlike a wire or point set, which may be empty, a face without points stops the export. The
    // code below relies on Fail not returning.
    if (!points) {
        Fail(where + " has no points");
    }
    VELMVisualizationTessellationArray* tessellations = nullptr;
    VELMVisualizationColor* color = nullptr;
    if (mesh.GetMeshDefinition(tessellations, color).IsFailure() || !tessellations) {
        Fail(where + " has no tessellation");
    }
    VELMVisualizationNormalsArray* normalsArray = nullptr;
    const float* normals = nullptr;
    int normalCount = 0;
    if (mesh.GetNormals(normalsArray).IsSuccess() && normalsArray &&
        normalsArray->GetNormals(normals, normalCount).IsSuccess() && normals) {
        // Normals are read with the point's own number further down, so a shorter array would be
        // read past its end.
        if (normalCount != pointCount) {
            Fail(where + " has " + std::to_string(normalCount) + " normals for " +
                 std::to_string(pointCount) + " points");
        }
    } else {
        normals = nullptr;
    }
    // Every entry's triangles, checked before any vertex is added.
    int entries = 0;
    tessellations->GetTessellationCount(entries);
    std::vector<std::uint32_t> triangles;
    for (int e = 0; e < entries; ++e) {
        VELMVisualizationTessellationArray::VELMVisualizationTessellationFormat format{};
        const int* indices = nullptr;
        int count = 0;
        const std::string entry = where + ", tessellation entry " + std::to_string(e);
        if (tessellations->GetTessellationData(e, format, indices, count).IsFailure()) {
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
        // The entries are joined into one list, so the face stays a single range however many it
        // has: entries of 6 and 9 integers give one run of 5 triangles.
        for (int k = 0; k < count; ++k) {
            triangles.push_back(PointNumber(indices[k], pointCount, entry, k));
        }
    }
    if (triangles.empty()) {
        Fail(where + " has no triangles");
    }
    if (m_document.Compressed()) {
        // In the order a vertex cache draws best, which meshoptimizer's codec also compresses
        // best; the face keeps its range.
        const std::vector<std::uint32_t> order = triangles;
        // This runs on the face's own triangles, before they join the shared list, so no triangle
        // leaves its face's range. The indices are still point numbers here, which is why the
        // vertex count passed is pointCount.
        meshopt_optimizeVertexCache(triangles.data(), order.data(), order.size(),
                                    static_cast<std::size_t>(pointCount));
    }
    // Maps each point of the face to its vertex in the mesh. Points that no triangle uses become
    // vertices too, where an edge may still find them; in a compressed document those left unused
    // are dropped by ReorderVertices.
    std::vector<std::uint32_t> vertex(static_cast<std::size_t>(pointCount));
    for (int p = 0; p < pointCount; ++p) {
        vertex[std::size_t(p)] =
            data.FaceVertex(points + 3 * p, normals ? normals + 3 * p : nullptr);
    }
    std::size_t primitive = 0;
    std::vector<std::uint32_t>& list =
        data.List(kTrianglesMode, material >= 0 ? material : m_document.Material(color), primitive);
    // Face ranges count triangles: a list that already holds 36 indices makes this face start at
    // triangle 12. It must be read before the face's indices are added.
    const std::size_t first = list.size() / 3;
    for (std::uint32_t point : triangles) {
        list.push_back(vertex[point]);
    }
    faces.push_back(Range(mesh, primitive, first, triangles.size() / 3));
}

void Geometry::AddPoints(VELMVisualizationPoints& set, MeshData& data, json& ranges,
                         const std::string& where) {
    VELMVisualizationPointsArray* pointsArray = nullptr;
    int pointCount = 0;
    const float* points =
        set.GetPoints(pointsArray).IsSuccess() ? PointsOf(pointsArray, pointCount, where) : nullptr;
    // A set without points adds neither vertices nor a range, and is not an error.
    if (!points) {
        return;
    }
    const int* markers = nullptr;
    int count = 0;
    VELMVisualizationColor* color = nullptr;
    VELMVisualizationPoints::VELMVisualizationMarkerStyle style{};
    std::vector<std::uint32_t> numbers;
    // Without a readable, non-empty marker list, each point of the set is drawn once, in order.
    if (set.GetPointData(markers, count, color, style).IsSuccess() && count > 0) {
        numbers = PointNumbers(markers, count, pointCount, where + ", marker list");
    } else {
        for (int i = 0; i < pointCount; ++i) {
            numbers.push_back(static_cast<std::uint32_t>(i));
        }
    }
    std::size_t primitive = 0;
    std::vector<std::uint32_t>& list =
        data.List(kPointsMode, m_document.Material(color), primitive);
    const std::size_t first = list.size();
    for (std::uint32_t point : numbers) {
        // A marker lands on a recorded vertex at its place, if there is one. Otherwise it gets a
        // new, unrecorded one, so two markers at the same bare position keep separate vertices.
        list.push_back(data.Vertex(points + 3 * point, false));
    }
    ranges.push_back(Range(set, primitive, first, numbers.size()));
}

// The faces, edges, wires and point sets a node holds, as one glTF mesh. A mesh is known by
// what it is made of (its arrays, materials and identities): bodies of the same content share
// the one made first, with its name (each node keeps its own body's identity).
int Geometry::BodiesMesh(VELMVisualizationMeshBody* meshBody, VELMVisualizationWireBody* wireBody,
                         VELMVisualizationPointBody* pointBody, const std::string& where) {
    // The first lookup goes by the addresses of the three bodies and skips all the work for a
    // repeated combination. Both caches hold plain addresses, so the model's objects must stay
    // alive while this Geometry is in use.
    const std::array<const void*, 3> key{meshBody, wireBody, pointBody};
    const auto found = m_meshOfBodies.find(key);
    if (found != m_meshOfBodies.end()) {
        return found->second;
    }
    // The identity comes from the mesh body if it has one, then the wire body, then the point
    // body.
    json extras = BodyIdentity(meshBody, json());
    extras = BodyIdentity(wireBody, extras);
    extras = BodyIdentity(pointBody, extras);
    MeshData data;
    json faces = json::array(), lines = json::array(), points = json::array();
    std::string content;
    // Adds one part to the content key: three addresses, a material number and the identity as
    // JSON text. The spaces and the semicolon keep neighbouring numbers apart, so 1 and 23 cannot
    // read the same as 12 and 3.
    const auto part = [&content](const void* a, const void* b, const void* c, int material,
                                 const json& identity) {
        content += std::to_string(reinterpret_cast<std::uintptr_t>(a)) + ' ' +
                   std::to_string(reinterpret_cast<std::uintptr_t>(b)) + ' ' +
                   std::to_string(reinterpret_cast<std::uintptr_t>(c)) + ' ' +
                   std::to_string(material) + identity.dump() + ';';
    };
    const auto addWire = [&](VELMVisualizationWire& wire, const std::string& at) {
        std::size_t primitive = 0;
        std::array<std::size_t, 2> range{};
        VELMVisualizationLineDefinitionArray* definition = nullptr;
        VELMVisualizationColor* color = nullptr;
        VELMVisualizationPointsArray* array = nullptr;
        wire.GetLineDefinition(definition, color);
        wire.GetPoints(array);
        const int material = m_document.Material(color);
        part(definition, array, nullptr, material, IdentityExtras(wire));
        data.AddWire(wire, material, at, primitive, range);
        // A wire that drew nothing gets no entry in the extras, though its part is already in the
        // content key.
        if (range[1] > 0) {
            lines.push_back(Range(wire, primitive, range[0], range[1]));
        }
    };
    int count = 0;
    if (meshBody) {
        meshBody->GetFaceCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationMesh* mesh = nullptr;
            if (meshBody->GetFace(i, mesh).IsSuccess() && mesh) {
                VELMVisualizationPointsArray* array = nullptr;
                VELMVisualizationNormalsArray* normals = nullptr;
                VELMVisualizationTessellationArray* tessellations = nullptr;
                VELMVisualizationColor* color = nullptr;
                mesh->GetPoints(array);
                mesh->GetNormals(normals);
                mesh->GetMeshDefinition(tessellations, color);
                part(array, normals, tessellations, m_document.Material(color),
                     IdentityExtras(*mesh));
                // The -1 leaves the material to the face's own colour, the same one that went into
                // the content key just above.
                AddFace(*mesh, -1, data, faces, where + ", mesh body, face " + std::to_string(i));
            }
        }
        // Edges come after all the faces because AddWire looks for face vertices to sit on; added
        // earlier, they would find none and make their own.
        meshBody->GetEdgeCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationWire* wire = nullptr;
            if (meshBody->GetEdge(i, wire).IsSuccess() && wire) {
                addWire(*wire, where + ", mesh body, edge " + std::to_string(i));
            }
        }
    }
    if (wireBody) {
        wireBody->GetWireCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationWire* wire = nullptr;
            if (wireBody->GetWire(i, wire).IsSuccess() && wire) {
                addWire(*wire, where + ", wire body, wire " + std::to_string(i));
            }
        }
    }
    if (pointBody) {
        pointBody->GetPointSetCount(count);
        for (int i = 0; i < count; ++i) {
            VELMVisualizationPoints* set = nullptr;
            if (pointBody->GetPointSet(i, set).IsSuccess() && set) {
                VELMVisualizationPointsArray* array = nullptr;
                set->GetPoints(array);
                // The set's own address stands in the key for its markers, colour and style, so
                // the material is given as 0. Point sets match only when they are the same object.
                part(set, array, nullptr, 0, IdentityExtras(*set));
                AddPoints(*set, data, points,
                          where + ", point body, point set " + std::to_string(i));
            }
        }
    }
    int mesh = -1;
    // With nothing to draw the result stays -1, and no mesh is made.
    if (!data.Empty()) {
        // The content is known only once all the parts have been gathered. On a match the gathered
        // data is dropped before Primitives is called, so no unused accessors reach the document.
        const auto same = m_meshOfContent.find(content);
        if (same != m_meshOfContent.end()) {
            mesh = same->second;
        } else {
            const std::string name = extras.is_object() && extras.contains("displayName")
                                         ? extras["displayName"].get<std::string>()
                                         : std::string();
            // A body without identity leaves extras null, and it is made an object so that an
            // empty one is passed on even if no ranges are added.
            if (extras.is_null()) {
                extras = json::object();
            }
            if (!faces.empty()) {
                extras["faces"] = std::move(faces);
            }
            if (!lines.empty()) {
                extras["lines"] = std::move(lines);
            }
            if (!points.empty()) {
                extras["points"] = std::move(points);
            }
            mesh = m_document.AddMesh(data.Primitives(m_document), name, extras);
            m_meshOfContent.emplace(std::move(content), mesh);
        }
    }
    // A result of -1 is remembered as well, so an empty combination of bodies is not gone through
    // again.
    m_meshOfBodies.emplace(key, mesh);
    return mesh;
}

} // namespace velmscene::gltf

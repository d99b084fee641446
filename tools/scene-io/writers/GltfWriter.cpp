#include "writers/GltfWriter.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <new>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "SceneWalk.h"
#include "writers/StrokeFont.h"

namespace velmscene {
namespace {

using json = nlohmann::json;
using Node = VELMVisualizationSceneGraphNode;

constexpr int kFloat = 5126;
constexpr int kUnsignedInt = 5125;
constexpr int kArrayBuffer = 34962;
constexpr int kElementArrayBuffer = 34963;
constexpr int kPointsMode = 0;
constexpr int kLinesMode = 1;
constexpr int kTrianglesMode = 4;
// A tree that unfolds (shared subtrees are written once per path, since a glTF node has one
// parent) into more nodes than this is refused rather than exhausting memory.
constexpr std::size_t kMaxNodes = 10000000;
// The text height of a text without one, when no other text of its annotation has one: 3.5 mm.
constexpr double kDefaultTextHeightMetres = 0.0035;

// The reason the model cannot be written; thrown inside the builder, caught by BuildGltf.
struct Malformed {
    std::string what;
};

[[noreturn]] void Fail(const std::string& what) {
    throw Malformed{what};
}

std::string Quote(const std::string& text) {
    return "'" + text + "'";
}

// A column-vector affine map in double: 3 rows of 4 (the last column is the translation).
using Affine = std::array<double, 12>;

constexpr Affine kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};

// The model's world is Z up, glTF's Y up: a quarter turn about x, -90 degrees, (x, y, z) to
// (x, z, -y), lays one down as the other.
constexpr Affine kZUpToYUp = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0};

// The library's transforms act on row vectors (p' = p·M + t): the column-vector matrix is M's
// transpose with t as its last column.
Affine ToAffine(const VELMVisualizationTransform& transform) {
    float m[3][3];
    float t[3];
    if (transform.GetTransform(m, t).IsFailure()) {
        return kIdentity;
    }
    Affine a{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            a[4 * r + c] = m[c][r];
        }
        a[4 * r + 3] = t[r];
    }
    return a;
}

// outer ∘ inner: inner acts first.
Affine Compose(const Affine& outer, const Affine& inner) {
    Affine a{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = c == 3 ? outer[4 * r + 3] : 0.0;
            for (int k = 0; k < 3; ++k) {
                sum += outer[4 * r + k] * inner[4 * k + c];
            }
            a[4 * r + c] = sum;
        }
    }
    return a;
}

// glTF's column-major 4x4 matrix.
json MatrixJson(const Affine& a) {
    return json::array({a[0], a[4], a[8], 0.0, a[1], a[5], a[9], 0.0, a[2], a[6], a[10], 0.0, a[3],
                        a[7], a[11], 1.0});
}

using Vec = std::array<double, 3>;

Vec Sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Dot(const Vec& a, const Vec& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double Length(const Vec& a) {
    return std::sqrt(Dot(a, a));
}
Vec Scaled(const Vec& a, double s) {
    return {a[0] * s, a[1] * s, a[2] * s};
}
Vec Unit(const Vec& a) {
    const double length = Length(a);
    return length > 0.0 ? Scaled(a, 1.0 / length) : Vec{0, 0, 0};
}
// kZUpToYUp on a direction or a point.
Vec YUp(const Vec& a) {
    return {a[0], a[2], -a[1]};
}
Vec ToVec(const float* p) {
    return {p[0], p[1], p[2]};
}
json VecJson(const float* p) {
    return json::array({p[0], p[1], p[2]});
}

// An axis-aligned box in the model's world space, for placing cameras.
struct Box {
    Vec lo{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
           std::numeric_limits<double>::infinity()};
    Vec hi{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
           -std::numeric_limits<double>::infinity()};

    bool Empty() const { return lo[0] > hi[0]; }
    void Add(const Vec& p) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
    // The corners of other placed by a.
    void AddPlaced(const Box& other, const Affine& a) {
        if (other.Empty()) {
            return;
        }
        for (int corner = 0; corner < 8; ++corner) {
            const Vec p{corner & 1 ? other.hi[0] : other.lo[0],
                        corner & 2 ? other.hi[1] : other.lo[1],
                        corner & 4 ? other.hi[2] : other.lo[2]};
            Vec q;
            for (int r = 0; r < 3; ++r) {
                q[r] = a[4 * r] * p[0] + a[4 * r + 1] * p[1] + a[4 * r + 2] * p[2] + a[4 * r + 3];
            }
            Add(q);
        }
    }
};

// Metres per unit of the visualization's length unit, and the unit's name.
double MetresPerUnit(VELMUnit unit, std::string& name) {
    switch (unit) {
    case VELM_UNIT_NONE:
        name = "unknown";
        return 1.0;
    case VELM_UNIT_MICROMETER:
        name = "micrometre";
        return 1e-6;
    case VELM_UNIT_MILLIMETER:
        name = "millimetre";
        return 1e-3;
    case VELM_UNIT_CENTIMETER:
        name = "centimetre";
        return 1e-2;
    case VELM_UNIT_METER:
        name = "metre";
        return 1.0;
    case VELM_UNIT_INCH:
        name = "inch";
        return 0.0254;
    case VELM_UNIT_FOOT:
        name = "foot";
        return 0.3048;
    }
    Fail("the visualization's length unit has the unknown code " +
         std::to_string(static_cast<int>(unit)));
}

std::string NameOf(const Node& node) {
    VELMString name;
    node.GetName(name);
    return Utf8(name);
}

template <typename Object> json IdentityExtras(Object& object) {
    json extras = json::object();
    VELMString pid;
    if (object.GetPID(pid).IsSuccess()) {
        extras["pid"] = Utf8(pid);
    }
    VELMVisualizationEntityID* id = nullptr;
    if (object.GetEntityID(id).IsSuccess() && id) {
        std::int32_t number = 0;
        VELMString text;
        if (id->GetLongEntityID(number).IsSuccess()) {
            extras["entityId"] = number;
        } else if (id->GetStringEntityID(text).IsSuccess()) {
            extras["entityId"] = Utf8(text);
        }
    }
    return extras;
}

// A node of the glTF tree before it is written: scene 0 and every capture scene write their
// own nodes from these, sharing the meshes.
struct PlanNode {
    std::string name;
    bool hasMatrix = false;
    Affine matrix = kIdentity;
    int mesh = -1;
    json extras;
    bool annotation = false;
    std::string annotationPid;
    std::vector<std::size_t> children;
};

// Where a camera stands and how it projects, in the model's world space and units.
struct CameraPose {
    Vec eye{};
    Vec target{};
    Vec up{};
    bool perspective = false;
    double yfov = 0.0; // radians
    double zoom = 1.0;
};

class Builder {
public:
    Builder(const StrokeFont& font, GltfFile& file) : m_font(font), m_file(file) {}

    void Run(VELMVisualizationExporter& exporter, const std::string& bufferUri);

private:
    // Binary data.
    int AddBufferView(const void* data, std::size_t bytes, int target);
    int AddFloats(const std::vector<float>& xyz, bool withBounds);
    int PositionAccessor(const VELMVisualizationPointsArray& array, const float* xyz, int count,
                         const std::string& where);
    int NormalAccessor(const VELMVisualizationNormalsArray& array, const float* xyz, int count);
    int IndexAccessor(const std::vector<std::uint32_t>& indices);
    int TriangleAccessor(const VELMVisualizationTessellationArray& tessellations, int pointCount,
                         const std::string& where);
    std::vector<std::uint32_t> PointNumbers(const int* data, int count, int pointCount,
                                            const std::string& where);

    // Materials.
    int Material(const VELMVisualizationColor* color);
    int AnnotationMaterial();

    // Primitives and meshes.
    json FacePrimitive(VELMVisualizationMesh& mesh, const std::string& where);
    json WirePrimitive(VELMVisualizationWire& wire, bool annotation, const std::string& where);
    json PointsPrimitive(VELMVisualizationPoints& points, const std::string& where);
    int BodiesMesh(VELMVisualizationMeshBody* meshBody, VELMVisualizationWireBody* wireBody,
                   VELMVisualizationPointBody* pointBody, const std::string& where);
    int AddMesh(json primitives, const std::string& name, const json& extras);
    std::pair<int, json> AnnotationMesh(VELMVisualizationPMIBody& body,
                                        VELMVisualizationMeshBody* fills, const std::string& name,
                                        const std::string& where);

    // The tree, the cameras and the scenes.
    void Plan(const Node& root);
    void PlanBodies(const Node& node, const Node* meshLeaf, std::size_t plan, const Affine& world,
                    const std::string& path);
    std::size_t NewPlanNode(std::string name);
    int Emit(const std::set<std::string>* shown);
    CameraPose PoseOfCamera(const VELMVisualizationCamera& camera, const std::string& where) const;
    CameraPose PoseOfAxis(const float* origin, const float* first, const float* second,
                          const std::string& where) const;
    int CameraNode(const CameraPose& pose, const std::string& name, json extras,
                   const std::string& where);
    std::string UniqueCameraName(const std::string& name);
    void ViewsAndCaptures(VELMVisualizationExporter& exporter, json& scenes);

    const StrokeFont& m_font;
    GltfFile& m_file;
    double m_scale = 1.0;

    std::vector<unsigned char>& Bin() { return m_file.binary; }
    json m_nodes = json::array();
    json m_meshes = json::array();
    json m_accessors = json::array();
    json m_bufferViews = json::array();
    json m_materials = json::array();
    json m_cameras = json::array();
    bool m_unlit = false;

    std::unordered_map<const void*, int> m_positions;
    std::unordered_map<const void*, int> m_normals;
    std::map<std::pair<const void*, int>, int> m_indices;
    std::map<std::pair<const void*, int>, std::pair<int, int>> m_lines; // accessor, mode
    std::map<std::uint64_t, int> m_materialOf;
    int m_annotationMaterial = -1;
    std::map<std::array<const void*, 3>, int> m_meshOfBodies;
    std::unordered_map<std::string, int> m_meshOfContent;
    std::unordered_map<const void*, std::pair<int, json>> m_annotationOf;
    std::vector<Box> m_accessorBox; // by accessor index; empty for non-positions
    std::vector<Box> m_meshBox;     // by mesh index
    Box m_world;

    std::vector<PlanNode> m_plan;
    std::unordered_set<std::string> m_cameraNames;
};

int Builder::AddBufferView(const void* data, std::size_t bytes, int target) {
    const std::size_t offset = Bin().size();
    const auto* begin = static_cast<const unsigned char*>(data);
    Bin().insert(Bin().end(), begin, begin + bytes);
    m_bufferViews.push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}, {"target", target}});
    return static_cast<int>(m_bufferViews.size() - 1);
}

// A VEC3 float accessor; positions carry their bounds, which glTF requires.
int Builder::AddFloats(const std::vector<float>& xyz, bool withBounds) {
    const int view = AddBufferView(xyz.data(), xyz.size() * sizeof(float), kArrayBuffer);
    json accessor = {{"bufferView", view},
                     {"componentType", kFloat},
                     {"count", xyz.size() / 3},
                     {"type", "VEC3"}};
    Box box;
    if (withBounds && !xyz.empty()) {
        float lo[3] = {xyz[0], xyz[1], xyz[2]};
        float hi[3] = {xyz[0], xyz[1], xyz[2]};
        for (std::size_t i = 0; i < xyz.size(); i += 3) {
            for (int k = 0; k < 3; ++k) {
                lo[k] = std::min(lo[k], xyz[i + k]);
                hi[k] = std::max(hi[k], xyz[i + k]);
            }
        }
        accessor["min"] = VecJson(lo);
        accessor["max"] = VecJson(hi);
        box.Add(ToVec(lo));
        box.Add(ToVec(hi));
    }
    m_accessors.push_back(std::move(accessor));
    m_accessorBox.push_back(box);
    return static_cast<int>(m_accessors.size() - 1);
}

int Builder::PositionAccessor(const VELMVisualizationPointsArray& array, const float* xyz,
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
    const int accessor = AddFloats(copy, true);
    m_positions.emplace(&array, accessor);
    return accessor;
}

// glTF requires unit normals: each is normalised, and one of no length (a degenerate facet's)
// or not finite is written as +z.
int Builder::NormalAccessor(const VELMVisualizationNormalsArray& array, const float* xyz,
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
    const int accessor = AddFloats(unit, false);
    m_normals.emplace(&array, accessor);
    return accessor;
}

int Builder::IndexAccessor(const std::vector<std::uint32_t>& indices) {
    const int view =
        AddBufferView(indices.data(), indices.size() * sizeof(std::uint32_t), kElementArrayBuffer);
    m_accessors.push_back({{"bufferView", view},
                           {"componentType", kUnsignedInt},
                           {"count", indices.size()},
                           {"type", "SCALAR"}});
    m_accessorBox.emplace_back();
    return static_cast<int>(m_accessors.size() - 1);
}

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

// All triangle-list entries of a tessellation array as one index list, once per array and
// point count.
int Builder::TriangleAccessor(const VELMVisualizationTessellationArray& tessellations,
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
    const int accessor = IndexAccessor(indices);
    m_indices.emplace(key, accessor);
    return accessor;
}

std::vector<std::uint32_t> Builder::PointNumbers(const int* data, int count, int pointCount,
                                                 const std::string& where) {
    std::vector<std::uint32_t> numbers;
    numbers.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        numbers.push_back(PointNumber(data[k], pointCount, where, k));
    }
    return numbers;
}

// One material per distinct colour, channels 0 to 255 written as factors; a mesh without a
// defined colour gets a light grey.
int Builder::Material(const VELMVisualizationColor* color) {
    std::uint16_t rgb[3] = {0, 0, 0};
    std::uint16_t alpha = 255;
    const bool defined = color && color->GetRGBColor(rgb).IsSuccess();
    if (defined && color->GetAlpha(alpha).IsFailure()) {
        alpha = 255;
    }
    const std::uint64_t key = defined ? (std::uint64_t(rgb[0]) << 24 | std::uint64_t(rgb[1]) << 16 |
                                         std::uint64_t(rgb[2]) << 8 | alpha)
                                      : UINT64_MAX;
    const auto found = m_materialOf.find(key);
    if (found != m_materialOf.end()) {
        return found->second;
    }
    json factor = json::array({0.8, 0.8, 0.8, 1.0});
    std::string name = "default";
    if (defined) {
        factor = json::array({rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, alpha / 255.0});
        name = "color " + std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " +
               std::to_string(rgb[2]) + " " + std::to_string(alpha);
    }
    json material = {
        {"name", name},
        {"pbrMetallicRoughness",
         {{"baseColorFactor", factor}, {"metallicFactor", 0.0}, {"roughnessFactor", 0.6}}}};
    if (defined && alpha < 255) {
        material["alphaMode"] = "BLEND";
    }
    m_materials.push_back(std::move(material));
    const int index = static_cast<int>(m_materials.size() - 1);
    m_materialOf.emplace(key, index);
    return index;
}

int Builder::AnnotationMaterial() {
    if (m_annotationMaterial < 0) {
        m_materials.push_back(
            {{"name", "VELM annotation"},
             {"pbrMetallicRoughness",
              {{"baseColorFactor", {0.0, 0.45, 1.0, 1.0}}, {"metallicFactor", 0.0}}},
             {"extensions", {{"KHR_materials_unlit", json::object()}}}});
        m_annotationMaterial = static_cast<int>(m_materials.size() - 1);
        m_unlit = true;
    }
    return m_annotationMaterial;
}

json Builder::FacePrimitive(VELMVisualizationMesh& mesh, const std::string& where) {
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
                      {"material", Material(color)}};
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
json Builder::WirePrimitive(VELMVisualizationWire& wire, bool annotation,
                            const std::string& where) {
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
                    .emplace(key, pairs.empty() ? std::make_pair(IndexAccessor(chain), kPointsMode)
                                                : std::make_pair(IndexAccessor(pairs), kLinesMode))
                    .first;
    }
    json primitive = {
        {"attributes", {{"POSITION", PositionAccessor(*pointsArray, points, pointCount, where)}}},
        {"indices", found->second.first},
        {"mode", found->second.second},
        {"material", annotation ? AnnotationMaterial() : Material(color)}};
    json extras = IdentityExtras(wire);
    if (!extras.empty()) {
        primitive["extras"] = std::move(extras);
    }
    return primitive;
}

json Builder::PointsPrimitive(VELMVisualizationPoints& set, const std::string& where) {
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
                        .emplace(key, IndexAccessor(PointNumbers(indices, count, pointCount,
                                                                 where + ", marker list")))
                        .first;
        }
        primitive["indices"] = found->second;
    }
    primitive["material"] = Material(color);
    json extras = IdentityExtras(set);
    if (!extras.empty()) {
        primitive["extras"] = std::move(extras);
    }
    return primitive;
}

// A mesh of the given primitives; a mesh with the same primitives (the same arrays, materials
// and identities) is written once and shared, as the model shares the arrays.
int Builder::AddMesh(json primitives, const std::string& name, const json& extras) {
    std::string key = primitives.dump();
    const auto found = m_meshOfContent.find(key);
    if (found != m_meshOfContent.end()) {
        return found->second;
    }
    Box box;
    for (const json& primitive : primitives) {
        box.AddPlaced(m_accessorBox[primitive["attributes"]["POSITION"].get<std::size_t>()],
                      kIdentity);
    }
    json mesh = {{"primitives", std::move(primitives)}};
    if (!name.empty()) {
        mesh["name"] = name;
    }
    if (!extras.empty()) {
        mesh["extras"] = extras;
    }
    m_meshes.push_back(std::move(mesh));
    m_meshBox.push_back(box);
    const int index = static_cast<int>(m_meshes.size() - 1);
    m_meshOfContent.emplace(std::move(key), index);
    return index;
}

template <typename Body> json BodyExtras(Body& body) {
    json extras = IdentityExtras(body);
    VELMString name;
    if (body.GetDisplayName(name).IsSuccess()) {
        extras["displayName"] = Utf8(name);
    }
    return extras;
}

// The faces, edges, wires and point sets a node holds, as one glTF mesh.
int Builder::BodiesMesh(VELMVisualizationMeshBody* meshBody, VELMVisualizationWireBody* wireBody,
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
                add(WirePrimitive(*wire, false, where + ", mesh body, edge " + std::to_string(i)));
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
                add(WirePrimitive(*wire, false, where + ", wire body, wire " + std::to_string(i)));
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
        mesh = AddMesh(std::move(primitives), name, extras);
    }
    m_meshOfBodies.emplace(key, mesh);
    return mesh;
}

// One annotation: its wires as lines, each text as stroke glyphs in a LINES primitive of its
// own (extras.text: the text's index), all in the annotation material; and what a viewer needs
// to show it as text, in extras.
std::pair<int, json> Builder::AnnotationMesh(VELMVisualizationPMIBody& body,
                                             VELMVisualizationMeshBody* fills,
                                             const std::string& name, const std::string& where) {
    const auto found = m_annotationOf.find(&body);
    if (found != m_annotationOf.end()) {
        return found->second;
    }
    json primitives = json::array();
    int wires = 0;
    body.GetWireCount(wires);
    for (int i = 0; i < wires; ++i) {
        VELMVisualizationWire* wire = nullptr;
        if (body.GetWire(i, wire).IsSuccess() && wire) {
            json primitive =
                WirePrimitive(*wire, true, where + ", PMI body, wire " + std::to_string(i));
            if (!primitive.is_null()) {
                primitives.push_back(std::move(primitive));
            }
        }
    }
    // The annotation's filled parts (glyph strokes, arrow heads), in its material.
    int fillCount = 0;
    if (fills) {
        fills->GetFaceCount(fillCount);
    }
    for (int i = 0; i < fillCount; ++i) {
        VELMVisualizationMesh* mesh = nullptr;
        if (fills->GetFace(i, mesh).IsSuccess() && mesh) {
            json primitive = FacePrimitive(*mesh, where + ", annotation fill " + std::to_string(i));
            primitive["material"] = AnnotationMaterial();
            primitives.push_back(std::move(primitive));
        }
    }
    // The first reading of the texts lays them out into the frame's cells.
    struct Placed {
        std::string string;
        float anchor[3], direction[3], normal[3];
        double height = 0.0; // 0: the text's font gives none
    };
    std::vector<Placed> texts;
    int textCount = 0;
    body.GetTextCount(textCount);
    double firstHeight = 0.0;
    for (int i = 0; i < textCount; ++i) {
        const std::string at = where + ", PMI body, text " + std::to_string(i);
        VELMVisualizationText* text = nullptr;
        VELMString string;
        VELMVisualizationTextProperties* properties = nullptr;
        VELMVisualizationColor* color = nullptr;
        if (body.GetText(i, text).IsFailure() || !text) {
            Fail(at + " cannot be read");
        }
        if (text->GetText(string, properties, color).IsFailure() || !properties) {
            Fail(at + " has no text properties");
        }
        Placed placed;
        placed.string = Utf8(string);
        if (properties->GetTextProperties(placed.anchor, placed.direction, placed.normal)
                .IsFailure()) {
            Fail(at + " (" + Quote(placed.string) + ") has no anchor point, direction and normal");
        }
        const Vec d = ToVec(placed.direction);
        const Vec n = ToVec(placed.normal);
        bool finite = true;
        for (int k = 0; k < 3; ++k) {
            finite = finite && std::isfinite(placed.anchor[k]) && std::isfinite(d[k]) &&
                     std::isfinite(n[k]);
        }
        if (!finite || !(Length(Cross(Unit(n), Unit(d))) > 1e-6)) {
            Fail(at + " (" + Quote(placed.string) +
                 "): its anchor, direction and normal do not place it in a plane");
        }
        VELMVisualizationFontHandle font;
        float height = 0.0f;
        if (properties->GetFont(font).IsSuccess() && font &&
            font->GetTextHeight(height).IsSuccess() && std::isfinite(height) && height > 0.0f) {
            placed.height = height;
            if (firstHeight == 0.0) {
                firstHeight = height;
            }
        }
        texts.push_back(std::move(placed));
    }
    // The layout gives the texts of further cells no font: they take the height of the first
    // text that has one.
    const double fallback = firstHeight > 0.0 ? firstHeight : kDefaultTextHeightMetres / m_scale;
    json textExtras = json::array();
    std::vector<float> segments;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        Placed& text = texts[i];
        if (text.height == 0.0) {
            text.height = fallback;
        }
        textExtras.push_back({{"string", text.string},
                              {"anchor", VecJson(text.anchor)},
                              {"direction", VecJson(text.direction)},
                              {"normal", VecJson(text.normal)},
                              {"height", text.height}});
        segments.clear();
        m_font.Strokes(text.string, segments);
        if (segments.empty()) {
            continue;
        }
        // Glyph x runs along the direction, glyph y along the normal × direction, at the height.
        const Vec n = Unit(ToVec(text.normal));
        const Vec up = Unit(Cross(n, ToVec(text.direction)));
        const Vec along = Cross(up, n);
        const double s = text.height / StrokeFont::kCapHeight;
        std::vector<float> xyz;
        xyz.reserve(segments.size() / 2 * 3);
        for (std::size_t k = 0; k < segments.size(); k += 2) {
            for (int c = 0; c < 3; ++c) {
                xyz.push_back(static_cast<float>(text.anchor[c] + s * segments[k] * along[c] +
                                                 s * segments[k + 1] * up[c]));
            }
        }
        primitives.push_back({{"attributes", {{"POSITION", AddFloats(xyz, true)}}},
                              {"mode", kLinesMode},
                              {"material", AnnotationMaterial()},
                              {"extras", {{"text", i}}}});
    }
    json extras = BodyExtras(body);
    json velm = {{"kind", "annotation"}, {"texts", std::move(textExtras)}};
    velm["pid"] = extras.contains("pid") ? extras["pid"] : json("");
    if (extras.contains("displayName")) {
        velm["displayName"] = extras["displayName"];
    }
    json links = json::array();
    const VELMDynamicArray<VELMPersistentID>* linked = nullptr;
    if (body.GetLinkPIDs(linked).IsSuccess() && linked) {
        for (int k = 0; k < linked->Count(); ++k) {
            links.push_back(Utf8((*linked)[k].GetText()));
        }
    }
    velm["links"] = std::move(links);
    int mesh = -1;
    if (!primitives.empty()) {
        mesh = AddMesh(std::move(primitives), name, extras);
    }
    auto result = std::make_pair(mesh, json{{"velm", std::move(velm)}});
    m_annotationOf.emplace(&body, result);
    return result;
}

std::size_t Builder::NewPlanNode(std::string name) {
    if (m_plan.size() >= kMaxNodes) {
        Fail("the node tree unfolds into more than " + std::to_string(kMaxNodes) +
             " nodes (a subtree held by several parents is written once for each)");
    }
    m_plan.emplace_back();
    m_plan.back().name = std::move(name);
    return m_plan.size() - 1;
}

// The bodies of node (and of the mesh leaf folded into it): the point, wire and mesh bodies as
// the node's mesh, the PMI body as an annotation (on a child of the same name when the node
// also holds other bodies).
void Builder::PlanBodies(const Node& node, const Node* meshLeaf, std::size_t plan,
                         const Affine& world, const std::string& path) {
    const Node& holder = meshLeaf ? *meshLeaf : node;
    VELMVisualizationMeshBody* meshBody = nullptr;
    VELMVisualizationWireBody* wireBody = nullptr;
    VELMVisualizationPointBody* pointBody = nullptr;
    VELMVisualizationPMIBody* pmiBody = nullptr;
    holder.GetVisualizationMeshBody(meshBody);
    holder.GetVisualizationWireBody(wireBody);
    holder.GetVisualizationPointBody(pointBody);
    node.GetVisualizationPMIBody(pmiBody);
    // A mesh body beside a PMI body under the annotation's PID is the annotation's fills.
    VELMVisualizationMeshBody* fills = nullptr;
    VELMString meshPid, pmiPid;
    if (pmiBody && meshBody && !meshLeaf && meshBody->GetPID(meshPid).IsSuccess() &&
        pmiBody->GetPID(pmiPid).IsSuccess() && meshPid.equals(pmiPid)) {
        fills = meshBody;
        meshBody = nullptr;
    }
    if (meshBody || wireBody || pointBody) {
        const int mesh = BodiesMesh(meshBody, wireBody, pointBody, "node " + Quote(path));
        m_plan[plan].mesh = mesh;
        if (mesh >= 0) {
            m_world.AddPlaced(m_meshBox[mesh], world);
        }
        json identity = meshBody   ? BodyExtras(*meshBody)
                        : wireBody ? BodyExtras(*wireBody)
                                   : BodyExtras(*pointBody);
        if (!identity.empty()) {
            identity["kind"] = "body";
            m_plan[plan].extras = {{"velm", std::move(identity)}};
        }
    }
    if (!pmiBody) {
        return;
    }
    std::size_t target = plan;
    if (m_plan[plan].mesh >= 0 || !m_plan[plan].extras.is_null()) {
        target = NewPlanNode(m_plan[plan].name);
        m_plan[plan].children.push_back(target);
    }
    auto [mesh, extras] =
        AnnotationMesh(*pmiBody, fills, m_plan[target].name, "node " + Quote(path));
    m_plan[target].mesh = mesh;
    m_plan[target].annotation = true;
    m_plan[target].annotationPid = extras["velm"]["pid"].get<std::string>();
    m_plan[target].extras = std::move(extras);
    if (mesh >= 0) {
        m_world.AddPlaced(m_meshBox[mesh], world);
    }
}

// The model's tree under one glTF node "Root", which also carries the length unit's scale to
// metres and the turn from the model's Z up to glTF's Y up. Iterative, since trees may be
// deep; a node that contains itself is refused.
void Builder::Plan(const Node& root) {
    struct Item {
        const Node* node;
        std::size_t plan;
        Affine parentWorld;
        std::string path;
        bool leaving;
    };
    const Affine scale = Compose(kZUpToYUp, {m_scale, 0, 0, 0, 0, m_scale, 0, 0, 0, 0, m_scale, 0});
    const std::string rootName = NameOf(root);
    std::size_t top = NewPlanNode("Root");
    if (rootName != "Root") {
        m_plan[top].hasMatrix = true;
        m_plan[top].matrix = scale;
        const std::size_t child = NewPlanNode(rootName);
        m_plan[top].children.push_back(child);
        top = child;
    }
    std::vector<Item> stack{{&root, top, kIdentity, rootName, false}};
    std::unordered_set<const Node*> onPath;
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        if (item.leaving) {
            onPath.erase(item.node);
            continue;
        }
        const Node& node = *item.node;
        onPath.insert(&node);
        stack.push_back({&node, item.plan, kIdentity, std::string(), true});
        VELMVisualizationTransform* transform = nullptr;
        Affine local = kIdentity;
        if (node.GetTransform(transform).IsSuccess() && transform && !transform->IsIdentity()) {
            local = ToAffine(*transform);
        }
        const Affine world = Compose(item.parentWorld, local);
        PlanNode& plan = m_plan[item.plan];
        // The one node that carries the unit and the turn: the model's root, or the Root made
        // for it.
        if (item.plan == 0) {
            plan.matrix = Compose(scale, local);
            plan.hasMatrix = plan.matrix != kIdentity;
        } else if (local != kIdentity) {
            plan.matrix = local;
            plan.hasMatrix = true;
        }
        std::vector<Node*> children = ChildrenOf(node);
        const Node* meshLeaf = nullptr;
        VELMVisualizationMeshBody* ownMesh = nullptr;
        VELMVisualizationPMIBody* leafPmi = nullptr;
        if (!children.empty() && IsMeshLeaf(*children.front()) &&
            node.GetVisualizationMeshBody(ownMesh).IsFailure() &&
            children.front()->GetVisualizationPMIBody(leafPmi).IsFailure()) {
            meshLeaf = children.front();
            children.erase(children.begin());
        }
        PlanBodies(node, meshLeaf, item.plan, world, item.path);
        std::vector<std::size_t> planned;
        for (Node* child : children) {
            const std::string name = NameOf(*child);
            if (onPath.count(child)) {
                Fail("node " + Quote(item.path + "/" + name) + " contains itself");
            }
            const std::size_t index = NewPlanNode(name);
            m_plan[item.plan].children.push_back(index);
            planned.push_back(index);
        }
        for (std::size_t i = children.size(); i-- > 0;) {
            stack.push_back(
                {children[i], planned[i], world, item.path + "/" + m_plan[planned[i]].name, false});
        }
    }
}

// Writes the planned tree as glTF nodes; shown, when given, lists the annotations to keep.
// Returns the index of the Root node.
int Builder::Emit(const std::set<std::string>* shown) {
    const auto write = [this](const PlanNode& plan) {
        json node = {{"name", plan.name}};
        if (plan.hasMatrix) {
            node["matrix"] = MatrixJson(plan.matrix);
        }
        if (plan.mesh >= 0) {
            node["mesh"] = plan.mesh;
        }
        if (!plan.extras.is_null()) {
            node["extras"] = plan.extras;
        }
        m_nodes.push_back(std::move(node));
        return static_cast<int>(m_nodes.size() - 1);
    };
    const int root = write(m_plan[0]);
    std::vector<std::pair<std::size_t, int>> stack{{0, root}};
    while (!stack.empty()) {
        const auto [plan, node] = stack.back();
        stack.pop_back();
        json children = json::array();
        for (std::size_t child : m_plan[plan].children) {
            const PlanNode& planned = m_plan[child];
            if (shown && planned.annotation && !shown->count(planned.annotationPid)) {
                continue;
            }
            const int index = write(planned);
            children.push_back(index);
            stack.emplace_back(child, index);
        }
        if (!children.empty()) {
            m_nodes[static_cast<std::size_t>(node)]["children"] = std::move(children);
        }
    }
    return root;
}

CameraPose Builder::PoseOfCamera(const VELMVisualizationCamera& camera,
                                 const std::string& where) const {
    VELMVisualizationCamera::VELMVisualizationCameraType type{};
    float eye[3], target[3], up[3];
    if (camera.GetCameraType(type).IsFailure()) {
        Fail(where + ": its camera has no projection");
    }
    if (camera.GetOrientation(eye, target, up).IsFailure()) {
        Fail(where + ": its camera has no orientation");
    }
    CameraPose pose;
    pose.eye = ToVec(eye);
    pose.target = ToVec(target);
    pose.up = ToVec(up);
    float value = 0.0f;
    if (type == 1) {
        camera.GetPerspectiveViewAngle(value);
        if (!(value > 0.0f && value < 180.0f)) {
            Fail(where + ": its camera's view angle " + std::to_string(value) +
                 " degrees is no field of view");
        }
        pose.perspective = true;
        pose.yfov = value * M_PI / 180.0;
    } else if (type == 2) {
        camera.GetOrthographicZoomFactor(value);
        if (!(value > 0.0f) || !std::isfinite(value)) {
            Fail(where + ": its camera's zoom factor " + std::to_string(value) +
                 " is no width of a view window");
        }
        pose.zoom = value;
    } else {
        Fail(where + ": its camera has the unknown projection code " +
             std::to_string(static_cast<int>(type)));
    }
    return pose;
}

// Readers name cameras after the nodes that held them: a camera node's name is made unique
// among all node names (viewers, and assimp, find a camera's node by its name).
std::string Builder::UniqueCameraName(const std::string& name) {
    if (m_cameraNames.empty()) {
        for (const PlanNode& plan : m_plan) {
            m_cameraNames.insert(plan.name);
        }
    }
    std::string unique = name.empty() ? "View" : name;
    for (int n = 2; m_cameraNames.count(unique); ++n) {
        unique = (name.empty() ? "View" : name) + " (" + std::to_string(n) + ")";
    }
    m_cameraNames.insert(unique);
    return unique;
}

// A camera node at the scene's top: glTF cameras look down their node's -z with +y up, and the
// position is in metres and Y up (the node is no child of Root, whose scale would also scale
// the projection): the pose is placed in the model's world, then turned as Root turns it. The
// readers of saved views store an orthographic camera's zoom factor as the width of the view window
// and a perspective camera's view angle as the whole angle across it, both in model units and
// degrees: they become the window's height too (xmag = ymag = half the width; yfov = the angle), so
// a viewer of any shape shows at least that window.
int Builder::CameraNode(const CameraPose& pose, const std::string& name, json extras,
                        const std::string& where) {
    for (int k = 0; k < 3; ++k) {
        if (!std::isfinite(pose.eye[k]) || !std::isfinite(pose.target[k]) ||
            !std::isfinite(pose.up[k])) {
            Fail(where + ": its camera is not finite");
        }
    }
    const Vec forward = Unit(Sub(pose.target, pose.eye));
    Vec up = Sub(pose.up, Scaled(forward, Dot(pose.up, forward)));
    if (!(Length(up) > 1e-9 * Length(pose.up))) {
        Fail(where + ": its camera's up direction lies along its view direction");
    }
    up = Unit(up);
    const Vec right = Cross(forward, up);
    // The rotation's columns: the camera's x, y and z axes in glTF's world.
    const Vec x = YUp(right), y = YUp(up), z = YUp(Scaled(forward, -1.0));
    const double m[3][3] = {{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}};
    double q[4]; // x, y, z, w
    const double trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        q[3] = 0.25 * s;
        q[0] = (m[2][1] - m[1][2]) / s;
        q[1] = (m[0][2] - m[2][0]) / s;
        q[2] = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        q[3] = (m[2][1] - m[1][2]) / s;
        q[0] = 0.25 * s;
        q[1] = (m[0][1] + m[1][0]) / s;
        q[2] = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        q[3] = (m[0][2] - m[2][0]) / s;
        q[0] = (m[0][1] + m[1][0]) / s;
        q[1] = 0.25 * s;
        q[2] = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        q[3] = (m[1][0] - m[0][1]) / s;
        q[0] = (m[0][2] + m[2][0]) / s;
        q[1] = (m[1][2] + m[2][1]) / s;
        q[2] = 0.25 * s;
    }
    const double norm = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    Vec eye = Scaled(pose.eye, m_scale);
    Vec centre = Scaled(pose.target, m_scale);
    double radius = 0.0;
    if (!m_world.Empty()) {
        centre = Scaled(Vec{m_world.lo[0] + m_world.hi[0], m_world.lo[1] + m_world.hi[1],
                            m_world.lo[2] + m_world.hi[2]},
                        0.5 * m_scale);
        radius = 0.5 * Length(Sub(m_world.hi, m_world.lo)) * m_scale;
    }
    if (!(radius > 0.0)) {
        radius = Length(Sub(pose.target, pose.eye)) * m_scale;
    }
    json camera = {{"name", name}};
    if (pose.perspective) {
        const double zfar = Length(Sub(centre, eye)) + 2.0 * radius;
        camera["type"] = "perspective";
        camera["perspective"] = {
            {"yfov", pose.yfov}, {"znear", std::max(1e-3 * zfar, 1e-9)}, {"zfar", zfar}};
    } else {
        // Moving an orthographic camera along its view direction changes nothing but what its
        // near plane cuts: one standing inside the model steps back until all of it is ahead.
        const double ahead = Dot(Sub(centre, eye), forward);
        const double back = std::max(0.0, 1.01 * radius - ahead);
        eye = Sub(eye, Scaled(forward, back));
        const double magnification = 0.5 * pose.zoom * m_scale;
        camera["type"] = "orthographic";
        camera["orthographic"] = {{"xmag", magnification},
                                  {"ymag", magnification},
                                  {"znear", 0.0},
                                  {"zfar", ahead + back + 1.01 * radius}};
    }
    m_cameras.push_back(std::move(camera));
    eye = YUp(eye);
    json node = {{"name", UniqueCameraName(name)},
                 {"camera", m_cameras.size() - 1},
                 {"translation", {eye[0], eye[1], eye[2]}},
                 {"rotation", {q[0] / norm, q[1] / norm, q[2] / norm, q[3] / norm}},
                 {"extras", {{"velm", std::move(extras)}}}};
    m_nodes.push_back(std::move(node));
    return static_cast<int>(m_nodes.size() - 1);
}

std::multiset<std::string> PidsOf(const VELMVisualizationPIDArray* pids) {
    std::multiset<std::string> result;
    int count = 0;
    if (pids && pids->GetPIDCount(count).IsSuccess()) {
        for (int i = 0; i < count; ++i) {
            VELMString pid;
            if (pids->GetPID(i, pid).IsSuccess()) {
                result.insert(Utf8(pid));
            }
        }
    }
    return result;
}

json Strings(const std::multiset<std::string>& strings) {
    return json(std::vector<std::string>(strings.begin(), strings.end()));
}

// A view or a capture, as the views and captures are written.
struct ViewData {
    VELMVisualizationView* view;
    std::string name;
    std::multiset<std::string> annotations;
    const VELMVisualizationCamera* camera = nullptr; // a capture's, which the view takes
    int node = -1;
};

struct CaptureData {
    VELMVisualizationCapture* capture;
    std::string name;
    std::multiset<std::string> annotations;
    const VELMVisualizationCamera* camera = nullptr;
    int view = -1;
};

// The view of each capture: the one of the same display name, else the first that shows the
// same annotations. A view takes the camera of its first capture that has one.
void PairCaptures(std::vector<ViewData>& views, std::vector<CaptureData>& captures) {
    for (CaptureData& capture : captures) {
        for (int pass = 0; pass < 2 && capture.view < 0; ++pass) {
            for (std::size_t v = 0; v < views.size() && capture.view < 0; ++v) {
                const bool same = pass == 0 ? !capture.name.empty() && capture.name == views[v].name
                                            : !capture.annotations.empty() &&
                                                  capture.annotations == views[v].annotations;
                if (same) {
                    capture.view = static_cast<int>(v);
                }
            }
        }
        if (capture.view >= 0 && capture.camera && !views[capture.view].camera) {
            views[capture.view].camera = capture.camera;
        }
    }
}

json PlaneJson(const float* origin, const float* first, const float* second) {
    return {{"origin", VecJson(origin)}, {"first", VecJson(first)}, {"second", VecJson(second)}};
}

// A camera looking straight at the plane of a view axis, along -(first × second) with the
// second direction up, from outside the model, its window as wide as the model.
CameraPose Builder::PoseOfAxis(const float* origin, const float* first, const float* second,
                               const std::string& where) const {
    const Vec normal = Unit(Cross(ToVec(first), ToVec(second)));
    if (!(Length(normal) > 0.0)) {
        Fail(where + ": its view axis' directions span no plane");
    }
    double reach = Length(Sub(m_world.hi, m_world.lo));
    if (m_world.Empty() || !(reach > 0.0)) {
        reach = 1.0 / m_scale;
    }
    CameraPose pose;
    pose.target = ToVec(origin);
    pose.eye = Sub(pose.target, Scaled(normal, -reach));
    pose.up = ToVec(second);
    pose.zoom = reach;
    return pose;
}

// Views become cameras of scene 0, captures scenes of their own. A view holds no camera: its
// camera is that of a capture of it (the capture of the same display name, else one that shows
// the same annotations), else one looking straight at its view axis' plane. A capture's scene
// shows its own camera, or its view's when it has none.
void Builder::ViewsAndCaptures(VELMVisualizationExporter& exporter, json& scenes) {
    std::vector<ViewData> views;
    std::vector<CaptureData> captures;
    VELMVisualizationViewArray* viewArray = nullptr;
    int count = 0;
    if (exporter.GetViews(viewArray).IsSuccess() && viewArray &&
        viewArray->GetViewCount(count).IsSuccess()) {
        for (int i = 0; i < count; ++i) {
            VELMVisualizationView* view = nullptr;
            if (viewArray->GetView(i, view).IsSuccess() && view) {
                VELMString name;
                VELMVisualizationPIDArray* pids = nullptr;
                view->GetDisplayName(name);
                view->GetAnnotationPIDs(pids);
                views.push_back({view, Utf8(name), PidsOf(pids)});
            }
        }
    }
    VELMVisualizationCaptureArray* captureArray = nullptr;
    if (exporter.GetCaptures(captureArray).IsSuccess() && captureArray &&
        captureArray->GetCaptureCount(count).IsSuccess()) {
        for (int i = 0; i < count; ++i) {
            VELMVisualizationCapture* capture = nullptr;
            if (captureArray->GetCapture(i, capture).IsSuccess() && capture) {
                VELMString name;
                VELMVisualizationPIDArray* pids = nullptr;
                VELMVisualizationCamera* camera = nullptr;
                capture->GetDisplayName(name);
                capture->GetAnnotationPIDs(pids);
                capture->GetCamera(camera);
                captures.push_back({capture, Utf8(name), PidsOf(pids), camera});
            }
        }
    }
    PairCaptures(views, captures);
    std::map<const VELMVisualizationCamera*, int> cameraNodes;
    json viewList = json::array();
    for (std::size_t v = 0; v < views.size(); ++v) {
        ViewData& view = views[v];
        const std::string where = "view " + std::to_string(v) + " (" + Quote(view.name) + ")";
        json extras = {
            {"kind", "view"}, {"name", view.name}, {"annotations", Strings(view.annotations)}};
        VELMString pid;
        if (view.view->GetPID(pid).IsSuccess()) {
            extras["pid"] = Utf8(pid);
        }
        float origin[3], first[3], second[3];
        const bool axis = view.view->GetViewAxis(origin, first, second).IsSuccess();
        if (axis) {
            extras["axis"] = PlaneJson(origin, first, second);
        }
        CameraPose pose;
        if (view.camera) {
            pose = PoseOfCamera(*view.camera, where);
        } else if (axis) {
            pose = PoseOfAxis(origin, first, second, where);
        } else {
            Fail(where + " has no camera: no capture of it holds one, and it has no view axis");
        }
        view.node = CameraNode(pose, view.name, std::move(extras), where);
        if (view.camera) {
            cameraNodes.emplace(view.camera, view.node);
        }
        viewList.push_back({{"name", view.name}, {"node", view.node}});
    }
    scenes[0]["extras"]["velm"]["views"] = std::move(viewList);
    for (const ViewData& view : views) {
        scenes[0]["nodes"].push_back(view.node);
    }
    for (std::size_t c = 0; c < captures.size(); ++c) {
        CaptureData& capture = captures[c];
        const std::string where = "capture " + std::to_string(c) + " (" + Quote(capture.name) + ")";
        int cameraNode = -1;
        if (capture.camera) {
            const auto found = cameraNodes.find(capture.camera);
            if (found != cameraNodes.end()) {
                cameraNode = found->second;
            } else {
                cameraNode =
                    CameraNode(PoseOfCamera(*capture.camera, where), capture.name,
                               {{"kind", "capture camera"}, {"name", capture.name}}, where);
                cameraNodes.emplace(capture.camera, cameraNode);
            }
        } else if (capture.view >= 0) {
            cameraNode = views[capture.view].node;
        } else {
            Fail(where + " has no camera and is the capture of no view");
        }
        const std::set<std::string> shown(capture.annotations.begin(), capture.annotations.end());
        const int root = Emit(&shown);
        json velm = {{"kind", "capture"},
                     {"name", capture.name},
                     {"camera", cameraNode},
                     {"annotations", Strings(capture.annotations)}};
        if (capture.view >= 0) {
            velm["view"] = views[capture.view].name;
        }
        VELMString pid;
        if (capture.capture->GetPID(pid).IsSuccess()) {
            velm["pid"] = Utf8(pid);
        }
        bool flag = false;
        if (capture.capture->GetIsHidden(flag).IsSuccess()) {
            velm["hidden"] = flag;
        }
        if (capture.capture->GetIsActive(flag).IsSuccess()) {
            velm["active"] = flag;
        }
        float origin[3], first[3], second[3];
        if (capture.capture->GetClippingPlane(origin, first, second).IsSuccess()) {
            velm["clippingPlane"] = PlaneJson(origin, first, second);
        }
        scenes.push_back({{"name", capture.name},
                          {"nodes", {root, cameraNode}},
                          {"extras", {{"velm", std::move(velm)}}}});
    }
}

void Builder::Run(VELMVisualizationExporter& exporter, const std::string& bufferUri) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (exporter.GetSceneRoot(root).IsFailure() || !root) {
        Fail("the exporter holds no scene root");
    }
    VELMUnit unit = VELM_UNIT_NONE;
    exporter.GetVisualizationUnit(unit);
    std::string unitName;
    m_scale = MetresPerUnit(unit, unitName);
    Plan(*root);
    json scenes = json::array();
    scenes.push_back({{"name", "All"},
                      {"nodes", {Emit(nullptr)}},
                      {"extras", {{"velm", {{"unit", unitName}, {"metresPerUnit", m_scale}}}}}});
    ViewsAndCaptures(exporter, scenes);

    json document = {{"asset", {{"version", "2.0"}, {"generator", "velm-scene"}}},
                     {"scene", 0},
                     {"scenes", std::move(scenes)},
                     {"nodes", m_nodes}};
    const auto put = [&document](const char* key, json& items) {
        if (!items.empty()) {
            document[key] = std::move(items);
        }
    };
    GltfCounts& counts = m_file.counts;
    counts.nodes = static_cast<std::int64_t>(m_nodes.size());
    counts.meshes = static_cast<std::int64_t>(m_meshes.size());
    for (const json& mesh : m_meshes) {
        counts.primitives += static_cast<std::int64_t>(mesh["primitives"].size());
    }
    counts.accessors = static_cast<std::int64_t>(m_accessors.size());
    counts.materials = static_cast<std::int64_t>(m_materials.size());
    counts.cameras = static_cast<std::int64_t>(m_cameras.size());
    counts.scenes = static_cast<std::int64_t>(document["scenes"].size());
    put("meshes", m_meshes);
    put("accessors", m_accessors);
    put("bufferViews", m_bufferViews);
    put("materials", m_materials);
    put("cameras", m_cameras);
    if (!Bin().empty()) {
        json buffer = {{"byteLength", Bin().size()}};
        if (!bufferUri.empty()) {
            buffer["uri"] = bufferUri;
        }
        document["buffers"] = json::array({std::move(buffer)});
    }
    if (m_unlit) {
        document["extensionsUsed"] = {"KHR_materials_unlit"};
    }
    m_file.json = document.dump(-1, ' ', false, json::error_handler_t::replace);
}

void PutUint32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * k)));
    }
}

// Writes bytes to a temporary beside path; its name on success, empty with error on failure.
std::string WriteTemporary(const std::string& path, const unsigned char* data, std::size_t size,
                           std::string& error) {
    std::string name = path + ".tmp-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return std::string();
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(name.c_str());
            return std::string();
        }
        written += static_cast<std::size_t>(n);
    }
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(name.c_str());
        return std::string();
    }
    // mkstemp makes the file private; the output gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(name.c_str(), 0666 & ~mask);
    return name;
}

} // namespace

bool BuildGltf(VELMVisualizationExporter& exporter, const std::string& bufferUri, GltfFile& file,
               std::string& error) {
    file = GltfFile();
    const StrokeFont* font = StrokeFont::Default(error);
    if (!font) {
        return false;
    }
    try {
        Builder(*font, file).Run(exporter, bufferUri);
        return true;
    } catch (const Malformed& malformed) {
        error = malformed.what;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    } catch (const std::exception& exception) {
        error = exception.what();
    }
    file = GltfFile();
    return false;
}

std::vector<unsigned char> GlbBytes(const GltfFile& file) {
    const std::size_t jsonLength = (file.json.size() + 3) & ~std::size_t(3);
    const std::size_t binLength = (file.binary.size() + 3) & ~std::size_t(3);
    const std::size_t total = 12 + 8 + jsonLength + (binLength > 0 ? 8 + binLength : 0);
    std::vector<unsigned char> bytes;
    bytes.reserve(total);
    PutUint32(bytes, 0x46546C67); // "glTF"
    PutUint32(bytes, 2);
    PutUint32(bytes, static_cast<std::uint32_t>(total));
    PutUint32(bytes, static_cast<std::uint32_t>(jsonLength));
    PutUint32(bytes, 0x4E4F534A); // "JSON"
    bytes.insert(bytes.end(), file.json.begin(), file.json.end());
    bytes.resize(bytes.size() + jsonLength - file.json.size(), ' ');
    if (binLength > 0) {
        PutUint32(bytes, static_cast<std::uint32_t>(binLength));
        PutUint32(bytes, 0x004E4942); // "BIN\0"
        bytes.insert(bytes.end(), file.binary.begin(), file.binary.end());
        bytes.resize(bytes.size() + binLength - file.binary.size(), 0);
    }
    return bytes;
}

namespace {
// A file name as a relative URI: bytes other than letters, digits and -._~ percent-encoded.
std::string UriOf(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(c);
        } else {
            uri += {'%', hex[byte >> 4], hex[byte & 15]};
        }
    }
    return uri;
}

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
} // namespace

bool IsGltfPath(const std::string& path) {
    const std::string extension = LowerExtension(path);
    return extension == ".glb" || extension == ".gltf";
}

bool WriteGltfFile(VELMVisualizationExporter& exporter, const std::string& path, GltfCounts& counts,
                   std::string& error) {
    const bool binary = LowerExtension(path) == ".glb";
    const std::filesystem::path target(path);
    const std::string binPath =
        binary ? std::string()
               : (target.parent_path() / (target.stem().string() + ".bin")).string();
    const std::string binUri = binary ? std::string() : UriOf(target.stem().string() + ".bin");
    GltfFile file;
    if (!BuildGltf(exporter, binUri, file, error)) {
        return false;
    }
    counts = file.counts;
    std::string jsonTemporary;
    std::string binTemporary;
    if (binary) {
        const std::vector<unsigned char> bytes = GlbBytes(file);
        jsonTemporary = WriteTemporary(path, bytes.data(), bytes.size(), error);
    } else {
        jsonTemporary =
            WriteTemporary(path, reinterpret_cast<const unsigned char*>(file.json.data()),
                           file.json.size(), error);
        if (!jsonTemporary.empty() && !file.binary.empty()) {
            binTemporary = WriteTemporary(binPath, file.binary.data(), file.binary.size(), error);
            if (binTemporary.empty()) {
                ::unlink(jsonTemporary.c_str());
                return false;
            }
        }
    }
    if (jsonTemporary.empty()) {
        return false;
    }
    // The buffer first: a .gltf never appears without its buffer.
    if (!binTemporary.empty() && std::rename(binTemporary.c_str(), binPath.c_str()) != 0) {
        error = "cannot write " + binPath + ": " + std::strerror(errno);
        ::unlink(binTemporary.c_str());
        ::unlink(jsonTemporary.c_str());
        return false;
    }
    if (std::rename(jsonTemporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(jsonTemporary.c_str());
        if (!binTemporary.empty()) {
            ::unlink(binPath.c_str());
        }
        return false;
    }
    return true;
}

Outcome WriteGltf(VELMVisualizationExporter& from, const std::string& path, const WriteOptions&,
                  Report& report) {
    GltfCounts counts;
    return WriteGltfFile(from, path, counts, report.error) ? Outcome::kDone : Outcome::kFailed;
}

} // namespace velmscene

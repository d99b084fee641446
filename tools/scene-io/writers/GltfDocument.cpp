#include "writers/GltfDocument.h"

#include <utility>

namespace velmscene::gltf {

int Document::AddBufferView(const void* data, std::size_t bytes, int target) {
    const std::size_t offset = m_file.binary.size();
    const auto* begin = static_cast<const unsigned char*>(data);
    m_file.binary.insert(m_file.binary.end(), begin, begin + bytes);
    m_bufferViews.push_back(
        {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}, {"target", target}});
    return static_cast<int>(m_bufferViews.size() - 1);
}

int Document::AddFloats(const std::vector<float>& xyz, bool withBounds) {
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

int Document::AddIndices(const std::vector<std::uint32_t>& indices) {
    const int view =
        AddBufferView(indices.data(), indices.size() * sizeof(std::uint32_t), kElementArrayBuffer);
    m_accessors.push_back({{"bufferView", view},
                           {"componentType", kUnsignedInt},
                           {"count", indices.size()},
                           {"type", "SCALAR"}});
    m_accessorBox.emplace_back();
    return static_cast<int>(m_accessors.size() - 1);
}

int Document::Material(const VELMVisualizationColor* color) {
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

int Document::AnnotationMaterial() {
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

int Document::AddMesh(json primitives, const std::string& name, const json& extras) {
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

int Document::AddNode(json node) {
    m_nodes.push_back(std::move(node));
    return static_cast<int>(m_nodes.size() - 1);
}

int Document::AddCamera(json camera) {
    m_cameras.push_back(std::move(camera));
    return static_cast<int>(m_cameras.size() - 1);
}

void Document::Finish(json scenes, const std::string& bufferUri) {
    json document = {{"asset", {{"version", "2.0"}, {"generator", "velm-scene"}}},
                     {"scene", 0},
                     {"scenes", std::move(scenes)},
                     {"nodes", std::move(m_nodes)}};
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
    if (!m_file.binary.empty()) {
        json buffer = {{"byteLength", m_file.binary.size()}};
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

} // namespace velmscene::gltf

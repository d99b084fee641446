// SPDX-License-Identifier: Apache-2.0
#include "writers/GltfDocument.h"

#include <cmath>
#include <cstring>
#include <utility>

#include <meshoptimizer.h>

namespace velmscene::gltf {
namespace {

// Collects the parts of a glTF document and assembles them into the GltfFile. Vertex and index
// data are appended to one byte stream per kind, and each Add method returns the index by which
// other parts of the JSON refer to the item. Finish then calls LayOut, which turns the streams
// into buffer views and gives the accessors their view, and builds the JSON around them. With
// m_compress set, positions and normals are quantized as they are added and the streams are
// encoded in LayOut. Finish moves the collected parts out, so it is called once, after everything
// has been added.
constexpr int kShort = 5122;
constexpr int kByte = 5120;
constexpr int kUnsignedShort = 5123;
// Quantized positions span at most -8191 to 8191 steps from the centre of their box (14 bits,
// gltfpack's default; the step a power of two, at most an 8,190th of the half box: far below
// the meshing's deflection of a 1,000th of the model, and fewer bits compress much better);
// normals are 8-bit octahedral.
constexpr double kPositionSteps = 8191.0;
// Passed to the octahedral filter, whose 4-byte output per normal matches the compressed stride of
// the normals in LayOut.
constexpr int kNormalBits = 8;

// Pads with zeros to a multiple of 4, so that the next view starts where 4-byte components may
// lie: 10 bytes become 12.
void Align(std::vector<unsigned char>& bytes) {
    bytes.resize((bytes.size() + 3) & ~std::size_t(3), 0);
}

// Whole numbers as integers ("1" rather than "1.0"): the same value to every reader, and most
// numbers of a placement or a box are whole.
void WholeNumbersAsIntegers(json& value) {
    // Below 2^53 a double holds every whole number exactly, so the cast changes no value.
    // Infinities fail the size test and NaN the comparison with its own trunc, so both stay as
    // they are.
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (std::trunc(number) == number && std::fabs(number) < 0x1p53) {
            value = static_cast<std::int64_t>(number); // -0 too, which draws as 0
        }
    } else if (value.is_structured()) {
        for (json& item : value) {
            WholeNumbersAsIntegers(item);
        }
    }
}

} // namespace

// Appends data to the stream and records an accessor for it. The offset is relative to the stream,
// which works because LayOut makes one view of each stream; the view's index is not known before
// that and is filled in there. The accessor, stream, box and placement lists grow together, so one
// index serves all four.
int Document::AddAccessor(Stream stream, const void* data, std::size_t bytes, json accessor) {
    std::vector<unsigned char>& target = m_streams[stream];
    if (!target.empty()) { // 0 is the default
        accessor["byteOffset"] = target.size();
    }
    const auto* begin = static_cast<const unsigned char*>(data);
    target.insert(target.end(), begin, begin + bytes);
    m_accessors.push_back(std::move(accessor));
    m_streamOf.push_back(stream);
    m_accessorBox.emplace_back();
    m_accessorPlacement.push_back(kIdentity);
    return static_cast<int>(m_accessors.size() - 1);
}

// Adds positions given as consecutive x, y, z. When compressing, the stored values are steps from
// a centre, and the accessor's placement maps them back to model units; whatever node shows the
// mesh has to apply it. The accessor's box stays in the units of the input either way.
int Document::AddPositions(const std::vector<float>& xyz) {
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (std::size_t i = 0; i < xyz.size(); i += 3) {
        for (int k = 0; k < 3; ++k) {
            // The first vertex sets the bounds, so the initial zeros survive only for an empty
            // list and do not widen the box of a mesh away from the origin.
            lo[k] = i == 0 ? xyz[k] : std::min(lo[k], xyz[i + k]);
            hi[k] = i == 0 ? xyz[k] : std::max(hi[k], xyz[i + k]);
        }
    }
    Box box;
    box.Add(ToVec(lo));
    box.Add(ToVec(hi));
    const std::size_t count = xyz.size() / 3;
    if (!m_compress) {
        const int accessor = AddAccessor(kPositions, xyz.data(), xyz.size() * sizeof(float),
                                         {{"componentType", kFloat},
                                          {"count", count},
                                          {"type", "VEC3"},
                                          {"min", VecJson(lo)},
                                          {"max", VecJson(hi)}});
        m_accessorBox[std::size_t(accessor)] = box;
        return accessor;
    }
    // Steps of one size on every axis, so that the node's placement is a plain scale and the
    // normals keep their directions.
    double centre[3], half = 0.0;
    // half is the largest half extent over the three axes, so the one step size suits the longest
    // of them.
    for (int k = 0; k < 3; ++k) {
        centre[k] = 0.5 * (double(lo[k]) + double(hi[k]));
        half = std::max(half, 0.5 * (double(hi[k]) - double(lo[k])));
    }
    // A power of two, so that the step and the centre (a whole number of steps) are exact and
    // short in the JSON.
    // (One step of room for the rounded centre.)
    const double step =
        half > 0.0 ? std::exp2(std::ceil(std::log2(half / (kPositionSteps - 1.0)))) : 1.0;
    // For x from 0 to 100 as the longest axis, half is 50 and 50 / 8190 is about 0.0061, which
    // rounds up to a step of 1/128. The centre 50 is 6400 steps, and x = 100 is stored as 6400. A
    // single point has half 0 and takes step 1, so its rounding is made up only to the nearest
    // whole unit.
    for (double& c : centre) {
        c = std::round(c / step) * step;
    }
    // Four shorts per vertex, the last one unused and 0: this makes the stride 8, a multiple of 4
    // as glTF and the vertex encoder require, where three shorts would give 6.
    std::vector<std::int16_t> quantized(4 * count, 0);
    std::int16_t qlo[3] = {0, 0, 0}, qhi[3] = {0, 0, 0};
    for (std::size_t v = 0; v < count; ++v) {
        for (int k = 0; k < 3; ++k) {
            const double q = std::round((xyz[3 * v + k] - centre[k]) / step);
            const auto value =
                static_cast<std::int16_t>(std::clamp(q, -kPositionSteps, kPositionSteps));
            quantized[4 * v + std::size_t(k)] = value;
            qlo[k] = v == 0 ? value : std::min(qlo[k], value);
            qhi[k] = v == 0 ? value : std::max(qhi[k], value);
        }
    }
    // min and max are in quantized steps, since glTF wants the bounds of the stored values and not
    // of the placed ones.
    const int accessor =
        AddAccessor(kPositions, quantized.data(), quantized.size() * sizeof(std::int16_t),
                    {{"componentType", kShort},
                     {"count", count},
                     {"type", "VEC3"},
                     {"min", {qlo[0], qlo[1], qlo[2]}},
                     {"max", {qhi[0], qhi[1], qhi[2]}}});
    m_accessorBox[std::size_t(accessor)] = box;
    m_accessorPlacement[std::size_t(accessor)] = {step, 0,         0, centre[0], 0,    step,
                                                  0,    centre[1], 0, 0,         step, centre[2]};
    return accessor;
}

// Adds one normal per vertex, as three floats, or as four bytes when compressing. Those bytes are
// octahedral codes; the accessor describes what a reader has after undoing the filter that LayOut
// names on the view.
int Document::AddNormals(const std::vector<float>& xyz) {
    const std::size_t count = xyz.size() / 3;
    if (!m_compress) {
        return AddAccessor(kNormals, xyz.data(), xyz.size() * sizeof(float),
                           {{"componentType", kFloat}, {"count", count}, {"type", "VEC3"}});
    }
    std::vector<float> padded(4 * count, 0.0f);
    for (std::size_t i = 0; i < 3 * count; ++i) {
        // The filter reads four floats per normal, so each triple moves to a slot of four: i = 4,
        // the y of the second normal, lands at 4 + 1 = 5.
        padded[i / 3 * 4 + i % 3] = xyz[i];
    }
    std::vector<std::int8_t> quantized(4 * count, 0);
    meshopt_encodeFilterOct(quantized.data(), count, 4, kNormalBits, padded.data());
    return AddAccessor(
        kNormals, quantized.data(), quantized.size(),
        {{"componentType", kByte}, {"normalized", true}, {"count", count}, {"type", "VEC3"}});
}

// Stores indices in 16 bits where the vertex count allows it, else in 32. Triangle lists have
// streams of their own because LayOut encodes them with a different codec from line and point
// lists.
int Document::AddIndices(const std::vector<std::uint32_t>& indices, std::size_t vertexCount,
                         bool triangles) {
    // 65535 would be read as a primitive restart.
    if (vertexCount < 65535) {
        // Narrowing loses nothing as long as every index is below vertexCount, which the caller
        // has to ensure.
        const std::vector<std::uint16_t> narrow(indices.begin(), indices.end());
        return AddAccessor(
            triangles ? kTriangles16 : kIndices16, narrow.data(),
            narrow.size() * sizeof(std::uint16_t),
            {{"componentType", kUnsignedShort}, {"count", indices.size()}, {"type", "SCALAR"}});
    }
    return AddAccessor(
        triangles ? kTriangles32 : kIndices32, indices.data(),
        indices.size() * sizeof(std::uint32_t),
        {{"componentType", kUnsignedInt}, {"count", indices.size()}, {"type", "SCALAR"}});
}

// Gives one material per distinct color and alpha, made at first use. A null color, or one whose
// RGB cannot be read, shares a single grey default; a color without a readable alpha counts as
// opaque.
int Document::Material(const VELMVisualizationColor* color) {
    std::uint16_t rgb[3] = {0, 0, 0};
    std::uint16_t alpha = 255;
    const bool defined = color && color->GetRGBColor(rgb).IsSuccess();
    if (defined && color->GetAlpha(alpha).IsFailure()) {
        alpha = 255;
    }
    // Red 255, green 128, blue 0 and alpha 255 pack to 0xFF8000FF. Even full 16-bit channels would
    // reach only bit 39, so no color can take the key of the default.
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
    // Without a blend mode glTF treats a material as opaque and ignores its alpha.
    if (defined && alpha < 255) {
        material["alphaMode"] = "BLEND";
    }
    m_materials.push_back(std::move(material));
    const int index = static_cast<int>(m_materials.size() - 1);
    m_materialOf.emplace(key, index);
    return index;
}

// Made on first request, so a model without annotations gets neither the material nor the unlit
// extension; m_unlit tells Finish to declare it. It stays out of m_materialOf, so no body color
// can resolve to it.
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
    // Read before primitives is moved away below. The box and placement of the whole mesh come
    // from this first primitive's positions, so there must be at least one primitive, and one with
    // positions of its own would not be reflected in them.
    const int positions = primitives[0]["attributes"]["POSITION"].get<int>();
    json mesh = {{"primitives", std::move(primitives)}};
    if (!name.empty()) {
        mesh["name"] = name;
    }
    if (!extras.empty()) {
        mesh["extras"] = extras;
        // A display name equal to the mesh's name is not stored twice. MeshIdentifies relies on
        // this and compares the display name with the mesh's name.
        if (!name.empty() && extras.value("displayName", std::string()) == name) {
            mesh["extras"].erase("displayName");
        }
    }
    m_meshes.push_back(std::move(mesh));
    m_meshBox.push_back(AccessorBox(positions));
    m_meshPlacement.push_back(m_accessorPlacement[std::size_t(positions)]);
    return static_cast<int>(m_meshes.size() - 1);
}

// Tells whether a mesh already carries the given identity, so that it need not be repeated
// elsewhere. A key must be absent on both sides or present on both with equal values; a missing
// display name and a missing mesh name both read as empty and match.
bool Document::MeshIdentifies(int mesh, const json& identity) const {
    const json& held = m_meshes[std::size_t(mesh)];
    const json& extras = held.contains("extras") ? held["extras"] : json::object();
    for (const char* key : {"pid", "entityId"}) {
        if (identity.contains(key) != extras.contains(key) ||
            (identity.contains(key) && identity[key] != extras[key])) {
            return false;
        }
    }
    return identity.value("displayName", std::string()) == held.value("name", std::string());
}

int Document::AddNode(json node) {
    m_nodes.push_back(std::move(node));
    return static_cast<int>(m_nodes.size() - 1);
}

int Document::AddCamera(json camera) {
    m_cameras.push_back(std::move(camera));
    return static_cast<int>(m_cameras.size() - 1);
}

// Each stream becomes one buffer view: in the binary buffer as it is, or compressed there with
// the view itself in a fallback buffer that holds no data, at its decoded size.
void Document::LayOut() {
    // Bytes per element, indexed by Stream. Raw positions and normals are three floats, 12 bytes;
    // compressed ones are four shorts and four bytes. A change to the layout in AddPositions or
    // AddNormals, or to the order of Stream, has to be made here too.
    static const int strides[kStreams] = {12, 12, 2, 4, 2, 4};
    static const int compressedStrides[kStreams] = {8, 4, 2, 4, 2, 4};
    std::vector<unsigned char>& bin = m_file.binary;
    int viewOf[kStreams];
    for (int s = 0; s < kStreams; ++s) {
        viewOf[s] = -1;
        std::vector<unsigned char>& data = m_streams[std::size_t(s)];
        if (data.empty()) {
            continue;
        }
        const bool vertices = s == kPositions || s == kNormals;
        const int stride = m_compress ? compressedStrides[s] : strides[s];
        const std::size_t count = data.size() / std::size_t(stride);
        Align(bin);
        json view = {{"buffer", 0},
                     {"byteOffset", bin.size()},
                     {"byteLength", data.size()},
                     {"target", vertices ? kArrayBuffer : kElementArrayBuffer}};
        // glTF allows a stride on vertex views only; index data is tightly packed.
        if (vertices) {
            view["byteStride"] = stride;
        }
        if (!m_compress) {
            bin.insert(bin.end(), data.begin(), data.end());
        } else {
            std::vector<unsigned char> encoded;
            std::size_t size = 0;
            const char* mode = "ATTRIBUTES";
            if (vertices) {
                // The buffer is sized to the encoder's worst case, and size then tells how much of
                // it was used.
                encoded.resize(meshopt_encodeVertexBufferBound(count, std::size_t(stride)));
                size = meshopt_encodeVertexBuffer(encoded.data(), encoded.size(), data.data(),
                                                  count, std::size_t(stride));
            } else {
                // The index encoders take 32-bit input, so 16-bit indices are widened first. The
                // largest index plus one serves as the vertex count for the size bound.
                std::vector<unsigned int> indices(count);
                unsigned int largest = 0;
                for (std::size_t i = 0; i < count; ++i) {
                    if (stride == 2) {
                        std::uint16_t value;
                        std::memcpy(&value, data.data() + 2 * i, 2);
                        indices[i] = value;
                    } else {
                        std::memcpy(&indices[i], data.data() + 4 * i, 4);
                    }
                    largest = std::max(largest, indices[i]);
                }
                const bool triangles = s == kTriangles16 || s == kTriangles32;
                // The triangle codec keeps the order of the triangles but may rotate the corners
                // within one. Line and point lists need their exact sequence, since consecutive
                // pairs form the segments, so they go through the sequence codec.
                mode = triangles ? "TRIANGLES" : "INDICES";
                encoded.resize(triangles ? meshopt_encodeIndexBufferBound(count, largest + 1)
                                         : meshopt_encodeIndexSequenceBound(count, largest + 1));
                size = triangles ? meshopt_encodeIndexBuffer(encoded.data(), encoded.size(),
                                                             indices.data(), count)
                                 : meshopt_encodeIndexSequence(encoded.data(), encoded.size(),
                                                               indices.data(), count);
            }
            json& meshopt = view["extensions"]["EXT_meshopt_compression"];
            meshopt = {{"buffer", 0},        {"byteOffset", bin.size()},
                       {"byteLength", size}, {"byteStride", stride},
                       {"mode", mode},       {"count", count}};
            // Tells the reader to turn the octahedral codes from AddNormals back into vectors
            // after decoding.
            if (s == kNormals) {
                meshopt["filter"] = "OCTAHEDRAL";
            }
            bin.insert(bin.end(), encoded.begin(), encoded.begin() + std::ptrdiff_t(size));
            // The view itself describes decoded data: it keeps its full byteLength and gets an
            // offset in buffer 1, while the extension points at the encoded bytes in buffer 0.
            m_fallbackBytes = (m_fallbackBytes + 3) & ~std::size_t(3);
            view["buffer"] = 1;
            view["byteOffset"] = m_fallbackBytes;
            m_fallbackBytes += data.size();
        }
        m_bufferViews.push_back(std::move(view));
        viewOf[s] = static_cast<int>(m_bufferViews.size() - 1);
        // Swapping with an empty vector frees the stream's memory at once, so raw and encoded data
        // do not pile up over the streams.
        std::vector<unsigned char>().swap(data);
    }
    for (std::size_t a = 0; a < m_accessors.size(); ++a) {
        m_accessors[a]["bufferView"] = viewOf[m_streamOf[a]];
    }
}

void Document::Finish(json scenes, const std::string& bufferUri) {
    // The versions EXT_meshopt_compression reads.
    meshopt_encodeVertexVersion(0);
    meshopt_encodeIndexVersion(1);
    // The codec versions above are global settings of meshoptimizer and have to be set before this
    // encodes anything. The views and the binary it produces are needed by all that follows.
    LayOut();
    json document = {{"asset", {{"version", "2.0"}, {"generator", "velm-scene"}}},
                     {"scene", 0},
                     {"scenes", std::move(scenes)},
                     {"nodes", std::move(m_nodes)}};
    // Leaves a key out when its list is empty, because glTF does not allow empty arrays there.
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
    // Each put empties its member, so the meshes, accessors, materials and cameras are counted
    // before this point.
    put("meshes", m_meshes);
    put("accessors", m_accessors);
    put("bufferViews", m_bufferViews);
    put("materials", m_materials);
    put("cameras", m_cameras);
    if (!m_file.binary.empty()) {
        json buffer = {{"byteLength", m_file.binary.size()}};
        // A .glb passes an empty URI: a first buffer without one means the container's binary
        // chunk. The length is the unpadded size, and the chunk may be up to 3 bytes longer.
        if (!bufferUri.empty()) {
            buffer["uri"] = bufferUri;
        }
        document["buffers"] = json::array({std::move(buffer)});
        if (m_compress) {
            document["buffers"].push_back(
                {{"byteLength", m_fallbackBytes},
                 {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}});
        }
    }
    json used = json::array();
    if (m_unlit) {
        used.push_back("KHR_materials_unlit");
    }
    // These two are required and not merely used, because the fallback buffer holds no data: a
    // reader that cannot decode them has no geometry to show. The unlit extension is left
    // optional, since a reader without it can still draw the material.
    if (m_compress && !m_file.binary.empty()) {
        const json required = {"KHR_mesh_quantization", "EXT_meshopt_compression"};
        used.insert(used.end(), required.begin(), required.end());
        document["extensionsRequired"] = required;
    }
    if (!used.empty()) {
        document["extensionsUsed"] = std::move(used);
    }
    // Runs last, over the whole document, so it also reaches the nodes, cameras and scenes built
    // by the callers.
    WholeNumbersAsIntegers(document);
    // Written compactly, and invalid UTF-8 in a name is replaced, where the default handler would
    // throw and lose the whole file.
    m_file.json = document.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace velmscene::gltf

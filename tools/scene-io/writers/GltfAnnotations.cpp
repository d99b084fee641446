// SPDX-License-Identifier: Apache-2.0
#include "writers/GltfAnnotations.h"

#include <cmath>
#include <vector>

namespace velmscene::gltf {
namespace {

// The text height of a text without one, when no other text of its annotation has one: 3.5 mm.
constexpr double kDefaultTextHeightMetres = 0.0035;

} // namespace

// One annotation as one mesh in the annotation material: its wires and the stroke glyphs of its
// texts in one LINES primitive (a wire of one point in a POINTS one), each text's strokes a
// range of it (extras.velm.texts[i].strokes: first segment, count), its fills in a TRIANGLES
// primitive; and what a viewer needs to show it as text, in extras.
std::pair<int, json> Annotations::Mesh(VELMVisualizationPMIBody& body,
                                       VELMVisualizationMeshBody* fills, const std::string& name,
                                       const std::string& where) {
    const auto found = m_annotationOf.find(&body);
    if (found != m_annotationOf.end()) {
        return found->second;
    }
    const int material = m_document.AnnotationMaterial();
    MeshData data;
    int wires = 0;
    body.GetWireCount(wires);
    for (int i = 0; i < wires; ++i) {
        VELMVisualizationWire* wire = nullptr;
        if (body.GetWire(i, wire).IsSuccess() && wire) {
            std::size_t primitive = 0;
            std::array<std::size_t, 2> range{};
            data.AddWire(*wire, material, where + ", PMI body, wire " + std::to_string(i),
                         primitive, range);
        }
    }
    // The annotation's filled parts, in its material.
    json faces = json::array();
    int fillCount = 0;
    if (fills) {
        fills->GetFaceCount(fillCount);
    }
    for (int i = 0; i < fillCount; ++i) {
        VELMVisualizationMesh* mesh = nullptr;
        if (fills->GetFace(i, mesh).IsSuccess() && mesh) {
            m_geometry.AddFace(*mesh, material, data, faces,
                               where + ", annotation fill " + std::to_string(i));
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
        std::size_t primitive = 0;
        std::vector<std::uint32_t>& list = data.List(kLinesMode, material, primitive);
        const std::size_t first = list.size() / 2;
        for (std::size_t k = 0; k < segments.size(); k += 2) {
            float xyz[3];
            for (int c = 0; c < 3; ++c) {
                xyz[c] = static_cast<float>(text.anchor[c] + s * segments[k] * along[c] +
                                            s * segments[k + 1] * up[c]);
            }
            list.push_back(data.Vertex(xyz, true));
        }
        textExtras.back()["strokes"] = {first, list.size() / 2 - first};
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
    if (m_extras) {
        const auto semantic = m_extras->semantic.find(velm["pid"].get<std::string>());
        if (semantic != m_extras->semantic.end()) {
            json fields = json::array();
            for (const auto& [field, value] : semantic->second.fields) {
                fields.push_back({field, value});
            }
            velm["semantic"] = {{"kind", semantic->second.kind},
                                {"fields", std::move(fields)},
                                {"appliesTo", semantic->second.appliesTo}};
        }
    }
    int mesh = -1;
    if (!data.Empty()) {
        json meshExtras = extras;
        if (!faces.empty()) {
            meshExtras["faces"] = std::move(faces);
        }
        mesh = m_document.AddMesh(data.Primitives(m_document), name, meshExtras);
    }
    auto result = std::make_pair(mesh, json{{"velm", std::move(velm)}});
    m_annotationOf.emplace(&body, result);
    return result;
}

} // namespace velmscene::gltf

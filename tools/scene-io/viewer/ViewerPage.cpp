// SPDX-License-Identifier: Apache-2.0
#include "viewer/ViewerPage.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "writers/AssimpWriter.h"
#ifdef VELM_SCENE_GLTF
#include "writers/GltfWriter.h"
#endif

namespace velmscene {

// Defined by the generated source, or by ViewerPageMissing.cpp (an empty page).
extern const unsigned char kViewerPage[];
extern const std::size_t kViewerPageSize;

namespace {

std::string Base64(const std::string& bytes) {
    static const char kDigits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned long group = static_cast<unsigned char>(bytes[i]) << 16 |
                                    static_cast<unsigned char>(bytes[i + 1]) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        text += kDigits[group >> 18 & 63];
        text += kDigits[group >> 12 & 63];
        text += kDigits[group >> 6 & 63];
        text += kDigits[group & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned long group = static_cast<unsigned char>(bytes[i]) << 16 |
                                    (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        text += kDigits[group >> 18 & 63];
        text += kDigits[group >> 12 & 63];
        text += two ? kDigits[group >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

std::string EscapeHtml(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Replaces the first `marker` at or after `from`; returns where the replacement ends.
std::size_t ReplaceFrom(std::string& page, std::size_t from, std::string_view marker,
                        const std::string& value) {
    const std::size_t at = page.find(marker, from);
    if (at == std::string::npos) {
        return from;
    }
    page.replace(at, marker.size(), value);
    return at + value.size();
}

// The model as the bytes of a .glb, or false with error. The glTF writer carries annotations,
// views and captures; assimp's, the fallback of a tool built without it, meshes only.
bool GlbOf(VELMVisualizationExporter& visualization, const std::string& path,
           const WriteOptions& options, std::string& glb, Report& report) {
    std::string& error = report.error;
#ifdef VELM_SCENE_GLTF
    (void)path;
    GltfFile file;
    if (!BuildGltf(visualization, "", file, error, options)) {
        return false;
    }
    const std::vector<unsigned char> bytes = GlbBytes(file);
    glb.assign(bytes.begin(), bytes.end());
    return true;
#else
    const std::string scratch = path + ".part.glb";
    const Outcome written = WriteWithAssimp(visualization, scratch, options, report);
    std::ifstream in(scratch, std::ios::binary);
    glb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    in.close();
    std::remove(scratch.c_str());
    return written == Outcome::kDone && !glb.empty();
#endif
}

} // namespace

const char kNoViewerPage[] = "this velm-scene was built without the web viewer (node and npm "
                             "were not found when it was configured)";

bool HasViewerPage() {
    return kViewerPageSize > 0;
}

std::string ViewerPage(const std::string& glb, const std::string& name) {
    std::string page(reinterpret_cast<const char*>(kViewerPage), kViewerPageSize);
    if (page.empty()) {
        return page;
    }
    // The markers stand in the page's head and its model element, in this order, before the
    // viewer's script: each search starts where the last replacement ended, so that nothing
    // in the values or in the script is taken for a marker.
    const std::string escaped = EscapeHtml(name);
    std::size_t at = ReplaceFrom(page, 0, "@VELM_TITLE@", escaped);
    at = ReplaceFrom(page, at, "@VELM_NAME@", escaped);
    ReplaceFrom(page, at, "@VELM_MODEL@", Base64(glb));
    return page;
}

Outcome WriteViewerPage(VELMVisualizationExporter& visualization, const std::string& path,
                        const WriteOptions& options, Report& report) {
    std::string& error = report.error;
    if (!HasViewerPage()) {
        error = kNoViewerPage;
        return Outcome::kFailed;
    }
    std::string glb;
    if (!GlbOf(visualization, path, options, glb, report)) {
        return Outcome::kFailed;
    }
    const std::string page = ViewerPage(glb, std::filesystem::path(path).stem().string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(page.data(), static_cast<std::streamsize>(page.size()));
    out.close();
    if (!out) {
        error = "the page cannot be written";
        return Outcome::kFailed;
    }
    return Outcome::kDone;
}

} // namespace velmscene

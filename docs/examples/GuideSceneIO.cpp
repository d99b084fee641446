// SPDX-License-Identifier: Apache-2.0
// The user guide's SceneIO chapter: a file read into an exporter and written out by
// VELM::SceneIO, then the exporter walked by the guide's own writer, as any consumer would.
// Usage: velm-guide-sceneio IN OUT (the test reads the NIST part and writes .glb). Exit status
// 0 when the file was read and written and the writer found faces in millimetres.
#include <cstdio>
#include <string>

#include <VELMSceneIO.h>

#include "Guide.h"

namespace {

// [sceneio]
// Reads in (STEP, or any format assimp reads) into model, its exporter with the document that
// carries the length unit, and writes it to out, whose extension picks the writer. What the
// read or the write leaves out comes back as counts: this host refuses any loss on the write,
// and a refused or failed write leaves nothing behind.
bool Translate(const std::string& in, const std::string& out, velmscene::Visualization& model) {
    velmscene::Report read;
    if (velmscene::ReadFile(in, velmscene::ReadOptions(), model, read) !=
        velmscene::Outcome::kDone) {
        std::fprintf(stderr, "%s: %s\n", in.c_str(), read.error.c_str());
        return false;
    }
    for (const std::string& warning : read.warnings) {
        std::fprintf(stderr, "%s: warning: %s\n", in.c_str(), warning.c_str());
    }
    for (const auto& [what, count] : read.losses.Counts()) {
        std::fprintf(stderr, "%s: left out %lld %s\n", in.c_str(), static_cast<long long>(count),
                     what.c_str());
    }
    velmscene::WriteOptions options;
    options.extras = &model.extras; // the annotations' meaning, where the format has room
    velmscene::Report written;
    const velmscene::Outcome outcome = velmscene::WriteFile(model.exporter, out, options, written);
    for (const auto& [what, count] : written.losses.Counts()) {
        std::fprintf(stderr, "%s: cannot hold %lld %s\n", out.c_str(),
                     static_cast<long long>(count), what.c_str());
    }
    if (outcome != velmscene::Outcome::kDone) {
        std::fprintf(stderr, "%s: not written: %s\n", out.c_str(),
                     outcome == velmscene::Outcome::kRefused ? "it would lose data"
                                                             : written.error.c_str());
        return false;
    }
    return true;
}
// [sceneio]

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velm-guide-sceneio IN OUT\n");
        return 2;
    }
    velmscene::Visualization model;
    if (!Translate(argv[1], argv[2], model)) {
        return 1;
    }
    // The same exporter, walked by the guide's writer through the interfaces alone.
    guide::WrittenScene scene;
    VELMUnit unit = VELM_UNIT_NONE;
    if (guide::WriteScene(model.exporter, scene).IsFailure() || scene.faces.empty() ||
        model.exporter.GetVisualizationUnit(unit).IsFailure() || unit != VELM_UNIT_MILLIMETER) {
        std::fprintf(stderr, "velm-guide-sceneio: the writer found no faces in millimetres\n");
        return 1;
    }
    std::printf("%s: %zu faces, %zu texts, %zu views, %zu captures; wrote %s\n", argv[1],
                scene.faces.size(), scene.texts.size(), scene.views.size(), scene.captures.size(),
                argv[2]);
    return 0;
}

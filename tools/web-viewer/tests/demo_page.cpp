// SPDX-License-Identifier: Apache-2.0
// Writes the demo's part as a page, the way velm-scene view writes a model's: the demo's own
// reader fills the scene, SceneIO's .html writer writes it (through the library's public
// interface alone, as a host would).
//
//   velm-web-demo-page OUT.html
#include <cstdio>
#include <string>

#include <VELMSceneIO.h>

#include "DemoScene.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velm-web-demo-page OUT.html\n");
        return 1;
    }
    velmscene::Visualization visualization;
    if (demo::ReadPart(visualization.exporter).IsFailure()) {
        std::fprintf(stderr, "velm-web-demo-page: the demo's reader failed\n");
        return 3;
    }
    velmscene::WriteOptions options;
    options.allowLoss = true;
    velmscene::Report report;
    if (velmscene::WriteFile(visualization.exporter, argv[1], options, report) !=
        velmscene::Outcome::kDone) {
        std::fprintf(stderr, "velm-web-demo-page: cannot write %s: %s\n", argv[1],
                     report.error.c_str());
        return 3;
    }
    const velmscene::Losses& losses = report.losses;
    for (const auto& [what, count] : losses.Counts()) {
        std::fprintf(stderr, "velm-web-demo-page: left out %lld %s\n",
                     static_cast<long long>(count), what.c_str());
    }
    return losses.Any() ? 4 : 0;
}

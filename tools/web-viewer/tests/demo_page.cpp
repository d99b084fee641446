// Writes the demo's part as a page, the way velm-scene view writes a model's: the demo's own
// reader fills the scene, velm-scene's .html writer writes it.
//
//   velm-web-demo-page OUT.html
#include <cstdio>
#include <string>

#include "DemoScene.h"
#include "viewer/ViewerPage.h"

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
    velmscene::Losses losses;
    std::string error;
    if (velmscene::WriteViewerPage(visualization.exporter, argv[1], losses, error) !=
        velmscene::Outcome::kDone) {
        std::fprintf(stderr, "velm-web-demo-page: cannot write %s: %s\n", argv[1], error.c_str());
        return 3;
    }
    for (const auto& [what, count] : losses.Counts()) {
        std::fprintf(stderr, "velm-web-demo-page: left out %lld %s\n",
                     static_cast<long long>(count), what.c_str());
    }
    return losses.Any() ? 4 : 0;
}

// SPDX-License-Identifier: Apache-2.0
// A host of VELM::SceneIO, built against the installed package: reads a STEP file into an
// exporter and writes it as .glb, then prints the package's version, the library's and what it
// read and wrote. Usage: velm_consumer IN.stp OUT.glb
#include <VELMSceneIO.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: velm_consumer IN.stp OUT.glb\n");
        return 1;
    }
    velmscene::Visualization model;
    velmscene::Report read;
    if (velmscene::ReadFile(argv[1], velmscene::ReadOptions(), model, read) !=
        velmscene::Outcome::kDone) {
        std::fprintf(stderr, "%s: %s\n", argv[1], read.error.c_str());
        return 2;
    }
    VELMVisualizationSceneGraphNode* root = nullptr;
    VELMString name;
    int children = 0;
    if (model.exporter.GetSceneRoot(root).IsFailure() || !root || root->GetName(name).IsFailure() ||
        root->GetChildCount(children).IsFailure()) {
        std::fprintf(stderr, "%s: no scene\n", argv[1]);
        return 3;
    }
    velmscene::WriteOptions options;
    options.extras = &model.extras;
    velmscene::Report written;
    if (velmscene::WriteFile(model.exporter, argv[2], options, written) !=
        velmscene::Outcome::kDone) {
        std::fprintf(stderr, "%s: %s\n", argv[2], written.error.c_str());
        return 4;
    }
    // A binary glTF starts with its magic and its version, 2.
    char header[8] = {};
    std::ifstream(argv[2], std::ios::binary).read(header, sizeof header);
    const bool glb = std::string(header, 4) == "glTF" && header[4] == 2;
    std::printf("sceneio consumer: package %s library %s read %s of %d wrote %s\n",
                VELM_PACKAGE_VERSION, velmscene::Version(), name.toUTF8().c_str(), children,
                glb ? "glb 2" : "no glb");
    return glb ? 0 : 5;
}

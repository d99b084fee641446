// SPDX-License-Identifier: Apache-2.0
#include "Bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>

#include "SceneWalk.h"
#include "readers/AssimpReader.h"
#include "writers/AssimpWriter.h"

namespace velmscene {
namespace {

// The failure codes Bench returns: bad arguments, an input that can't be read, and a conversion or
// export that failed. Success is 0.
constexpr int kUsage = 1;
constexpr int kUnreadable = 2;
constexpr int kFailed = 3;

// The scene belongs to the importer and is valid only until that is destroyed or frees it. On
// failure the reason is printed here, so callers need only return.
const aiScene* Read(Assimp::Importer& importer, const char* path, unsigned int extraFlags) {
    const aiScene* scene = importer.ReadFile(path, ImportFlags() | extraFlags);
    if (!scene) {
        std::fprintf(stderr, "velm-scene: cannot read %s: %s\n", path, importer.GetErrorString());
    }
    return scene;
}

} // namespace

using Clock = std::chrono::steady_clock;

namespace {

// Takes a copy, so the caller's order survives the sort. For an even count it picks the upper
// middle value: 5, 1, 9, 3 gives 5. The vector must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Times both sides in one process on the same file and format, each run from the file on disk
// to an exported blob in memory: assimp alone (read, write), assimp's own world-space
// placement (read with aiProcess_PreTransformVertices, write), and the tool (read, build the
// visualization, bake, walk it back, write). Medians of the runs, the ratios to assimp alone.
int Bench(int argc, char** argv) {
    const char* input = nullptr;
    std::string extension = "glb";
    int repeat = 5;
    // Starts at 0, so argv must hold only the arguments of this command: a program name in front
    // would be taken for the input.
    for (int i = 0; i < argc; ++i) {
        // An option given last, without its value, fails this test, falls through to the final
        // branch and ends in kUsage, as does a second file name.
        if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
            extension = argv[++i];
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that isn't a number, and the lower bound turns that into 1. At
            // least one run is needed for Median to have a value.
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] != '-' && !input) {
            input = argv[i];
        } else {
            return kUsage;
        }
    }
    const std::string format = ExportFormatFor("out." + extension);
    if (!input || format.empty()) {
        std::fprintf(stderr,
                     "velm-scene: bench needs a FILE and one of glb, gltf, obj, stl, ply\n");
        return kUsage;
    }
    std::vector<double> alone, pretransformed, tool;
    std::size_t bytes[3] = {0, 0, 0};
    for (int run = 0; run < repeat; ++run) {
        // Side 0 is assimp alone, 1 the pre-transformed read and 2 the tool. Taking turns within a
        // run spreads a slow spell of the machine over the three.
        for (int side = 0; side < 3; ++side) {
            const Clock::time_point start = Clock::now();
            Assimp::Importer importer;
            const aiScene* scene =
                Read(importer, input, side == 1 ? aiProcess_PreTransformVertices : 0u);
            if (!scene) {
                return kUnreadable;
            }
            // The exporter owns the blob it returns, so the size has to be read before this
            // iteration ends.
            Assimp::Exporter exporter;
            const aiExportDataBlob* blob = nullptr;
            if (side < 2) {
                blob = exporter.ExportToBlob(scene, format);
            } else {
                Visualization visualization;
                Losses losses;
                std::string error;
                VELMVisualizationSceneGraphNode* root = nullptr;
                const bool built = BuildVisualization(*scene, visualization, losses, error);
                // From here on scene dangles, and the rest works on the visualization alone.
                // Freeing it counts towards the tool's time, whereas on the other sides the
                // importer is destroyed after the clock has been read.
                importer.FreeScene();
                std::unique_ptr<aiScene> written;
                // The order matters: root is set only by a successful GetSceneRoot, and Bake
                // dereferences it. If a step fails, written stays null and the check below reports
                // it.
                if (built && visualization.exporter.GetSceneRoot(root).IsSuccess() &&
                    Bake(*root, error)) {
                    written = ToAssimpScene(visualization.exporter, format, losses, error);
                }
                if (!written) {
                    std::fprintf(stderr, "velm-scene: %s\n", error.c_str());
                    return kFailed;
                }
                blob = exporter.ExportToBlob(written.get(), format);
            }
            if (!blob) {
                std::fprintf(stderr, "velm-scene: cannot export: %s\n", exporter.GetErrorString());
                return kFailed;
            }
            // Overwritten in each run, so the sizes printed are those of the last one.
            bytes[side] = blob->size;
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            (side == 0 ? alone : side == 1 ? pretransformed : tool).push_back(seconds);
        }
    }
    // Kept in seconds as the divisor for both ratios and scaled only for printing: a base of 0.020
    // and a tool median of 0.050 print as 20.000 ms, 50.000 ms and ratio 2.50.
    const double base = Median(alone);
    std::printf("%s to %s, median of %d runs\n", input, format.c_str(), repeat);
    std::printf("  assimp read + write:                         %9.3f ms  %9zu bytes\n", base * 1e3,
                bytes[0]);
    std::printf("  assimp read (pre-transformed) + write:       %9.3f ms  %9zu bytes  ratio %.2f\n",
                Median(pretransformed) * 1e3, bytes[1], Median(pretransformed) / base);
    std::printf("  read + visualization + bake + walk + write:  %9.3f ms  %9zu bytes  ratio %.2f\n",
                Median(tool) * 1e3, bytes[2], Median(tool) / base);
    return 0;
}

} // namespace velmscene

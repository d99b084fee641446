// velm-scene: reads a model with assimp into a visualization, prints its tree, optionally
// places it in world space and writes it back out through assimp's exporter.
//
//   velm-scene import FILE [--bake] [--export OUT]
//   velm-scene bench FILE [--format EXT] [--repeat N]
//
// Exit codes: 0 done, 1 bad usage, 2 the file cannot be read, 3 the visualization cannot be
// built, baked or written.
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

namespace {

constexpr int kUsage = 1;
constexpr int kUnreadable = 2;
constexpr int kFailed = 3;

int Usage() {
    std::fprintf(stderr, "usage: velm-scene import FILE [--bake] [--export OUT]\n"
                         "       velm-scene bench FILE [--format glb|gltf|obj|stl|ply] "
                         "[--repeat N]\n");
    return kUsage;
}

const aiScene* Read(Assimp::Importer& importer, const char* path, unsigned int extraFlags) {
    const aiScene* scene = importer.ReadFile(path, velmscene::ImportFlags() | extraFlags);
    if (!scene) {
        std::fprintf(stderr, "velm-scene: cannot read %s: %s\n", path, importer.GetErrorString());
        return nullptr;
    }
    if (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) {
        std::fprintf(stderr, "velm-scene: cannot read %s: assimp read it only in part\n", path);
        return nullptr;
    }
    return scene;
}

int Import(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    bool bake = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bake") == 0) {
            bake = true;
        } else if (std::strcmp(argv[i], "--export") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (argv[i][0] != '-' && !input) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (!input) {
        return Usage();
    }
    std::string format;
    if (output) {
        format = velmscene::ExportFormatFor(output);
        if (format.empty()) {
            std::fprintf(stderr,
                         "velm-scene: %s: the extension is not glb, gltf, obj, stl or ply\n",
                         output);
            return kUsage;
        }
    }
    Assimp::Importer importer;
    const aiScene* scene = Read(importer, input, 0);
    if (!scene) {
        return kUnreadable;
    }
    velmscene::ImportReport imported;
    std::string error;
    VELMDefaultVisualizationSceneGraphNodeHandle root =
        velmscene::BuildVisualization(*scene, imported, error);
    if (!root) {
        std::fprintf(stderr, "velm-scene: %s: %s\n", input, error.c_str());
        return kFailed;
    }
    importer.FreeScene();
    if (bake && !velmscene::Bake(*root, error)) {
        std::fprintf(stderr, "velm-scene: cannot bake: %s\n", error.c_str());
        return kFailed;
    }
    // The reader's side ends here: the scene goes to an exporter, and the writer's side reads
    // it back through the exporter's interface alone. The exporter now holds the scene.
    VELMDocument document;
    VELMDefaultVisualizationExporter visualization(&document);
    visualization.SetSceneRoot(root);
    root = VELMDefaultVisualizationSceneGraphNodeHandle();
    VELMVisualizationExporter& consumer = visualization;
    VELMVisualizationSceneGraphNode* sceneRoot = nullptr;
    if (consumer.GetSceneRoot(sceneRoot).IsFailure() || !sceneRoot) {
        std::fprintf(stderr, "velm-scene: the exporter holds no scene\n");
        return kFailed;
    }
    velmscene::PrintTree(stdout, *sceneRoot);
    if (imported.skippedFaces > 0) {
        std::printf("left out: %lld faces that are not triangles\n",
                    static_cast<long long>(imported.skippedFaces));
    }
    if (!output) {
        return 0;
    }
    velmscene::ExportReport exported;
    std::unique_ptr<aiScene> written = velmscene::ToAssimpScene(*sceneRoot, exported, error);
    if (!written) {
        std::fprintf(stderr, "velm-scene: cannot export: %s\n", error.c_str());
        return kFailed;
    }
    if (exported.skippedEntries + exported.skippedTriangles + exported.skippedMeshes > 0) {
        std::printf("not exported: %lld tessellation entries of other formats, %lld triangles "
                    "with an index outside their points, %lld meshes without triangles\n",
                    static_cast<long long>(exported.skippedEntries),
                    static_cast<long long>(exported.skippedTriangles),
                    static_cast<long long>(exported.skippedMeshes));
    }
    Assimp::Exporter exporter;
    if (exporter.Export(written.get(), format, output) != AI_SUCCESS) {
        std::fprintf(stderr, "velm-scene: cannot write %s: %s\n", output,
                     exporter.GetErrorString());
        return kFailed;
    }
    std::printf("wrote %s (%s)\n", output, format.c_str());
    return 0;
}

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Times both sides in one process on the same file and format, each run from the file on disk
// to an exported blob in memory: assimp alone (read, write), assimp's own world-space
// placement (read with aiProcess_PreTransformVertices, write), and the tool (read, build the
// visualization, bake, walk it back, write). Medians of the runs, the ratios to assimp alone.
int Bench(int argc, char** argv) {
    const char* input = nullptr;
    std::string extension = "glb";
    int repeat = 5;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--format") == 0 && i + 1 < argc) {
            extension = argv[++i];
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] != '-' && !input) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    const std::string format = velmscene::ExportFormatFor("out." + extension);
    if (!input || format.empty()) {
        return Usage();
    }
    std::vector<double> alone, pretransformed, tool;
    std::size_t bytes[3] = {0, 0, 0};
    for (int run = 0; run < repeat; ++run) {
        for (int side = 0; side < 3; ++side) {
            const Clock::time_point start = Clock::now();
            Assimp::Importer importer;
            const aiScene* scene =
                Read(importer, input, side == 1 ? aiProcess_PreTransformVertices : 0u);
            if (!scene) {
                return kUnreadable;
            }
            Assimp::Exporter exporter;
            const aiExportDataBlob* blob = nullptr;
            if (side < 2) {
                blob = exporter.ExportToBlob(scene, format);
            } else {
                velmscene::ImportReport imported;
                velmscene::ExportReport exported;
                std::string error;
                VELMDefaultVisualizationSceneGraphNodeHandle root =
                    velmscene::BuildVisualization(*scene, imported, error);
                importer.FreeScene();
                std::unique_ptr<aiScene> written;
                if (root && velmscene::Bake(*root, error)) {
                    written = velmscene::ToAssimpScene(*root, exported, error);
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
            bytes[side] = blob->size;
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            (side == 0 ? alone : side == 1 ? pretransformed : tool).push_back(seconds);
        }
    }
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

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "import") == 0) {
        return Import(argc - 2, argv + 2);
    }
    if (argc >= 2 && std::strcmp(argv[1], "bench") == 0) {
        return Bench(argc - 2, argv + 2);
    }
    return Usage();
}

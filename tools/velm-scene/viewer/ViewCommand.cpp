/*
 * Turns one model file into a web page that shows it: assimp reads the file, BuildVisualization
 * converts it, and the result is exported as glb2 bytes in memory for WriteViewerPage. Arguments
 * and the presence of the page are checked first, so bad usage or a tool without its page costs no
 * import. Failures print to stderr and return one of the codes below.
 */
#include "viewer/ViewCommand.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>

#include "readers/AssimpReader.h"
#include "viewer/ViewerPage.h"
#include "writers/AssimpWriter.h"

namespace velmscene {

namespace {

constexpr int kUsage = 1;
constexpr int kUnreadable = 2;
constexpr int kFailed = 3;

int Usage() {
    std::fprintf(stderr, "usage: velm-scene view FILE --html OUT.html\n");
    return kUsage;
}

// The model as the bytes of a .glb, or empty with a reason in `error`.
std::string ModelAsGlb(const char* input, int& status, std::string& error) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(input, ImportFlags());
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        status = kUnreadable;
        error = std::string("cannot read ") + input + ": " +
                (scene ? "assimp read it only in part" : importer.GetErrorString());
        return {};
    }
    // Set once reading has worked, so that an empty result from here on is reported as 3 instead
    // of 2.
    status = kFailed;
    ImportReport imported;
    VELMDefaultVisualizationSceneGraphNodeHandle root = BuildVisualization(*scene, imported, error);
    if (!root) {
        error = std::string(input) + ": " + error;
        return {};
    }
    // Only root is read from here on. Freeing now avoids holding the imported and the exported
    // scene together, and scene must not be used below this line.
    importer.FreeScene();
    ExportReport exported;
    std::unique_ptr<aiScene> written = ToAssimpScene(*root, exported, error);
    if (!written) {
        error = "cannot export: " + error;
        return {};
    }
    Assimp::Exporter exporter;
    const aiExportDataBlob* blob = exporter.ExportToBlob(written.get(), "glb2");
    if (!blob) {
        error = std::string("cannot export: ") + exporter.GetErrorString();
        return {};
    }
    // The blob belongs to exporter, which ends with this function, hence the copy; the size is
    // given because the bytes may contain zeros.
    return std::string(static_cast<const char*>(blob->data), blob->size);
}

} // namespace

int ViewCommand(int argc, char** argv) {
    const char* input = nullptr;
    const char* output = nullptr;
    for (int i = 0; i < argc; ++i) {
        // With --html as the last word there is no value to take, so it ends in Usage, as do a
        // second input and other words that start with a dash.
        if (std::strcmp(argv[i], "--html") == 0 && i + 1 < argc) {
            output = argv[++i];
        } else if (argv[i][0] != '-' && !input) {
            input = argv[i];
        } else {
            return Usage();
        }
    }
    if (!input || !output) {
        return Usage();
    }
    std::string error;
    // Said before any work: a tool without its page cannot do this at all.
    if (!HasViewerPage()) {
        WriteViewerPage({}, {}, output, error);
        std::fprintf(stderr, "velm-scene: %s\n", error.c_str());
        return kFailed;
    }
    int status = 0;
    const std::string glb = ModelAsGlb(input, status, error);
    if (glb.empty()) {
        std::fprintf(stderr, "velm-scene: %s\n", error.c_str());
        return status;
    }
    const std::string name = std::filesystem::path(input).filename().string();
    if (!WriteViewerPage(glb, name, output, error)) {
        std::fprintf(stderr, "velm-scene: %s\n", error.c_str());
        return kFailed;
    }
    std::printf("wrote %s (%s, %zu bytes of glTF)\n", output, name.c_str(), glb.size());
    return 0;
}

} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
// The library's entry points: a reader picked by the input's extension, a writer by the
// output's, and the staged write that leaves nothing half-written. Each reader and writer is a
// source pair of its own, listed in the tables below.
#include <VELMSceneIO.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "Bench.h"
#include "SceneExtras.h"
#include "SceneWalk.h"
#include "StagingFolder.h"
#include "readers/AssimpReader.h"
#ifdef VELM_SCENE_HAVE_STEP
#include "readers/StepBench.h"
#include "readers/StepReader.h"
#endif
#include "viewer/ViewerPage.h"
#include "writers/AssimpWriter.h"
#ifdef VELM_SCENE_GLTF
#include "writers/GltfWriter.h"
#endif

namespace velmscene {
namespace {

using ReadFunction = Outcome (*)(const std::string& path, const ReadOptions& options,
                                 Visualization& into, Report& report);
using WriteFunction = Outcome (*)(VELMVisualizationExporter& from, const std::string& path,
                                  const WriteOptions& options, Report& report);

// Readers by input extension (lower case, space separated), the first match wins; an entry
// without extensions takes any file, so it comes last.
const struct {
    const char* extensions;
    ReadFunction read;
} kReaders[] = {
#ifdef VELM_SCENE_HAVE_STEP
    {"stp step", ReadStepFile},
#endif
    {"", ReadWithAssimp},
};

// Writers by output extension, the first match wins.
const struct {
    const char* extensions;
    WriteFunction write;
} kWriters[] = {
#ifdef VELM_SCENE_GLTF
    {"glb gltf", WriteGltf},
#endif
    {"glb gltf obj stl ply", WriteWithAssimp},
    {"html htm", WriteViewerPage},
};

std::string ExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

bool Lists(const char* extensions, const std::string& extension) {
    if (!*extensions) {
        return true;
    }
    const std::string padded = std::string(" ") + extensions + " ";
    return !extension.empty() && padded.find(" " + extension + " ") != std::string::npos;
}

ReadFunction ReaderFor(const std::string& path) {
    for (const auto& reader : kReaders) {
        if (Lists(reader.extensions, ExtensionOf(path))) {
            return reader.read;
        }
    }
    return nullptr;
}

WriteFunction WriterFor(const std::string& path) {
    for (const auto& writer : kWriters) {
        if (*writer.extensions && Lists(writer.extensions, ExtensionOf(path))) {
            return writer.write;
        }
    }
    return nullptr;
}

} // namespace

const char* Version() {
    return VELM_SCENEIO_VERSION;
}

bool CanRead(const std::string& path) {
    return ReaderFor(path) != nullptr;
}

bool CanWrite(const std::string& path) {
    return WriterFor(path) != nullptr;
}

std::string WritableExtensions() {
    std::string known;
    for (const auto& writer : kWriters) {
        known += std::string(known.empty() ? "" : " ") + writer.extensions;
    }
    return known;
}

Outcome ReadFile(const std::string& path, const ReadOptions& options, Visualization& into,
                 Report& report) {
    const ReadFunction read = ReaderFor(path);
    if (!read) {
        report.error = "no reader takes this extension";
        return Outcome::kUnreadable;
    }
    return read(path, options, into, report);
}

// The writer runs into a folder of its own beside the target (with whatever files go with it,
// such as an obj's mtl); only a complete run moves them to their place.
Outcome WriteFile(VELMVisualizationExporter& from, const std::string& path,
                  const WriteOptions& options, Report& report) {
    namespace fs = std::filesystem;
    const WriteFunction write = WriterFor(path);
    if (!write) {
        report.error = "no writer takes this extension (" + WritableExtensions() + ")";
        return Outcome::kFailed;
    }
    std::error_code failure;
    const fs::path target = fs::absolute(path, failure);
    if (failure) {
        report.error = "cannot write beside it: " + failure.message();
        return Outcome::kFailed;
    }
    std::string why;
    const StagingFolder folder(target.parent_path().string(), why);
    if (!folder.Valid()) {
        report.error = "cannot write beside it: " + why;
        return Outcome::kFailed;
    }
    const fs::path staging = folder.Path();
    Outcome written = write(from, (staging / target.filename()).string(), options, report);
    const bool refused =
        written == Outcome::kDone && report.losses.AnyShown() && !options.allowLoss;
    if (written == Outcome::kDone && !refused) {
        // Stepped with error codes: the range-for's increment would throw on a failure.
        fs::directory_iterator file(staging, failure);
        for (; !failure && file != fs::directory_iterator(); file.increment(failure)) {
            fs::rename(file->path(), target.parent_path() / file->path().filename(), failure);
        }
        if (failure) {
            report.error = failure.message();
            written = Outcome::kFailed;
        }
    }
    return refused ? Outcome::kRefused : written;
}

bool BakeInstances(VELMVisualizationSceneGraphNode& root, std::string& error) {
    return SeparateInstances(root, error) && Bake(root, error);
}

int BenchCommand(int argc, char** argv) {
#ifdef VELM_SCENE_HAVE_STEP
    if (argc >= 1 && (IsStepPath(argv[0]) || std::string(argv[0]) == "--assembly")) {
        return StepBench(argc, argv);
    }
#endif
    return Bench(argc, argv);
}

} // namespace velmscene

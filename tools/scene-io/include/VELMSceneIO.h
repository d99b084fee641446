// SPDX-License-Identifier: Apache-2.0
#pragma once

// VELM::SceneIO: real file formats into and out of visualizations. A reader fills an exporter
// (with the document it belongs to) from a file; a writer writes any exporter, read through its
// interfaces alone, to a file. STEP files are read through Open CASCADE and the other model
// formats through assimp; glTF (.glb, .gltf), the web page (.html) and obj, stl and ply are
// written. What a read or a write cannot carry comes back as counts in its report, never
// printed: the caller decides whether a loss is acceptable.
//
//     velmscene::Visualization model;
//     velmscene::Report read;
//     if (velmscene::ReadFile("part.stp", velmscene::ReadOptions(), model, read) ==
//         velmscene::Outcome::kDone) {
//         velmscene::Report written;
//         velmscene::WriteFile(model.exporter, "part.glb", velmscene::WriteOptions(), written);
//     }
//
// None of the formats' libraries appear in this header: a host links VELM::SceneIO and the
// core library, nothing else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <VELMVisualizationRep.h>

#if defined(_WIN32)
#if defined(VELM_SCENEIO_BUILD)
#define VELM_SCENEIO_EXPORT __declspec(dllexport)
#else
#define VELM_SCENEIO_EXPORT __declspec(dllimport)
#endif
#else
#define VELM_SCENEIO_EXPORT __attribute__((visibility("default")))
#endif

namespace velmscene {

// The library's version, as its package gives it ("0.2.0").
VELM_SCENEIO_EXPORT const char* Version();

// The semantic content of one annotation (what a dimension, tolerance, datum or note means, as
// opposed to how it is drawn), which the model has no slot for.
struct SemanticPmi {
    // The item's kind in words ("linear dimension", "position tolerance", "datum", "note").
    std::string kind;
    // Its content as named values in the file's order: "type" (the file's own word), "value",
    // "upper", "lower" (signed deviations), "limits", "range", "fit", "note", "symbol",
    // "zone", "tolerance", "modifier", "datum", "label", "text", ...; a name may recur (the
    // datum references of a frame, each in its place).
    std::vector<std::pair<std::string, std::string>> fields;
    // The PIDs of the faces or features it applies to.
    std::vector<std::string> appliesTo;
};

// What travels beside the model, keyed by PID: the semantic content of annotations, keyed by
// the PID of the annotation's PMI body.
struct ModelExtras {
    std::map<std::string, SemanticPmi> semantic;
};

// What a reader fills and a writer reads: the exporter, with the document it belongs to (the
// document carries the file's length unit), and what the model has no slot for.
struct Visualization {
    Visualization() : exporter(document) {}
    Visualization(const Visualization&) = delete;
    Visualization& operator=(const Visualization&) = delete;

    VELMDocument document;
    VELMDefaultVisualizationExporter exporter;
    ModelExtras extras;
};

// What a loss takes away. kShown: something the model shows (faces, edges, points,
// annotations and their texts, views, captures); WriteFile refuses such a loss unless it is
// allowed, and velm-scene exits with 4. kUnheld: something the model itself has no slot for
// (texture coordinates, textures, animations, lights, camera clip planes and aspect ratios, ...),
// so that no writer could have kept it; it is reported as a warning with its count and never
// refuses.
enum class LossKind { kShown, kUnheld };

// What a reader or a writer left out, as counts of kinds ("line segments", ...) in the order
// first met, each with what it takes away.
class VELM_SCENEIO_EXPORT Losses {
public:
    // Adds count (above 0) to the kind what; a kind keeps the LossKind it was first added with.
    void Add(const std::string& what, std::int64_t count, LossKind kind = LossKind::kShown);
    bool Any() const { return !m_counts.empty(); }
    // True when a loss takes away something the model shows (a kShown loss).
    bool AnyShown() const;
    const std::vector<std::pair<std::string, std::int64_t>>& Counts() const { return m_counts; }
    // What the kind Counts()[index] takes away.
    LossKind KindAt(std::size_t index) const { return m_kinds[index]; }

private:
    std::vector<std::pair<std::string, std::int64_t>> m_counts;
    std::vector<LossKind> m_kinds;
};

// How a read or a write ended: done; the input cannot be read (its fault); the visualization
// cannot be built or written (ours, or the machine's); or, for WriteFile, nothing was written
// because the output cannot hold all of the model and losses were not allowed.
enum class Outcome { kDone, kUnreadable, kFailed, kRefused };

// What a read or a write reports besides its outcome: what it left out, what it found odd in
// the input (one line each, naming the entity or item), and why it failed.
struct Report {
    Losses losses;
    std::vector<std::string> warnings;
    std::string error;
};

struct ReadOptions {
    // Chordal deflection of the meshing of B-rep faces, in the file's length unit; 0 takes
    // 0.001 of the largest side of the model's bounding box.
    double linearDeflection = 0.0;
    // Angular deflection of the meshing, in radians.
    double angularDeflection = 0.5;
    // Meshes faces on several threads.
    bool parallel = true;
};

struct WriteOptions {
    // Writes the file even when the format cannot hold all of the model (the losses are
    // reported either way).
    bool allowLoss = false;
    // What travels beside the model (a reader's Visualization::extras), written where the
    // format has room for it; not owned, may be null.
    const ModelExtras* extras = nullptr;
    // glTF (and the page): positions and normals quantized (KHR_mesh_quantization) and the
    // buffer compressed (EXT_meshopt_compression), so the file is a fraction of the size; a
    // viewer needs the meshopt decoder (three.js has one) to open it. Other formats ignore it.
    bool compress = false;
};

// True when a reader takes path (by its extension; any file may be tried with assimp).
VELM_SCENEIO_EXPORT bool CanRead(const std::string& path);
// True when a writer takes path's extension; WritableExtensions lists them, space separated.
VELM_SCENEIO_EXPORT bool CanWrite(const std::string& path);
VELM_SCENEIO_EXPORT std::string WritableExtensions();

// Reads path into into's exporter (its scene, views and captures), document (the unit) and
// extras:
// .stp and .step through Open CASCADE, anything else through assimp. kUnreadable for a file
// that cannot be read, kFailed when the visualization cannot be built (memory); report.error
// says why in one line.
VELM_SCENEIO_EXPORT Outcome ReadFile(const std::string& path, const ReadOptions& options,
                                     Visualization& into, Report& report);

// Writes from to path with the writer its extension picks. The files are written into a
// staging folder beside path and moved into place only when complete and accepted, so a
// failure, a refused loss or an interrupted process leaves nothing half-written behind.
// kRefused when the output cannot hold something the model shows (a kShown loss) and
// options.allowLoss is off; kUnheld losses are reported and the file is written.
VELM_SCENEIO_EXPORT Outcome WriteFile(VELMVisualizationExporter& from, const std::string& path,
                                      const WriteOptions& options, Report& report);

// False when the library was built without the web viewer's page (no node and npm then).
VELM_SCENEIO_EXPORT bool HasViewerPage();

// Places every mesh body in world space: each node's transform composed with its ancestors'
// is applied to its body, then every transform becomes the identity. Instances that share a
// body get bodies of their own first. False, with error, on any failure (memory, or nodes of
// foreign classes).
VELM_SCENEIO_EXPORT bool BakeInstances(VELMVisualizationSceneGraphNode& root, std::string& error);

// Prints one line per node with its transform state and its bodies' counts, then the totals,
// the views and captures, and says so when there is nothing to draw.
VELM_SCENEIO_EXPORT void PrintTree(std::FILE* out, VELMVisualizationExporter& visualization);

// The visualization's unit, then each annotation's texts as a consumer reads them, with their
// anchors and links and the semantic content extras holds for it (extras may be null), then
// every view and capture with its camera, clipping plane and the annotations it shows.
VELM_SCENEIO_EXPORT void PrintReadBack(std::FILE* out, VELMVisualizationExporter& visualization,
                                       const ModelExtras* extras = nullptr);

// velm-scene's bench command (argc and argv after "bench"): times a read and a write of FILE
// against the format library alone, in one process, and prints the medians and their ratios.
// Returns the command's exit code.
VELM_SCENEIO_EXPORT int BenchCommand(int argc, char** argv);

} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#include "writers/GltfWriter.h"

#include <new>

#include "writers/GltfAnnotations.h"
#include "writers/GltfDocument.h"
#include "writers/GltfGeometry.h"
#include "writers/GltfTree.h"
#include "writers/GltfViews.h"
#include "writers/StrokeFont.h"

namespace velmscene {
namespace {

using gltf::Fail;
using gltf::json;

// Metres per unit of the visualization's length unit, and the unit's name.
double MetresPerUnit(VELMUnit unit, std::string& name) {
    // The factor turns a length in the model's unit into metres: 10 inches give 10 * 0.0254 =
    // 0.254.
    switch (unit) {
    // Without a unit, lengths pass at factor 1 just as metres do; only the name "unknown" tells
    // the two apart in the scene's extras.
    case VELM_UNIT_NONE:
        name = "unknown";
        return 1.0;
    case VELM_UNIT_MICROMETER:
        name = "micrometre";
        return 1e-6;
    case VELM_UNIT_MILLIMETER:
        name = "millimetre";
        return 1e-3;
    case VELM_UNIT_CENTIMETER:
        name = "centimetre";
        return 1e-2;
    case VELM_UNIT_METER:
        name = "metre";
        return 1.0;
    case VELM_UNIT_INCH:
        name = "inch";
        return 0.0254;
    case VELM_UNIT_FOOT:
        name = "foot";
        return 0.3048;
    }
    // Only a code that no case lists gets here, since each case returns. Fail must leave by
    // throwing, because no return value follows it.
    Fail("the visualization's length unit has the unknown code " +
         std::to_string(static_cast<int>(unit)));
}

void Build(VELMVisualizationExporter& exporter, const StrokeFont& font,
           const std::string& bufferUri, const WriteOptions& options, GltfFile& file) {
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (exporter.GetSceneRoot(root).IsFailure() || !root) {
        Fail("the exporter holds no scene root");
    }
    // The getter's result is not checked, so if it fails and leaves unit alone, this value stands
    // and the model is written at scale 1.
    VELMUnit unit = VELM_UNIT_NONE;
    exporter.GetVisualizationUnit(unit);
    std::string unitName;
    const double scale = MetresPerUnit(unit, unitName);
    // Each of these objects is handed the ones before it, so the order of the declarations
    // matters.
    gltf::Document document(file, options.compress);
    gltf::Geometry geometry(document);
    gltf::Annotations annotations(document, geometry, font, scale, options.extras);
    gltf::Tree tree(document, geometry, annotations, scale);
    tree.Plan(*root);
    json scenes = json::array();
    // Must come first, to be scene 0, which AddViewsAndCaptures expects to exist. glTF lengths are
    // in metres, so the extras keep the source unit.
    scenes.push_back({{"name", "All"},
                      {"nodes", {tree.Emit(nullptr)}},
                      {"extras", {{"velm", {{"unit", unitName}, {"metresPerUnit", scale}}}}}});
    gltf::AddViewsAndCaptures(exporter, document, tree, scale, scenes);
    // Comes last because it takes scenes over by move; nothing can be added afterwards.
    document.Finish(std::move(scenes), bufferUri);
}

} // namespace

bool BuildGltf(VELMVisualizationExporter& exporter, const std::string& bufferUri, GltfFile& file,
               std::string& error, const WriteOptions& options) {
    // Clears what the caller's file held, so even a missing font returns an empty file.
    file = GltfFile();
    const StrokeFont* font = StrokeFont::Default(error);
    if (!font) {
        return false;
    }
    try {
        Build(exporter, *font, bufferUri, options, file);
        return true;
    } catch (const gltf::Malformed& malformed) {
        error = malformed.what;
    } catch (const std::bad_alloc&) {
        // This handler stands before the one for std::exception, which is a base of bad_alloc and
        // would otherwise catch it first.
        error = "out of memory";
    } catch (const std::exception& exception) {
        error = exception.what();
    }
    // Reached only after a caught exception: drops whatever Build had filled in so far.
    file = GltfFile();
    return false;
}

bool WriteGltfFile(VELMVisualizationExporter& exporter, const std::string& path, GltfCounts& counts,
                   std::string& error, const WriteOptions& options) {
    GltfFile file;
    if (!BuildGltf(exporter, BufferUriFor(path), file, error, options)) {
        return false;
    }
    // Set once the build succeeds, even if writing to disk then fails; a failed build leaves the
    // caller's counts unchanged.
    counts = file.counts;
    return WriteGltfFiles(file, path, error);
}

Outcome WriteGltf(VELMVisualizationExporter& from, const std::string& path,
                  const WriteOptions& options, Report& report) {
    GltfCounts counts;
    return WriteGltfFile(from, path, counts, report.error, options) ? Outcome::kDone
                                                                    : Outcome::kFailed;
}

} // namespace velmscene

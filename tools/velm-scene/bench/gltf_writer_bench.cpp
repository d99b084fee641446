// SPDX-License-Identifier: Apache-2.0
// The glTF writer beside assimp's glTF exporter on the same model in memory: from the scene
// (an exporter holding the visualization; assimp's own aiScene of the same file, read with the
// same flags) to the bytes of a .glb. Prints the ratio of the medians after the runs.
//
//   velm_gltf_writer_bench [MODEL] [benchmark flags]   (MODEL: assimp's 2CylinderEngine glb)
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>
#include <benchmark/benchmark.h>

#include "readers/AssimpReader.h"
#include "writers/GltfWriter.h"

namespace {

std::string g_model = VELM_ASSIMP_MODELS "/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

void AssimpGlb(benchmark::State& state) {
    Assimp::Importer importer;
    const aiScene* scene = importer.ReadFile(g_model, velmscene::ImportFlags());
    if (!scene) {
        state.SkipWithError(importer.GetErrorString());
        return;
    }
    Assimp::Exporter exporter;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const aiExportDataBlob* blob = exporter.ExportToBlob(scene, "glb2");
        if (!blob) {
            state.SkipWithError(exporter.GetErrorString());
            return;
        }
        bytes = blob->size;
        benchmark::DoNotOptimize(blob->data);
        exporter.FreeBlob();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["meshes"] = scene->mNumMeshes;
}

void VelmGlb(benchmark::State& state) {
    velmscene::Visualization visualization;
    velmscene::Report report;
    if (velmscene::ReadWithAssimp(g_model, velmscene::ReadOptions(), visualization, report) !=
        velmscene::Outcome::kDone) {
        state.SkipWithError(report.error.c_str());
        return;
    }
    std::string error;
    std::size_t bytes = 0;
    velmscene::GltfCounts counts;
    for (auto _ : state) {
        velmscene::GltfFile file;
        if (!velmscene::BuildGltf(visualization.exporter, "", file, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::vector<unsigned char> glb = velmscene::GlbBytes(file);
        bytes = glb.size();
        counts = file.counts;
        benchmark::DoNotOptimize(glb.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["meshes"] = static_cast<double>(counts.meshes);
    state.counters["primitives"] = static_cast<double>(counts.primitives);
}

BENCHMARK(AssimpGlb)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(VelmGlb)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps the medians while the console shows the runs.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        g_model = argv[1];
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.medians.count("AssimpGlb") && reporter.medians.count("VelmGlb")) {
        std::printf("%s: velm-scene's glTF writer / assimp's glb exporter, medians: %.2f\n",
                    g_model.c_str(), reporter.medians["VelmGlb"] / reporter.medians["AssimpGlb"]);
    }
    benchmark::Shutdown();
    return 0;
}

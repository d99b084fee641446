// SPDX-License-Identifier: Apache-2.0
// The STEP reader on large generated files beside Open CASCADE alone (its reader, transfer and
// meshing into its own document): a tessellated part of 1M and 2M triangles in one face and of
// 2M in 1,000 faces, and an assembly placing one part 10,000 and 100,000 times. Each run reads
// the file once; the counters give microseconds and peak bytes (the resident size of a process
// that reads the file once, above one that reads nothing) per triangle or placement. Open
// CASCADE alone is run where it ends in reasonable time (its parser and its transfer grow with
// the square of a list's length and of an assembly's placements). Prints the ratios after the
// runs, of the median processor times. Each peak is taken in a fresh run of this program. The
// files are written to the temporary directory and removed.
//
//   velm_step_large_bench [benchmark flags]
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <benchmark/benchmark.h>

#include "StepSynthetic.h"
#include "readers/StepReader.h"

namespace {

namespace fs = std::filesystem;

struct File {
    std::string path;
    double units = 0; // triangles or placements
};

std::map<std::string, File> g_files;

std::string g_self; // this program, run again for each peak

// Unique to the run, so that two runs side by side do not share files.
std::string Scratch(const std::string& name) {
    return (fs::temp_directory_path() /
            ("velm-step-large-" + std::to_string(getpid()) + "-" + name + ".stp"))
        .string();
}

bool ReadWithReader(const std::string& path) {
    std::string error;
    bool fileFault = false;
    std::unique_ptr<velmscene::StepScene> scene =
        velmscene::ReadStep(path, velmscene::StepOptions(), error, fileFault);
    if (!scene) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
    }
    return scene != nullptr;
}

// Open CASCADE on its own, as the reader sets it up: read, transfer into a document in the
// file's unit (millimetres), mesh the free shapes with the reader's default deflection.
bool ReadWithOpenCascade(const std::string& path) {
    STEPCAFControl_Reader reader;
    velmscene::ConfigureReader(reader);
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
        return false;
    }
    Handle(TDocStd_Document) document = velmscene::NewDocument(0.001);
    const bool transferred = reader.Transfer(document);
    if (transferred) {
        velmscene::MeshShapes(velmscene::FreeShapesOf(document), 0.01, velmscene::StepOptions());
    }
    XCAFApp_Application::GetApplication()->Close(document);
    return transferred;
}

// The peak resident size of this process, in bytes (the kernel's high-water mark, which a
// new program starts afresh); -1 when unknown.
long long OwnPeak() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    long long kilobytes = -1;
    char line[256];
    while (status && std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %lld kB", &kilobytes) == 1) {
            break;
        }
    }
    if (status) {
        std::fclose(status);
    }
    return kilobytes < 0 ? -1 : kilobytes * 1024;
}

// The peak resident size in bytes of a fresh run of this program that reads path once with
// the reader or Open CASCADE, or reads nothing for an empty path; -1 on failure.
long long PeakOf(const std::string& path, bool openCascade) {
    std::fflush(stdout);
    const std::string command = "'" + g_self + "' --read-once " +
                                (openCascade ? "opencascade" : "reader") + " '" + path + "'";
    std::FILE* child = popen(command.c_str(), "r");
    long long peak = -1;
    if (!child || std::fscanf(child, "%lld", &peak) != 1) {
        peak = -1;
    }
    return child && pclose(child) == 0 ? peak : -1;
}

void Run(benchmark::State& state, const std::string& file, bool openCascade) {
    const File& input = g_files.at(file);
    const auto read = [&] {
        return openCascade ? ReadWithOpenCascade(input.path) : ReadWithReader(input.path);
    };
    static const long long floor = PeakOf("", false);
    const long long peak = PeakOf(input.path, openCascade);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!read()) {
            state.SkipWithError("the read failed");
            return;
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["us_per_unit"] =
        seconds * 1e6 / (input.units * static_cast<double>(state.iterations()));
    state.counters["bytes_per_unit"] = static_cast<double>(peak - floor) / input.units;
    state.counters["units"] = input.units;
}

void Register(const std::string& name, const std::string& file, bool openCascade) {
    benchmark::RegisterBenchmark(
        name.c_str(),
        [file, openCascade](benchmark::State& state) { Run(state, file, openCascade); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
}

// Keeps the medians of the processor times (the machine may be shared) while the console
// shows the aggregates.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                medians[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Ratio(const std::string& a, const std::string& b) const {
        auto x = medians.find(a), y = medians.find(b);
        return x != medians.end() && y != medians.end() && y->second > 0 ? x->second / y->second
                                                                         : 0.0;
    }
    std::map<std::string, double> medians;
};

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--read-once") {
        const std::string path = argv[3];
        const bool read =
            path.empty() || (std::string(argv[2]) == "opencascade" ? ReadWithOpenCascade(path)
                                                                   : ReadWithReader(path));
        std::printf("%lld\n", OwnPeak());
        return read ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    g_self = fs::read_symlink("/proc/self/exe").string();
    const struct {
        const char* name;
        long long units;
        int faces; // 0 for placements
    } files[] = {
        {"1M-in-1", 1000000, 1},    {"2M-in-1", 2000000, 1},      {"2M-in-1000", 2000000, 1000},
        {"placements-1k", 1000, 0}, {"placements-10k", 10000, 0}, {"placements-100k", 100000, 0},
    };
    for (const auto& file : files) {
        const std::string path = Scratch(file.name);
        const bool written =
            file.faces > 0
                ? velmscene::synthetic::WriteTessellatedPart(path, file.units, file.faces)
                : velmscene::synthetic::WritePlacedParts(path, file.units);
        if (!written) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        g_files[file.name] = File{path, static_cast<double>(file.units)};
    }
    Register("Reader/triangles/1M-in-1", "1M-in-1", false);
    Register("Reader/triangles/2M-in-1", "2M-in-1", false);
    Register("Reader/triangles/2M-in-1000", "2M-in-1000", false);
    Register("OpenCascade/triangles/2M-in-1000", "2M-in-1000", true);
    Register("Reader/placements/10k", "placements-10k", false);
    Register("Reader/placements/100k", "placements-100k", false);
    Register("OpenCascade/placements/1k", "placements-1k", true);
    Register("OpenCascade/placements/10k", "placements-10k", true);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto ratio = [&reporter](const char* what, const char* a, const char* b) {
        std::printf("%-58s %8.2f\n", what, reporter.Ratio(a, b));
    };
    ratio("reader, one face: 2M / 1M triangles (at most 2)", "Reader/triangles/2M-in-1",
          "Reader/triangles/1M-in-1");
    ratio("reader, 2M triangles: in one face / in 1,000 (target 1.5)", "Reader/triangles/2M-in-1",
          "Reader/triangles/2M-in-1000");
    ratio("reader / Open CASCADE alone, 2M triangles in 1,000 faces", "Reader/triangles/2M-in-1000",
          "OpenCascade/triangles/2M-in-1000");
    ratio("reader, placements: 100k / 10k (at most 12)", "Reader/placements/100k",
          "Reader/placements/10k");
    ratio("Open CASCADE alone, placements: 10k / 1k", "OpenCascade/placements/10k",
          "OpenCascade/placements/1k");
    ratio("reader / Open CASCADE alone, 10k placements", "Reader/placements/10k",
          "OpenCascade/placements/10k");
    for (const auto& file : g_files) {
        fs::remove(file.second.path);
    }
    benchmark::Shutdown();
    return 0;
}

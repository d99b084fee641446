#include "readers/StepBench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>

#include "readers/StepReader.h"

namespace velmscene {
namespace {

using Clock = std::chrono::steady_clock;

// Open CASCADE on its own: the reader's settings, the file's unit, the same deflections.
bool OpenCascadeAlone(const std::string& path, const StepReport& report) {
    STEPCAFControl_Reader reader;
    ConfigureReader(reader);
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
        return false;
    }
    Handle(TDocStd_Document) document;
    XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
    if (report.metresPerUnit > 0) {
        XCAFDoc_DocumentTool::SetLengthUnit(document, report.metresPerUnit);
    }
    const bool transferred = reader.Transfer(document);
    if (transferred && report.linearDeflection > 0) {
        MeshShapes(FreeShapesOf(document), report.linearDeflection, StepOptions());
    }
    XCAFApp_Application::GetApplication()->Close(document);
    return transferred;
}

bool Reader(const std::string& path, StepReport* report) {
    std::string error;
    bool fileFault = false;
    std::unique_ptr<StepScene> scene = ReadStep(path, StepOptions(), error, fileFault);
    if (!scene) {
        std::fprintf(stderr, "velm-scene: cannot read %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    if (report) {
        *report = scene->report;
    }
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The peak resident size, in kilobytes, of a process that runs one side once; -1 on failure.
template <class Side> long PeakOf(Side side) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        _exit(side() ? 0 : 1);
    }
    int status = 0;
    struct rusage usage;
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1;
    }
    return usage.ru_maxrss;
}

} // namespace

int StepBench(int argc, char** argv) {
    std::string input;
    int repeat = 5;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] != '-' && input.empty()) {
            input = argv[i];
        } else {
            std::fprintf(stderr, "usage: velm-scene bench FILE.stp [--repeat N]\n");
            return 1;
        }
    }
    // The peaks first, each read in a child of a process that has read nothing yet.
    StepReport report;
    const long floor = PeakOf([] { return true; });
    const long peakReader = PeakOf([&] { return Reader(input, nullptr); });
    if (!Reader(input, &report)) {
        return 2;
    }
    const long peakAlone = PeakOf([&] { return OpenCascadeAlone(input, report); });
    // Open CASCADE's side, read in the same unit and meshed with the same deflections.
    std::vector<double> alone, reader;
    for (int run = 0; run < repeat; ++run) {
        Clock::time_point start = Clock::now();
        if (!OpenCascadeAlone(input, report)) {
            std::fprintf(stderr, "velm-scene: Open CASCADE cannot read %s\n", input.c_str());
            return 2;
        }
        alone.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        if (!Reader(input, nullptr)) {
            return 2;
        }
        reader.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    const double base = Median(alone);
    std::printf("%s: %d faces, %lld triangles, %lld PMI polylines; median of %d runs\n",
                input.c_str(), report.faces, report.triangles, report.polylines, repeat);
    std::printf("  Open CASCADE: read + mesh into its document:        %9.3f ms\n", base * 1e3);
    std::printf("  reader: read + mesh + fill the visualization + merge: %9.3f ms  ratio %.2f\n",
                Median(reader) * 1e3, Median(reader) / base);
    std::printf("  peak resident size of one read, above the %ld kB of a process that reads "
                "nothing: Open CASCADE %ld kB, reader %ld kB, ratio %.2f\n",
                floor, peakAlone - floor, peakReader - floor,
                peakAlone > floor ? static_cast<double>(peakReader - floor) /
                                        static_cast<double>(peakAlone - floor)
                                  : 0.0);
    return 0;
}

} // namespace velmscene

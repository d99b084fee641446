// SPDX-License-Identifier: Apache-2.0
#include "readers/StepBench.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <STEPCAFControl_Reader.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>

#include "readers/StepBenchAssembly.h"
#include "readers/StepPhases.h"
#include "readers/StepReader.h"

namespace velmscene {
namespace {

using step::MarkPhase;
using step::Phase;
using step::PhaseLog;

// What the alone side needs of the reader's read: the same unit and deflection.
struct Settings {
    double metresPerUnit = 0;
    // At 0 or below, OpenCascadeAlone skips the meshing.
    double linearDeflection = 0;
};

// Open CASCADE on its own: the reader's settings, the file's unit, the same deflections.
bool OpenCascadeAlone(const std::string& path, const Settings& settings) {
    bool transferred = false;
    {
        // The reader and the document live in this inner scope, so their destruction falls before
        // the "release" mark and is timed as that phase.
        STEPCAFControl_Reader reader;
        ConfigureReader(reader);
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
            return false;
        }
        MarkPhase("parse");
        Handle(TDocStd_Document) document = NewDocument(settings.metresPerUnit);
        transferred = reader.Transfer(document);
        MarkPhase("transfer");
        if (transferred && settings.linearDeflection > 0) {
            MeshShapes(FreeShapesOf(document), settings.linearDeflection, StepOptions());
        }
        // Marked even when nothing was meshed, so that a run which gets past parsing has the same
        // phases either way.
        MarkPhase("mesh");
        // The application holds on to its open documents, so dropping the handle alone would not
        // free this one before the release is measured.
        XCAFApp_Application::GetApplication()->Close(document);
    }
    MarkPhase("release");
    return transferred;
}

bool Reader(const std::string& path, StepReport* report) {
    std::string error;
    bool fileFault = false;
    {
        // The scene dies at the end of this scope, before the "release" mark; the report is copied
        // out while it still exists.
        std::unique_ptr<StepScene> scene = ReadStep(path, StepOptions(), error, fileFault);
        if (!scene) {
            std::fprintf(stderr, "velm-scene: cannot read %s: %s\n", path.c_str(), error.c_str());
            return false;
        }
        if (report) {
            *report = scene->report;
        }
    }
    MarkPhase("release");
    return true;
}

// One run of a side: its phases and, from the reader, its settings and report.
struct Run {
    // From RunSide, what the side returned; from RunInChild, true only if the child also sent its
    // whole text and exited with 0.
    bool done = false;
    std::vector<Phase> phases;
    StepReport report;
    // Wall time of the whole side. RunInChild does not pass it back, so totals come from the runs
    // made in this process.
    double seconds = 0;
};

Run RunSide(const std::function<bool(StepReport*)>& side, bool peaks) {
    Run run;
    // Has to exist before the side runs: the side is not handed the log and records its phases
    // through MarkPhase. Building it before the clock starts keeps its cost out of the total.
    PhaseLog log(peaks);
    const auto start = std::chrono::steady_clock::now();
    run.done = side(&run.report);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.phases = log.Phases();
    return run;
}

// The resident size, and its anonymous part, of a process: at its start, or a phase's peaks.
struct Resident {
    long kb = -1;
    long anonKb = -1;
};

// One run of a side in a child process (so that its peaks are its own), the child's resident
// size when it starts first: "start KB ANON", then one line per phase, then the reader's
// settings.
Run RunInChild(const std::function<bool(StepReport*)>& side, Resident& start) {
    Run run;
    int channel[2];
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(stdout);
    if (pipe(channel) != 0) {
        return run;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        step::ResetPeakResident();
        std::ostringstream out;
        // The baseline is taken before the side does any work; PeakOf subtracts it from each
        // phase's peaks.
        out << "start " << step::PeakResidentKb() << " " << step::AnonymousResidentKb() << "\n";
        Run inChild = RunSide(side, true);
        for (const Phase& phase : inChild.phases) {
            out << "phase " << phase.name << " " << phase.seconds << " " << phase.peakKb << " "
                << phase.peakAnonKb << "\n";
        }
        out << "settings " << inChild.report.metresPerUnit << " " << inChild.report.linearDeflection
            << " " << inChild.report.faces << " " << inChild.report.triangles << " "
            << inChild.report.polylines << "\n";
        const std::string text = out.str();
        // A short write counts as failure, so the parent does not take a truncated report for a
        // whole one. With a full pipe the call blocks until the parent reads.
        const bool written =
            write(channel[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        // _exit leaves out the exit handlers, static destructors and stdio buffers that the child
        // inherited from the parent.
        _exit(inChild.done && written ? 0 : 1);
    }
    // Without this the parent would itself hold a writing end open, and the read loop below would
    // never see the end of the file.
    close(channel[1]);
    std::string text;
    char buffer[4096];
    // Drained before waitpid: a child blocked on a full pipe could not exit, and both would wait
    // for ever. After a failed fork no writer is left, so the loop ends at once.
    for (ssize_t got; (got = read(channel[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return run;
    }
    // Fields are split at white space and must keep the order the child wrote them in; a phase
    // name with a space in it would shift the fields after it.
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        if (word == "start") {
            in >> start.kb >> start.anonKb;
        } else if (word == "phase") {
            Phase phase;
            in >> phase.name >> phase.seconds >> phase.peakKb >> phase.peakAnonKb;
            run.phases.push_back(phase);
        } else if (word == "settings") {
            in >> run.report.metresPerUnit >> run.report.linearDeflection >> run.report.faces >>
                run.report.triangles >> run.report.polylines;
        }
    }
    run.done = true;
    return run;
}

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives index 2, so
    // 3.
    return values[values.size() / 2];
}

// The medians of each phase over the runs, by name, in the order of the phases.
struct Summary {
    std::vector<std::string> order;
    std::map<std::string, double> seconds;
    double total = 0;
};

Summary Summarize(const std::vector<Run>& runs) {
    Summary summary;
    std::map<std::string, std::vector<double>> times;
    std::vector<double> totals;
    for (const Run& run : runs) {
        for (const Phase& phase : run.phases) {
            if (!times.count(phase.name)) {
                summary.order.push_back(phase.name);
            }
            times[phase.name].push_back(phase.seconds);
        }
        totals.push_back(run.seconds);
    }
    // Each phase's median is taken by itself, so the phases need not add up to the total. Parse
    // times 1, 2, 9 with mesh times 9, 1, 2 give medians 2 and 2, while the totals 10, 3, 11 give
    // 10.
    for (const auto& phase : times) {
        summary.seconds[phase.first] = Median(phase.second);
    }
    summary.total = Median(totals);
    return summary;
}

// A phase's peaks above the start (all phases': name empty); -1 where not taken.
Resident PeakOf(const Run& run, const std::string& name, const Resident& start) {
    // From a start of 50000 KB, phases peaking at 80000 and 120000 KB give 30000 and 70000, and an
    // empty name gives the larger. The two maxima are kept apart and may come from different
    // phases. A peak below the start leaves -1, which Cell shows as not taken.
    Resident peak;
    for (const Phase& phase : run.phases) {
        if ((name.empty() || phase.name == name) && phase.peakKb >= 0) {
            peak.kb = std::max(peak.kb, phase.peakKb - start.kb);
            peak.anonKb = std::max(peak.anonKb, phase.peakAnonKb - start.anonKb);
        }
    }
    return peak;
}

// The three forms are all 32 characters wide, to line up under Bench's headings: 12 for the time,
// then two sizes of 9, with a space before each. A negative time stands for a phase the side does
// not have; 20480 KB prints as 20.0 MB.
std::string Cell(double ms, const Resident& peak) {
    char text[64];
    if (ms < 0) {
        std::snprintf(text, sizeof text, "%32s", "-");
    } else if (peak.kb < 0) {
        std::snprintf(text, sizeof text, "%9.2f ms %19s", ms, "");
    } else {
        std::snprintf(text, sizeof text, "%9.2f ms %6.1f MB %6.1f MB", ms, peak.kb / 1024.0,
                      peak.anonKb / 1024.0);
    }
    return text;
}

// A size that was not taken is -1, so a missing or zero divisor gives 0 instead of a meaningless
// ratio.
double Ratio(long ours, long theirs) {
    return theirs > 0 ? static_cast<double>(ours) / static_cast<double>(theirs) : 0.0;
}

int Bench(const std::string& input, int repeat) {
    // The peaks first, each side in a child of a process that has read nothing yet.
    Resident startReader, startAlone;
    // The reader goes first because its report supplies the unit and the deflection that the other
    // side needs.
    const Run peakReader =
        RunInChild([&](StepReport* report) { return Reader(input, report); }, startReader);
    // No message here: Reader has already printed the cause from the child.
    if (!peakReader.done) {
        return 2;
    }
    Settings settings;
    settings.metresPerUnit = peakReader.report.metresPerUnit;
    settings.linearDeflection = peakReader.report.linearDeflection;
    const Run peakAlone =
        RunInChild([&](StepReport*) { return OpenCascadeAlone(input, settings); }, startAlone);
    if (!peakAlone.done) {
        std::fprintf(stderr, "velm-scene: Open CASCADE cannot read %s\n", input.c_str());
        return 2;
    }
    std::vector<Run> alone, reader;
    // Taking turns spreads a slow drift of the machine's speed over both sides. The reader's
    // report is already known from the child, hence the null pointer.
    for (int run = 0; run < repeat; ++run) {
        alone.push_back(
            RunSide([&](StepReport*) { return OpenCascadeAlone(input, settings); }, false));
        reader.push_back(RunSide([&](StepReport*) { return Reader(input, nullptr); }, false));
        if (!alone.back().done || !reader.back().done) {
            return 2;
        }
    }
    const Summary a = Summarize(alone), r = Summarize(reader);
    const StepReport& report = peakReader.report;
    std::printf("%s: %d faces, %lld triangles, %lld PMI polylines; medians of %d runs, the sides "
                "in turn; peak resident size of each phase, and of its anonymous part (heap, "
                "stacks: no mapped code), above the start of a process that has read nothing\n",
                input.c_str(), report.faces, report.triangles, report.polylines, repeat);
    char columns[40];
    std::snprintf(columns, sizeof columns, "%12s %9s %9s", "time", "resident", "anonymous");
    std::printf("  %-9s %-32s %-32s\n", "phase", "Open CASCADE alone", "reader");
    std::printf("  %-9s %s %s\n", "", columns, columns);
    // A phase marked under another name gets no row, though its time still counts in the total.
    // Open CASCADE alone never marks "fill" or "merge", so its cell there is a dash.
    for (const char* phase : {"parse", "transfer", "mesh", "fill", "merge", "release"}) {
        const std::string name = phase;
        const bool inAlone = a.seconds.count(name) != 0, inReader = r.seconds.count(name) != 0;
        if (!inAlone && !inReader) {
            continue;
        }
        std::printf(
            "  %-9s %s %s\n", name.c_str(),
            Cell(inAlone ? a.seconds.at(name) * 1e3 : -1, PeakOf(peakAlone, name, startAlone))
                .c_str(),
            Cell(inReader ? r.seconds.at(name) * 1e3 : -1, PeakOf(peakReader, name, startReader))
                .c_str());
    }
    // The empty name takes the highest peak over all phases, not their sum.
    const Resident wholeAlone = PeakOf(peakAlone, "", startAlone),
                   wholeReader = PeakOf(peakReader, "", startReader);
    std::printf("  %-9s %s %s\n", "total", Cell(a.total * 1e3, wholeAlone).c_str(),
                Cell(r.total * 1e3, wholeReader).c_str());
    std::printf("  ratio reader / Open CASCADE: time %.3f, peak resident size %.3f, peak "
                "anonymous size %.3f\n",
                r.total / a.total, Ratio(wholeReader.kb, wholeAlone.kb),
                Ratio(wholeReader.anonKb, wholeAlone.anonKb));
    return 0;
}

} // namespace

int StepBench(int argc, char** argv) {
    std::string input;
    int repeat = 5, assembly = 0;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            // atoi gives 0 for text that is no number, so "abc", 0 and negative counts all become
            // 1.
            repeat = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--assembly") == 0 && i + 1 < argc && input.empty()) {
            // A file and --assembly exclude each other in either order: this branch needs input
            // empty, the next one needs assembly still 0, and what fits neither ends in the usage
            // line.
            assembly = std::max(1, std::atoi(argv[++i]));
        } else if (argv[i][0] != '-' && input.empty() && assembly == 0) {
            input = argv[i];
        } else {
            std::fprintf(stderr,
                         "usage: velm-scene bench FILE.stp|--assembly PARTS [--repeat N]\n");
            return 1;
        }
    }
    if (assembly == 0) {
        return Bench(input, repeat);
    }
    // A writable array, since mkstemps puts the name it chose in place of the X's; the 4 is the
    // length of ".stp".
    char path[] = "/tmp/velm-bench-assembly-XXXXXX.stp";
    const int file = mkstemps(path, 4);
    if (file < 0) {
        std::fprintf(stderr, "velm-scene: cannot make a temporary file for the assembly\n");
        return 2;
    }
    // Only the reserved name is needed, as the writer is given the path and not the descriptor.
    close(file);
    std::string error;
    // Only the writer fills error; when it fails, Bench is not run and the code is 2.
    const int code = step::WriteBenchAssembly(path, assembly, error) ? Bench(path, repeat) : 2;
    if (!error.empty()) {
        std::fprintf(stderr, "velm-scene: %s\n", error.c_str());
    }
    std::remove(path);
    return code;
}

} // namespace velmscene

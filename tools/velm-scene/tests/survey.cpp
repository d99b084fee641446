// SPDX-License-Identifier: Apache-2.0
// The round-trip survey: every file assimp reads, imported by velm-scene, baked, exported to
// glb and obj, read back and compared in world space with the file as assimp places it; and
// beside it assimp's own export of the same file to the same formats, compared the same way.
// A failure of ours that assimp's own export of the same file and format also has is the
// format's (or assimp's), not ours: the survey fails only on the others.
//
//   velm-scene-survey --tool PATH [--models DIR] [--jobs N] [--scratch DIR]
//
// Each file below DIR runs in a child process of its own with a memory and time limit, so a file
// that makes assimp crash or run away costs only itself.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include <assimp/Exporter.hpp>
#include <assimp/Importer.hpp>

#include "WorldGeometry.h"
#include "readers/AssimpReader.h"

namespace {

namespace fs = std::filesystem;
using velmscene::testing::Compare;
using velmscene::testing::ReadWorld;
using velmscene::testing::WorldGeometry;

const char* const kFormats[][2] = {{"glb", "glb2"}, {"obj", "obj"}};

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs a shell command; its exit code, and its output in output.
int Run(const std::string& command, std::string& output) {
    output.clear();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string FirstLine(const std::string& text) {
    const std::string line = text.substr(0, text.find('\n'));
    return line.size() > 160 ? line.substr(0, 160) + "..." : line;
}

// Compares a written file, read back, with the reference; "" when it matches.
std::string Check(const WorldGeometry& reference, const std::string& written) {
    WorldGeometry back;
    std::string error;
    if (!ReadWorld(written, back, error)) {
        return "cannot read it back: " + FirstLine(error);
    }
    return Compare(reference, back);
}

// The child's work on one file: prints "unread" or one line per side and format,
// "SIDE FORMAT ok" or "SIDE FORMAT fail WHY".
// Prints one result line at once: a crash later in the child keeps it.
void Say(const char* side, const char* format, const std::string& why) {
    std::printf("%s %s %s\n", side, format, why.empty() ? "ok" : ("fail " + why).c_str());
    std::fflush(stdout);
}

// The child's work on one file: prints "unread WHY", or "has T S P" (the file's triangles,
// segments and points) and then one line per side and format, "SIDE FORMAT ok" or
// "SIDE FORMAT fail WHY". Ours run first: they are processes of their own, while assimp's
// exports run here, and one that crashes takes only the lines still to come.
int One(const std::string& tool, const std::string& file, const std::string& scratch) {
    WorldGeometry reference;
    std::string error;
    if (!ReadWorld(file, reference, error)) {
        std::printf("unread %s\n", FirstLine(error).c_str());
        return 0;
    }
    std::printf("has %zu %zu %zu\n", reference.triangles.size(), reference.segments.size(),
                reference.points.size());
    std::fflush(stdout);
    fs::create_directories(scratch);
    for (const auto& format : kFormats) {
        const std::string ours = scratch + "/ours." + format[0];
        std::string output;
        const int code = Run(Quote(tool) + " import " + Quote(file) +
                                 " --bake --allow-loss --export " + Quote(ours),
                             output);
        const std::size_t message = output.rfind("velm-scene:");
        Say("ours", format[0],
            code == 0 ? Check(reference, ours)
                      : "velm-scene exit " + std::to_string(code) + ": " +
                            FirstLine(output.substr(message == std::string::npos ? 0 : message)));
    }
    for (const auto& format : kFormats) {
        const std::string theirs = scratch + "/assimp." + format[0];
        Assimp::Importer importer;
        const aiScene* scene = importer.ReadFile(file, velmscene::ImportFlags());
        Assimp::Exporter exporter;
        if (!scene) {
            Say("assimp", format[0], "cannot read it");
        } else if (exporter.Export(scene, format[1], theirs) != AI_SUCCESS) {
            Say("assimp", format[0], std::string("export: ") + exporter.GetErrorString());
        } else {
            Say("assimp", format[0], Check(reference, theirs));
        }
    }
    fs::remove_all(scratch);
    return 0;
}

struct Result {
    std::string file;
    bool read = false;
    bool crashed = false;
    std::string detail;
    long long triangles = 0, segments = 0, points = 0; // in the file, placed by assimp
    std::map<std::string, std::string> ours, theirs;   // format -> "" or why it failed
};

Result Parse(const std::string& file, int code, const std::string& output) {
    Result result;
    result.file = file;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string side, format, status;
        words >> side >> format >> status;
        if (side == "unread") {
            return result;
        }
        if (side == "has") {
            result.read = true;
            std::istringstream counts(line.substr(4));
            counts >> result.triangles >> result.segments >> result.points;
            continue;
        }
        if ((side == "ours" || side == "assimp") && (status == "ok" || status == "fail")) {
            result.read = true;
            std::string why;
            std::getline(words, why);
            (side == "ours" ? result.ours : result.theirs)[format] = status == "ok" ? ""
                                                                     : why.empty()  ? "failed"
                                                                                    : why.substr(1);
        }
    }
    if (code != 0) {
        // The child died: after "has" only assimp's own export runs in it, so the sides and
        // formats it did not answer count as failures of assimp's; before it, assimp crashed
        // reading the file, which then does not count as read.
        result.crashed = true;
        result.detail = "died (exit " + std::to_string(code) + ")";
        // If it died before all of ours were compared (reading back our own output), assimp's
        // were never tried: ours count as failed alone.
        const bool oursDone = result.ours.size() == std::size(kFormats);
        for (const auto& format : kFormats) {
            result.ours.emplace(format[0], result.detail);
            result.theirs.emplace(format[0], oursDone ? result.detail : "");
        }
    }
    return result;
}

} // namespace

int main(int argc, char** argv) {
    std::string tool, models = VELM_ASSIMP_MODELS, scratch = "survey-scratch", one;
    int jobs = 2;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--tool") {
            tool = value;
        } else if (option == "--models") {
            models = value;
        } else if (option == "--jobs") {
            jobs = std::max(1, std::atoi(value.c_str()));
        } else if (option == "--scratch") {
            scratch = value;
        } else if (option == "--one") {
            one = value;
        } else {
            std::fprintf(stderr, "velm-scene-survey: unknown option %s\n", option.c_str());
            return 1;
        }
    }
    if (tool.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: velm-scene-survey --tool PATH [--models DIR] [--jobs N] "
                             "[--scratch DIR]\n");
        return 1;
    }
    if (!one.empty()) {
        return One(tool, one, scratch);
    }
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator entry(models, error), end; !error && entry != end;
         entry.increment(error)) {
        if (entry->is_regular_file()) {
            files.push_back(entry->path().string());
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "velm-scene-survey: no model below %s\n", models.c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
#ifdef __SANITIZE_ADDRESS__
    // Under the sanitizers, leaks inside assimp's own importers are assimp's: only ours fail.
    const std::string suppressions = fs::absolute(scratch).string() + ".lsan";
    std::FILE* file = std::fopen(suppressions.c_str(), "w");
    if (file) {
        std::fputs("leak:libassimp.so\n", file);
        std::fclose(file);
        setenv("LSAN_OPTIONS", ("suppressions=" + suppressions).c_str(), 1);
    }
#endif
    std::vector<Result> results(files.size());
    std::atomic<std::size_t> next{0};
    const std::string self = fs::absolute(argv[0]).string();
    auto work = [&](int worker) {
        for (std::size_t i; (i = next++) < files.size();) {
            // 120 s for each file, and 4 GB of address space (not under the address sanitizer,
            // which reserves far more up front).
#ifdef __SANITIZE_ADDRESS__
            const std::string limit;
#else
            const std::string limit = "ulimit -v 4000000; ";
#endif
            const std::string command = limit + "exec timeout 120 " + Quote(self) + " --tool " +
                                        Quote(tool) + " --one " + Quote(files[i]) + " --scratch " +
                                        Quote(scratch + "/" + std::to_string(worker));
            std::string output;
            const int code = Run(command, output);
            results[i] = Parse(files[i], code, output);
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < jobs; ++w) {
        workers.emplace_back(work, w);
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    fs::remove_all(scratch);

    int read = 0, oursFailed = 0, theirsFailed = 0, oursOnly = 0;
    int withLines = 0, withPoints = 0, empty = 0, died = 0;
    for (const Result& result : results) {
        if (!result.read) {
            if (result.crashed) {
                ++died;
                std::printf("assimp crashed reading %s\n", result.file.c_str());
            }
            continue;
        }
        ++read;
        withLines += result.segments > 0;
        withPoints += result.points > 0;
        empty += result.triangles + result.segments + result.points == 0;
        bool ours = false, theirs = false, only = false;
        for (const auto& format : kFormats) {
            const auto o = result.ours.find(format[0]);
            const auto t = result.theirs.find(format[0]);
            const bool oursFails = o == result.ours.end() || !o->second.empty();
            const bool theirsFails = t == result.theirs.end() || !t->second.empty();
            ours |= oursFails;
            theirs |= theirsFails;
            if (oursFails && !theirsFails) {
                only = true;
                std::printf("OURS ONLY %s %s: %s\n", result.file.c_str(), format[0],
                            o == result.ours.end() ? result.detail.c_str() : o->second.c_str());
            } else if (oursFails) {
                std::printf("both      %s %s: ours: %s; assimp's: %s\n", result.file.c_str(),
                            format[0],
                            o == result.ours.end() ? result.detail.c_str() : o->second.c_str(),
                            t == result.theirs.end() ? result.detail.c_str() : t->second.c_str());
            }
        }
        oursFailed += ours;
        theirsFailed += theirs;
        oursOnly += only;
    }
    std::printf("files %zu, read by assimp %d, failures of ours %d, failures of assimp's own "
                "export %d, ours not in assimp's %d\n",
                files.size(), read, oursFailed, theirsFailed, oursOnly);
    std::printf("of the files read: %d with line segments, %d with points, %d with nothing to "
                "draw\n",
                withLines, withPoints, empty);
    std::printf("assimp crashed reading %d files\n", died);
    // No file read at all means the survey itself is broken.
    return oursOnly == 0 && read > 0 ? 0 : 1;
}

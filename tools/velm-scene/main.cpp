// SPDX-License-Identifier: Apache-2.0
// velm-scene: models in and out of visualizations, a command line over VELM::SceneIO.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <VELMSceneIO.h>

namespace {

using velmscene::Losses;
using velmscene::Outcome;
using velmscene::Report;
using velmscene::Visualization;

// Exit codes.
constexpr int kDone = 0;
constexpr int kUsage = 1;      // bad command line, or an output extension no writer takes
constexpr int kUnreadable = 2; // the input cannot be read
constexpr int kFailed = 3;     // the visualization cannot be built, baked or written
constexpr int kLost = 4;       // data was left out and --allow-loss was not given

const char kHelp[] =
    "usage: velm-scene import FILE [--bake] [--export OUT] [--compress] [--allow-loss]\n"
    "       velm-scene bench FILE [--format glb|gltf|obj|stl|ply] [--repeat N]\n"
    "       velm-scene view FILE --html OUT.html [--no-compress] [--allow-loss]\n"
    "       velm-scene --help\n"
    "       velm-scene --version\n"
    "\n"
    "import FILE    reads FILE (.stp and .step through Open CASCADE, any other format that\n"
    "               assimp reads) into a visualization and prints its tree: each node with\n"
    "               its meshes, triangles, polylines and points, then the totals and the\n"
    "               views; a file with nothing to draw is said to be empty; then the unit,\n"
    "               the annotations' texts and the views and captures as a consumer reads them\n"
    "  --bake       places every body in world space and resets every transform\n"
    "  --export OUT writes the visualization to OUT; the extension picks the writer:\n"
    "               glb, gltf, obj, stl, ply (stl and ply have no node tree: use --bake)\n"
    "  --compress   glb and gltf: positions and normals quantized, buffers compressed\n"
    "               (KHR_mesh_quantization, EXT_meshopt_compression): a fraction of the\n"
    "               size, for viewers with the meshopt decoder (three.js has one)\n"
    "  --allow-loss accepts the loss of what the model shows (faces, edges, points,\n"
    "               annotations, views, captures: lines in stl, annotations in obj, ...);\n"
    "               without it such a loss is reported with counts on stderr, nothing is\n"
    "               written and the exit code is 4; what the model itself has no place for\n"
    "               (texture coordinates, textures, animations, lights, camera clip planes)\n"
    "               is reported as a warning with counts, and the file is written\n"
    "bench FILE     times assimp alone, assimp's own world-space placement and the tool\n"
    "               (read, bake, write) on FILE and prints the medians and their ratios\n"
    "  --format EXT the format written (glb by default)\n"
    "  --repeat N   the number of runs (5 by default)\n"
    "bench FILE.stp times Open CASCADE alone (read, mesh) against the STEP reader (read, mesh,\n"
    "               visualization) and prints the medians of each phase, the peak\n"
    "               resident size of each phase of one read of each (all of it, and its\n"
    "               anonymous part: no mapped code) and the ratios\n"
    "bench --assembly PARTS  the same on an assembly of PARTS parts made up for the run\n"
    "view FILE      reads FILE as import does and writes it as one web page that shows it\n"
    "               in any browser, offline: its views, captures, annotations and tree\n"
    "  --html OUT   the page to write (also import's --export OUT.html); its model is\n"
    "               compressed as --compress does, unless --no-compress\n"
    "--help         prints this text\n"
    "--version      prints the version (that of the SceneIO library it runs on)\n"
    "\n"
    "exit codes: 0 done, 1 bad usage, 2 the file cannot be read, 3 the visualization cannot\n"
    "be built, baked or written, 4 data left out without --allow-loss\n";

// Prints the reason and then the whole help text on stderr, and hands back exit code 1 so that a
// caller can end with "return Usage(...)". The reason is used only during the call, so callers may
// pass the c_str() of a temporary string.
int Usage(const char* why) {
    std::fprintf(stderr, "velm-scene: %s\n%s", why, kHelp);
    return kUsage;
}

// Prints every count of losses on stderr, one kind a line, what the model has no slot for as a
// warning; true when a loss takes away something the model shows.
bool PrintLosses(const Losses& losses, const std::string& where) {
    // KindAt(i) goes with Counts()[i], so both must be read with the same index. The kind only
    // decides the word "warning: " in front of a line; whether the caller has to stop is decided
    // by AnyShown() below.
    for (std::size_t i = 0; i < losses.Counts().size(); ++i) {
        const auto& [what, count] = losses.Counts()[i];
        std::fprintf(stderr, "velm-scene: %s: %sleft out %lld %s\n", where.c_str(),
                     losses.KindAt(i) == velmscene::LossKind::kUnheld ? "warning: " : "",
                     static_cast<long long>(count), what.c_str());
    }
    return losses.AnyShown();
}

// Gives exit code 4 together with the hint about the option that lifts it. It names no counts
// itself, so both callers run PrintLosses first.
int Refuse(const char* why) {
    std::fprintf(stderr, "velm-scene: %s; --allow-loss accepts it\n", why);
    return kLost;
}

// Prints the warnings of a read or a write on stderr, one a line.
void Warn(const Report& report, const std::string& where) {
    for (const std::string& warning : report.warnings) {
        std::fprintf(stderr, "velm-scene: %s: warning: %s\n", where.c_str(), warning.c_str());
    }
}

// Writes the visualization and turns the outcome into an exit code: 0 when done, 4 when the writer
// refused for losses, 3 for any other failure.
int Write(Visualization& visualization, const std::string& output, bool allowLoss, bool compress) {
    velmscene::WriteOptions options;
    options.allowLoss = allowLoss;
    options.compress = compress;
    // The options hold a pointer into the visualization, not a copy, so the visualization has to
    // stay alive until WriteFile returns.
    options.extras = &visualization.extras;
    Report report;
    const Outcome written = velmscene::WriteFile(visualization.exporter, output, options, report);
    // Warnings and losses are printed before the outcome is looked at, so a refused or failed
    // write still shows what the report collected. The result of PrintLosses is dropped here
    // because WriteFile has already applied allowLoss and says so through kRefused.
    Warn(report, output);
    PrintLosses(report.losses, output);
    if (written == Outcome::kRefused) {
        return Refuse("the output cannot hold all of the visualization, so nothing was written");
    }
    if (written != Outcome::kDone) {
        std::fprintf(stderr, "velm-scene: cannot write %s: %s\n", output.c_str(),
                     report.error.c_str());
        return kFailed;
    }
    std::printf("wrote %s\n", output.c_str());
    return kDone;
}

// Runs in a fixed order: parse, check, read, bake, print, judge the losses, write. argv starts
// behind the command name, so index 0 is the first real argument. View calls this too, with an
// argument list it has put together itself.
int Import(int argc, char** argv) {
    std::string input;
    std::string output;
    bool bake = false;
    bool allowLoss = false;
    bool compress = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bake") == 0) {
            bake = true;
        } else if (std::strcmp(argv[i], "--compress") == 0) {
            compress = true;
        } else if (std::strcmp(argv[i], "--no-compress") == 0) {
            // The last of --compress and --no-compress wins. View depends on that: it puts
            // --compress in front, so "view a.stp --html o.html --no-compress" ends with compress
            // false.
            compress = false;
        } else if (std::strcmp(argv[i], "--allow-loss") == 0) {
            allowLoss = true;
        } else if (std::strcmp(argv[i], "--export") == 0 && i + 1 < argc) {
            // The increment takes the value along with the option. An --export at the very end has
            // no value, fails the bound check and, because it starts with a dash, ends up as an
            // unexpected argument.
            output = argv[++i];
        } else if (argv[i][0] != '-' && input.empty()) {
            // Only the first bare word becomes the input; a second one finds input filled and is
            // reported as unexpected.
            input = argv[i];
        } else {
            return Usage((std::string("unexpected argument ") + argv[i]).c_str());
        }
    }
    // Everything the command line decides is checked before any work.
    if (input.empty()) {
        return Usage("import needs a FILE");
    }
    // An extension without a reader counts as bad usage, code 1, and not as an unreadable file,
    // code 2, because the file has not been opened yet.
    if (!velmscene::CanRead(input)) {
        std::fprintf(stderr, "velm-scene: %s: no reader takes this extension\n", input.c_str());
        return kUsage;
    }
    if (!output.empty() && !velmscene::CanWrite(output)) {
        std::fprintf(stderr, "velm-scene: %s: no writer takes this extension (%s)\n",
                     output.c_str(), velmscene::WritableExtensions().c_str());
        return kUsage;
    }

    Visualization visualization;
    Report read;
    const Outcome outcome =
        velmscene::ReadFile(input, velmscene::ReadOptions(), visualization, read);
    // Comes before the check of the outcome so that the warnings of a failed read are shown as
    // well.
    Warn(read, input);
    if (outcome != Outcome::kDone) {
        std::fprintf(stderr, "velm-scene: %s %s: %s\n",
                     outcome == Outcome::kUnreadable ? "cannot read" : "cannot build",
                     input.c_str(), read.error.c_str());
        return outcome == Outcome::kUnreadable ? kUnreadable : kFailed;
    }
    // From here on the scene is read back through the exporter's interface alone, as any
    // writer of a host would.
    VELMVisualizationExporter& scene = visualization.exporter;
    // Starts as null and is tested together with the result, so a call that succeeds without
    // giving a root is also caught before root is dereferenced for baking.
    VELMVisualizationSceneGraphNode* root = nullptr;
    if (scene.GetSceneRoot(root).IsFailure() || !root) {
        std::fprintf(stderr, "velm-scene: %s: the reader made no scene\n", input.c_str());
        return kFailed;
    }
    std::string error;
    // Baking changes the tree in place, so it has to come before the printing and the writing:
    // both then show world-space bodies and reset transforms.
    if (bake && !velmscene::BakeInstances(*root, error)) {
        std::fprintf(stderr, "velm-scene: cannot bake: %s\n", error.c_str());
        return kFailed;
    }
    velmscene::PrintTree(stdout, scene);
    velmscene::PrintReadBack(stdout, scene, &visualization.extras);
    // stdout may be buffered while stderr is not. Without the flush, the loss lines could appear
    // ahead of the tree when both streams go to the same place.
    std::fflush(stdout);
    // PrintLosses stands on the left of the && on purpose: swapped, --allow-loss would skip the
    // call and silence the counts. A loss gives code 4 even without --export, after the tree has
    // been printed.
    if (PrintLosses(read.losses, input) && !allowLoss) {
        return Refuse(output.empty() ? "the visualization does not hold all of the file"
                                     : "the visualization does not hold all of the file, so "
                                       "nothing was written");
    }
    if (output.empty()) {
        return kDone;
    }
    // Losses can stop the run twice: those of the read were judged above, those of the output
    // format are judged in here, both under the same allowLoss.
    return Write(visualization, output, allowLoss, compress);
}

// view FILE --html OUT.html: import FILE and export it to the page.
int View(int argc, char** argv) {
    // The page compresses its model unless told not to (a later --no-compress wins).
    std::vector<char*> import{const_cast<char*>("--compress")};
    // Set once an --html with a value has been seen. Import would run happily without an output,
    // so View has to insist on the page itself.
    bool page = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--html") == 0 && i + 1 < argc) {
            // The extension is checked here because Import accepts every extension that has a
            // writer, and "view a.stp --html out.glb" would otherwise write a model instead of a
            // page.
            std::string extension = std::filesystem::path(argv[i + 1]).extension().string();
            for (char& c : extension) {
                // tolower is undefined for negative values other than EOF, and a plain char may be
                // negative, hence the detour through unsigned char. "Page.HTML" passes this way.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            if (extension != ".html" && extension != ".htm") {
                std::fprintf(stderr, "velm-scene: %s: the page's extension is not html\n",
                             argv[i + 1]);
                return kUsage;
            }
            // A second --html is accepted too: both are passed on as --export, and Import keeps
            // the last.
            page = true;
            import.push_back(const_cast<char*>("--export"));
            import.push_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--export") == 0 ||
                   std::strcmp(argv[i], "--compress") == 0) {
            // These two are options of Import and would pass unnoticed if handed on, so they are
            // turned away here. Everything else is passed on, and Import reports what it does not
            // know.
            return Usage((std::string("unexpected argument ") + argv[i]).c_str());
        } else {
            import.push_back(argv[i]);
        }
    }
    // Also reached when --html is the last argument: without a value it lands among the passed-on
    // arguments and page stays false.
    if (!page) {
        return Usage("view needs --html OUT.html");
    }
    // Tested after the command line but before Import, so that a build without the page fails
    // before a possibly long read.
    if (!velmscene::HasViewerPage()) {
        std::fprintf(stderr, "velm-scene: this velm-scene was built without the web viewer "
                             "(node and npm were not found when it was configured)\n");
        return kFailed;
    }
    // The list points at argv and at string literals that were cast from const, so Import must not
    // write through it. Import goes by the count, so no null pointer closes the list.
    return Import(static_cast<int>(import.size()), import.data());
}

} // namespace

int main(int argc, char** argv) {
    // A missing command becomes an empty string, which matches none of the names below and ends in
    // Usage with "no command".
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return kDone;
    }
    if (command == "--version") {
        std::printf("velm-scene %s\n", velmscene::Version());
        return kDone;
    }
    // Help wins wherever it stands behind the command, even in the place of an option's value:
    // "import a.stp --export --help" prints the text and reads nothing.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return kDone;
        }
    }
    if (command == "import") {
        // The subtraction cannot go below zero: a command that matched a name means argc is at
        // least 2.
        return Import(argc - 2, argv + 2);
    }
    if (command == "view") {
        return View(argc - 2, argv + 2);
    }
    if (command == "bench") {
        return velmscene::BenchCommand(argc - 2, argv + 2);
    }
    // The joined string is a temporary that lives until the end of this full expression, so its
    // c_str() is still valid while Usage prints it.
    return Usage(command.empty() ? "no command" : ("unknown command " + command).c_str());
}

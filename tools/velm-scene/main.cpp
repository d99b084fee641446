// velm-scene: models in and out of visualizations. This file only dispatches: each reader and
// writer is a source pair of its own, listed in the tables below.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "Bench.h"
#include "SceneExtras.h"
#include "SceneWalk.h"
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

namespace {

using velmscene::Losses;
using velmscene::Outcome;
using velmscene::Visualization;

// Exit codes.
constexpr int kDone = 0;
constexpr int kUsage = 1;      // bad command line, or an output extension no writer takes
constexpr int kUnreadable = 2; // the input cannot be read
constexpr int kFailed = 3;     // the visualization cannot be built, baked or written
constexpr int kLost = 4;       // data was left out and --allow-loss was not given

// A reader fills a visualization from a file; a writer writes one to a file. Both count in
// losses whatever they leave out, and say why in error when they fail.
using ReadFunction = Outcome (*)(const std::string& path, Visualization& into, Losses& losses,
                                 std::string& error);
using WriteFunction = Outcome (*)(VELMVisualizationExporter& from, const std::string& path,
                                  Losses& losses, std::string& error);

// Readers by input extension (lower case, space separated), the first match wins; an entry
// without extensions takes any file, so it comes last.
const struct {
    // Lists compares whole words, and ExtensionOf lowers the path's extension first, so an entry
    // written here in upper case would not match.
    const char* extensions;
    ReadFunction read;
} kReaders[] = {
#ifdef VELM_SCENE_HAVE_STEP
    {"stp step", velmscene::ReadStepFile},
#endif
    {"", velmscene::ReadWithAssimp},
};

// Writers by output extension, the first match wins.
const struct {
    const char* extensions;
    // With VELM_SCENE_GLTF defined, glb and gltf reach WriteGltf first and the assimp entry serves
    // obj, stl and ply; without it the same assimp entry takes glb and gltf too.
    WriteFunction write;
} kWriters[] = {
#ifdef VELM_SCENE_GLTF
    {"glb gltf", velmscene::WriteGltf},
#endif
    {"glb gltf obj stl ply", velmscene::WriteWithAssimp},
    {"html htm", velmscene::WriteViewerPage},
};

// The exit codes and extensions in this text repeat the constants and tables above by hand, so a
// change there needs one here. It is printed as a string and not as a format, so a percent sign
// would print as it stands.
const char kHelp[] =
    "usage: velm-scene import FILE [--bake] [--export OUT] [--allow-loss]\n"
    "       velm-scene bench FILE [--format glb|gltf|obj|stl|ply] [--repeat N]\n"
    "       velm-scene view FILE --html OUT.html [--allow-loss]\n"
    "       velm-scene --help\n"
    "\n"
    "import FILE    reads FILE (.stp and .step through Open CASCADE, any other format that\n"
    "               assimp reads) into a visualization and prints its tree: each node with\n"
    "               its meshes, triangles, polylines and points, then the totals and the\n"
    "               views; a file with nothing to draw is said to be empty; then the unit,\n"
    "               the annotations' texts and the views and captures as a consumer reads them\n"
    "  --bake       places every body in world space and resets every transform\n"
    "  --export OUT writes the visualization to OUT; the extension picks the writer:\n"
    "               glb, gltf, obj, stl, ply (stl and ply have no node tree: use --bake)\n"
    "  --allow-loss accepts data the visualization or OUT cannot hold (texture coordinates,\n"
    "               animations, lines in stl, ...); without it any such loss is reported\n"
    "               with counts on stderr, nothing is written and the exit code is 4\n"
    "bench FILE     times assimp alone, assimp's own world-space placement and the tool\n"
    "               (read, bake, write) on FILE and prints the medians and their ratios\n"
    "  --format EXT the format written (glb by default)\n"
    "  --repeat N   the number of runs (5 by default)\n"
    "bench FILE.stp times Open CASCADE alone (read, mesh) against the STEP reader (read, mesh,\n"
    "               visualization) and prints the medians, their ratio and the peak\n"
    "               resident size of one read of each\n"
    "view FILE      reads FILE as import does and writes it as one web page that shows it\n"
    "               in any browser, offline: its views, captures, annotations and tree\n"
    "  --html OUT   the page to write (also import's --export OUT.html)\n"
    "--help         prints this text\n"
    "\n"
    "exit codes: 0 done, 1 bad usage, 2 the file cannot be read, 3 the visualization cannot\n"
    "be built, baked or written, 4 data left out without --allow-loss\n";

// The reason and the help go to stderr, whereas a requested --help prints on stdout and exits with
// 0. Returning the code lets callers write return Usage(...).
int Usage(const char* why) {
    std::fprintf(stderr, "velm-scene: %s\n%s", why, kHelp);
    return kUsage;
}

// The leading dot is dropped and the rest lowered: part.STP gives stp and a.tar.gz gives gz. A
// name without an extension, or one that is just a dot and a word such as .obj, gives an empty
// string.
std::string ExtensionOf(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    for (char& c : extension) {
        // The cast to unsigned char matters for bytes above 127: where char is signed they would
        // reach tolower as negative values, which it does not accept.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

bool Lists(const char* extensions, const std::string& extension) {
    // An empty list accepts whatever comes, even a path without an extension. ReaderFor relies on
    // this for its last entry; WriterFor has to rule it out.
    if (!*extensions) {
        return true;
    }
    // Spaces around both sides make the search match whole words: in " stp step " the text " step
    // " is found but " ste " is not, though ste is part of step.
    const std::string padded = std::string(" ") + extensions + " ";
    return !extension.empty() && padded.find(" " + extension + " ") != std::string::npos;
}

ReadFunction ReaderFor(const std::string& path) {
    for (const auto& reader : kReaders) {
        if (Lists(reader.extensions, ExtensionOf(path))) {
            return reader.read;
        }
    }
    // Reached only when no entry matches, which cannot happen while the table ends with an entry
    // that has no extensions.
    return nullptr;
}

WriteFunction WriterFor(const std::string& path) {
    for (const auto& writer : kWriters) {
        // An entry without extensions is skipped here, unlike in ReaderFor, so an output with an
        // unlisted extension gives null and Import can refuse it before reading anything.
        if (*writer.extensions && Lists(writer.extensions, ExtensionOf(path))) {
            return writer.write;
        }
    }
    return nullptr;
}

// Prints every count of losses on stderr, one kind a line; true when there were any.
bool Report(const Losses& losses, const std::string& where) {
    for (const auto& [what, count] : losses.Counts()) {
        std::fprintf(stderr, "velm-scene: %s: left out %lld %s\n", where.c_str(),
                     static_cast<long long>(count), what.c_str());
    }
    return losses.Any();
}

// Shared by losses in reading and in writing, so both end with the same exit code. The counts
// themselves have already been printed by Report.
int Refuse(const char* why) {
    std::fprintf(stderr, "velm-scene: %s; --allow-loss accepts it\n", why);
    return kLost;
}

// Runs a writer into a folder of its own beside OUT (with whatever files go with OUT, such as
// an obj's mtl); only a complete run moves them to their place, so a failure or a refused
// loss leaves nothing behind.
int Write(WriteFunction write, VELMVisualizationExporter& scene, const std::string& output,
          bool allowLoss) {
    namespace fs = std::filesystem;
    // Made absolute so that parent_path is a real folder even for a bare name such as out.glb,
    // whose own parent path is empty.
    const fs::path target = fs::absolute(output);
    // Being in the same folder as the target keeps the later renames within one directory. The
    // process id gives runs going on at the same time different folder names.
    const fs::path staging =
        target.parent_path() / (".velm-scene-" + std::to_string(getpid()) + ".tmp");
    std::error_code failure;
    // create_directory also returns false, with no error set, when the folder is already there;
    // the message below tells the two cases apart.
    if (!fs::create_directory(staging, failure)) {
        std::fprintf(stderr, "velm-scene: cannot write beside %s: %s\n", output.c_str(),
                     failure ? failure.message().c_str() : "the staging folder exists");
        return kFailed;
    }
    // A count of its own, apart from Import's readLosses, so that the report names what this
    // output format leaves out and not what the reader did.
    Losses losses;
    std::string error;
    // The writer gets the final file name inside the staging folder, so names it derives from it,
    // or writes into the file, already fit the final place.
    const Outcome written = write(scene, (staging / target.filename()).string(), losses, error);
    const bool lost = Report(losses, output);
    if (written == Outcome::kDone && (!lost || allowLoss)) {
        // If the folder cannot be opened, failure is set and the loop has nothing to go through;
        // the check after the cleanup then reports it.
        for (const fs::directory_entry& file : fs::directory_iterator(staging, failure)) {
            fs::rename(file.path(), target.parent_path() / file.path().filename(), failure);
            if (failure) {
                break;
            }
        }
    }
    // The cleanup needs its own error code: with failure passed instead, a successful remove_all
    // would clear the error of a rename and the run would count as done.
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    if (written != Outcome::kDone || failure) {
        std::fprintf(stderr, "velm-scene: cannot write %s: %s\n", output.c_str(),
                     failure ? failure.message().c_str() : error.c_str());
        return kFailed;
    }
    // Tested after the failure check, so a writer that both failed and lost data exits with 3 and
    // not 4.
    if (lost && !allowLoss) {
        return Refuse("the output cannot hold all of the visualization, so nothing was written");
    }
    std::printf("wrote %s\n", output.c_str());
    return kDone;
}

// argc and argv begin after the command word. View calls this too, with arguments it has put
// together itself.
int Import(int argc, char** argv) {
    std::string input;
    std::string output;
    bool bake = false;
    bool allowLoss = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--bake") == 0) {
            bake = true;
        } else if (std::strcmp(argv[i], "--allow-loss") == 0) {
            allowLoss = true;
        } else if (std::strcmp(argv[i], "--export") == 0 && i + 1 < argc) {
            // Taking the value advances i. An --export at the very end has no value, fails the
            // test above and is reported as unexpected.
            output = argv[++i];
        } else if (argv[i][0] != '-' && input.empty()) {
            // The first word without a dash is FILE; a second one finds input filled and ends as
            // an unexpected argument.
            input = argv[i];
        } else {
            return Usage((std::string("unexpected argument ") + argv[i]).c_str());
        }
    }
    // Everything the command line decides is checked before any work.
    if (input.empty()) {
        return Usage("import needs a FILE");
    }
    const ReadFunction read = ReaderFor(input);
    // A null write stands for two cases, no --export and an unknown extension. The check below
    // ends the second, so that later a null means that nothing is to be written.
    const WriteFunction write = output.empty() ? nullptr : WriterFor(output);
    if (!read) {
        std::fprintf(stderr, "velm-scene: %s: no reader takes this extension\n", input.c_str());
        return kUsage;
    }
    if (!output.empty() && !write) {
        std::string known;
        for (const auto& writer : kWriters) {
            known += std::string(known.empty() ? "" : " ") + writer.extensions;
        }
        std::fprintf(stderr, "velm-scene: %s: no writer takes this extension (%s)\n",
                     output.c_str(), known.c_str());
        return kUsage;
    }

    Visualization visualization;
    Losses readLosses;
    std::string error;
    const Outcome outcome = read(input, visualization, readLosses, error);
    if (outcome != Outcome::kDone) {
        std::fprintf(stderr, "velm-scene: %s %s: %s\n",
                     outcome == Outcome::kUnreadable ? "cannot read" : "cannot build",
                     input.c_str(), error.c_str());
        // Any outcome other than done and unreadable counts as a failed build, matching the
        // message chosen above.
        return outcome == Outcome::kUnreadable ? kUnreadable : kFailed;
    }
    // From here on the scene is read back through the exporter's interface alone, as any
    // writer of a host would.
    VELMVisualizationExporter& scene = visualization.exporter;
    VELMVisualizationSceneGraphNode* root = nullptr;
    // An empty model does not end here: the assimp reader sets a root even when the file has no
    // nodes.
    if (scene.GetSceneRoot(root).IsFailure() || !root) {
        std::fprintf(stderr, "velm-scene: %s: the reader made no scene\n", input.c_str());
        return kFailed;
    }
    // Bake runs only after SeparateInstances has succeeded. The order matters because the assimp
    // reader lets several nodes use the same point and normal arrays.
    if (bake && (!velmscene::SeparateInstances(*root, error) || !velmscene::Bake(*root, error))) {
        std::fprintf(stderr, "velm-scene: cannot bake: %s\n", error.c_str());
        return kFailed;
    }
    velmscene::PrintTree(stdout, scene);
    velmscene::PrintReadBack(stdout, scene);
    // Flushed before Report writes to stderr, so that the tree comes before the losses when both
    // streams end in one terminal or log.
    std::fflush(stdout);
    // Report stands first so that the counts are printed with --allow-loss as well. By now the
    // tree is on stdout, even when the exit code is 4.
    if (Report(readLosses, input) && !allowLoss) {
        return Refuse(output.empty() ? "the visualization does not hold all of the file"
                                     : "the visualization does not hold all of the file, so "
                                       "nothing was written");
    }
    if (!write) {
        return kDone;
    }
    return Write(write, scene, output, allowLoss);
}

// view FILE --html OUT.html: import FILE and export it to the page.
int View(int argc, char** argv) {
    // Import's argument list: --html OUT becomes --export OUT and the rest passes unchanged, so
    // --bake and --allow-loss work here too and unknown options are refused by Import.
    std::vector<char*> import;
    bool page = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--html") == 0 && i + 1 < argc) {
            // Checked here because Import would accept any extension in the writer table: view
            // a.obj --html b.glb would otherwise write a glb.
            const std::string extension = ExtensionOf(argv[i + 1]);
            if (extension != "html" && extension != "htm") {
                std::fprintf(stderr, "velm-scene: %s: the page's extension is not html\n",
                             argv[i + 1]);
                return kUsage;
            }
            page = true;
            import.push_back(const_cast<char*>("--export"));
            import.push_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--export") == 0) {
            // Refused so that OUT comes from --html alone; passed on, it could replace the page as
            // Import's output.
            return Usage((std::string("unexpected argument ") + argv[i]).c_str());
        } else {
            import.push_back(argv[i]);
        }
    }
    // Also the answer to an --html without a value, which is handed on as a plain argument and
    // leaves page false.
    if (!page) {
        return Usage("view needs --html OUT.html");
    }
    // Asked before Import so that a build without the page fails at once and not after reading a
    // large model.
    if (!velmscene::HasViewerPage()) {
        std::fprintf(stderr, "velm-scene: %s\n", velmscene::kNoViewerPage);
        return kFailed;
    }
    return Import(static_cast<int>(import.size()), import.data());
}

} // namespace

int main(int argc, char** argv) {
    const std::string command = argc >= 2 ? argv[1] : "";
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return kDone;
    }
    // Help wins wherever it stands after the command, so import a.obj --help reads nothing and
    // exits with 0.
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return kDone;
        }
    }
    if (command == "import") {
        return Import(argc - 2, argv + 2);
    }
    if (command == "view") {
        return View(argc - 2, argv + 2);
    }
    if (command == "bench") {
#ifdef VELM_SCENE_HAVE_STEP
        // Only the word right after bench is tested, so a STEP file named after an option goes to
        // the general bench.
        if (argc >= 3 && velmscene::IsStepPath(argv[2])) {
            return velmscene::StepBench(argc - 2, argv + 2);
        }
#endif
        return velmscene::Bench(argc - 2, argv + 2);
    }
    return Usage(command.empty() ? "no command" : ("unknown command " + command).c_str());
}

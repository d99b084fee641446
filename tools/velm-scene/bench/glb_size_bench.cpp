// SPDX-License-Identifier: Apache-2.0
// The size of our .glb beside Open CASCADE's own STEP-to-glb path on the same STEP files and
// the same triangles: STEPCAFControl_Reader with the reader's settings, BRepMesh_IncrementalMesh
// with the reader's deflections, RWGltf_CafWriter (Z up in the file's unit to glTF's Y up in
// metres). For each file: bytes and accessors of both, ours plain and compressed, and the
// ratios to Open CASCADE's, and the seconds Open CASCADE's whole path (read, mesh, write)
// took. With --keep DIR, Open CASCADE's files stay there as STEM.occt.glb.
//
//   velm_glb_size_bench [--keep DIR] FILE.stp...
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <Message_ProgressRange.hxx>
#include <RWGltf_CafWriter.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TColStd_IndexedDataMapOfStringString.hxx>
#include <TDocStd_Document.hxx>
#include <XCAFApp_Application.hxx>
#include <nlohmann/json.hpp>

#include "readers/StepReader.h"
#include "writers/GltfWriter.h"

namespace {

// What one .glb measures. The fields start at zero, so a buffer too short to parse reports its
// byte count and nothing else.
struct Size {
    std::size_t bytes = 0;
    std::size_t accessors = 0;
    std::size_t bufferViews = 0;
    std::size_t json = 0;
};

// Bytes, accessors and buffer views of a .glb in memory.
Size SizeOf(const std::vector<unsigned char>& glb) {
    Size size;
    size.bytes = glb.size();
    // A .glb opens with a 12-byte header and the 8-byte head of its first chunk, so 20 bytes must
    // be there before bytes 12 to 15 can be read.
    if (glb.size() < 20) {
        return size;
    }
    // The chunk length is little-endian: bytes 16, 2, 0, 0 give 16 + 2 * 256 = 528. Each byte is
    // widened before its shift, since a byte of 128 or more shifted by 24 would not fit an int.
    const std::size_t length = std::size_t(glb[12]) | std::size_t(glb[13]) << 8 |
                               std::size_t(glb[14]) << 16 | std::size_t(glb[15]) << 24;
    size.json = length;
    // glTF puts the JSON chunk first, so its text runs from byte 20 for that length.
    const nlohmann::json document =
        nlohmann::json::parse(glb.begin() + 20, glb.begin() + 20 + length, nullptr, false);
    // A key the document lacks counts as an empty array, hence 0.
    size.accessors = document.value("accessors", nlohmann::json::array()).size();
    size.bufferViews = document.value("bufferViews", nlohmann::json::array()).size();
    return size;
}

// Open CASCADE alone: read, mesh with the deflection our reader used, write the glb.
bool OpenCascadeGlb(const std::string& path, const velmscene::StepReport& report,
                    const std::string& out, Size& size) {
    STEPCAFControl_Reader reader;
    velmscene::ConfigureReader(reader);
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) {
        return false;
    }
    Handle(TDocStd_Document) document = velmscene::NewDocument(report.metresPerUnit);
    if (!reader.Transfer(document)) {
        return false;
    }
    // Meshing needs a positive deflection from the report; without one the shapes go to the writer
    // as the transfer left them.
    if (report.linearDeflection > 0) {
        velmscene::MeshShapes(velmscene::FreeShapesOf(document), report.linearDeflection,
                              velmscene::ReadOptions());
    }
    RWGltf_CafWriter writer(out.c_str(), Standard_True);
    // The converter has to be set up before Perform, which applies it while writing. The length
    // unit is passed on only when the report knows it.
    writer.ChangeCoordinateSystemConverter().SetInputCoordinateSystem(RWMesh_CoordinateSystem_Zup);
    if (report.metresPerUnit > 0) {
        writer.ChangeCoordinateSystemConverter().SetInputLengthUnit(report.metresPerUnit);
    }
    TColStd_IndexedDataMapOfStringString metadata;
    const bool written = writer.Perform(document, metadata, Message_ProgressRange());
    // Closed before the result is checked, because the application is shared by the whole process
    // and would otherwise keep the document of a failed write.
    XCAFApp_Application::GetApplication()->Close(document);
    if (!written) {
        return false;
    }
    // The writer leaves its result on disk, so the file is read back to be measured the same way
    // as ours.
    std::ifstream in(out, std::ios::binary);
    size = SizeOf(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}));
    return true;
}

// Called twice per file on one model, plain and then compressed. The options only point at the
// model's extras, so the model must outlive the build.
bool OurGlb(velmscene::Visualization& model, bool compress, Size& size) {
    velmscene::WriteOptions options;
    options.extras = &model.extras;
    options.compress = compress;
    velmscene::GltfFile file;
    std::string error;
    if (!velmscene::BuildGltf(model.exporter, "", file, error, options)) {
        std::fprintf(stderr, "velm-scene: %s\n", error.c_str());
        return false;
    }
    size = SizeOf(velmscene::GlbBytes(file));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string keep;
    int first = 1;
    // DIR must be present for the option to count. With --keep DIR and no file, first equals argc
    // and the usage is printed.
    if (argc > 2 && std::strcmp(argv[1], "--keep") == 0) {
        keep = argv[2];
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: velm_glb_size_bench [--keep DIR] FILE.stp...\n");
        return 1;
    }
    const std::string scratch =
        (std::filesystem::temp_directory_path() / "velm-glb-size-bench.glb").string();
    std::printf("%-34s %12s %6s %12s %6s %6s %12s %6s | %6s %6s %6s\n", "file", "OCCT bytes", "acc",
                "ours bytes", "acc", "views", "compressed", "acc", "bytes", "acc", "compr");
    int failed = 0;
    for (int i = first; i < argc; ++i) {
        const std::string path = argv[i];
        velmscene::Visualization model;
        velmscene::Report read;
        velmscene::StepReport report;
        std::string error;
        bool fileFault = false;
        // This first read only supplies the report, whose unit and deflection the Open CASCADE
        // side needs. The scene is released before the clock starts.
        std::unique_ptr<velmscene::StepScene> scene =
            velmscene::ReadStep(path, velmscene::ReadOptions(), error, fileFault);
        if (!scene) {
            std::fprintf(stderr, "velm-scene: cannot read %s: %s\n", path.c_str(), error.c_str());
            ++failed;
            continue;
        }
        report = scene->report;
        scene.reset();
        Size occt, plain, compressed;
        // With --keep, parts/gear.stp becomes DIR/gear.occt.glb; otherwise each file overwrites
        // the same scratch path.
        const std::string out = keep.empty()
                                    ? scratch
                                    : (std::filesystem::path(keep) /
                                       (std::filesystem::path(path).stem().string() + ".occt.glb"))
                                          .string();
        // The span also takes in reading the finished .glb back and parsing its JSON.
        const auto start = std::chrono::steady_clock::now();
        const bool occtWritten = OpenCascadeGlb(path, report, out, occt);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // The order matters: ReadStepFile fills the model that both OurGlb calls use, and the
        // first failure skips the rest.
        if (!occtWritten ||
            velmscene::ReadStepFile(path, velmscene::ReadOptions(), model, read) !=
                velmscene::Outcome::kDone ||
            !OurGlb(model, false, plain) || !OurGlb(model, true, compressed)) {
            std::fprintf(stderr, "velm-scene: %s: a side failed\n", path.c_str());
            ++failed;
            continue;
        }
        // Ratios are ours over Open CASCADE's, so 1500 bytes against 3000 print 0.50 and less than
        // 1 means ours is smaller. The accessor divisor is at least 1 to avoid dividing by zero.
        std::printf("%-34s %12zu %6zu %12zu %6zu %6zu %12zu %6zu | %6.2f %6.2f %6.2f\n",
                    std::filesystem::path(path).filename().string().c_str(), occt.bytes,
                    occt.accessors, plain.bytes, plain.accessors, plain.bufferViews,
                    compressed.bytes, compressed.accessors,
                    double(plain.bytes) / double(occt.bytes),
                    double(plain.accessors) / double(std::max<std::size_t>(occt.accessors, 1)),
                    double(compressed.bytes) / double(occt.bytes));
        std::printf("%-34s Open CASCADE read, mesh and write: %.2f s\n", "", seconds);
    }
    // With --keep this run never wrote the scratch file; removing a path that does not exist is no
    // error.
    std::filesystem::remove(scratch);
    return failed == 0 ? 0 : 1;
}

// SPDX-License-Identifier: Apache-2.0
// Runs the user guide's reader and writer on one exporter and checks that the writer sees what
// the reader wrote: the plate's face placed 100 along x, its triangles as vertex numbers, the
// note's text, the view and the capture, and the document's unit. Exit status 0 when all of
// it holds.
#include <cstdio>

#include "Guide.h"

namespace {

int g_failures = 0;

// [exporter]
// An exporter belongs to a document, which must outlive it: declared first, the document is
// made before the exporter and destroyed after it. The document carries the model's length
// unit, which the exporter reports to its consumers.
struct Model {
    Model() { document.SetUnit(VELM_UNIT_MILLIMETER); }

    VELMDocument document;
    VELMDefaultVisualizationExporter exporter{document};
};
// [exporter]

void Check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "velm-guide: %s\n", what);
        ++g_failures;
    }
}

} // namespace

int main() {
    Model model;
    VELMDefaultVisualizationExporter& exporter = model.exporter;
    Check(guide::ReadPlate(exporter).IsSuccess(), "the reader's side was refused");
    VELMUnit unit = VELM_UNIT_NONE;
    Check(exporter.GetVisualizationUnit(unit).IsSuccess() && unit == VELM_UNIT_MILLIMETER,
          "the exporter does not report the document's millimetres");

    guide::WrittenScene scene;
    Check(guide::WriteScene(exporter, scene).IsSuccess(), "the writer found no scene");
    Check(scene.faces.size() == 1, "one face expected");
    if (scene.faces.size() == 1) {
        const guide::WorldFace& face = scene.faces[0];
        const std::vector<float> placed = {100, 0, 0, 110, 0, 0, 110, 10, 0, 100, 10, 0};
        const std::vector<int> triangles = {0, 1, 2, 0, 2, 3};
        Check(face.node == "Plate", "the face's node is not Plate");
        Check(face.xyz == placed, "the face is not placed 100 along x");
        Check(face.triangles == triangles, "the triangles are not vertices 0 1 2, 0 2 3");
        for (std::size_t point = 0; point + 2 < face.xyz.size(); point += 3) {
            std::printf("v %g %g %g\n", face.xyz[point], face.xyz[point + 1], face.xyz[point + 2]);
        }
        for (std::size_t corner = 0; corner + 2 < face.triangles.size(); corner += 3) {
            // File formats such as OBJ count vertices from 1.
            std::printf("f %d %d %d\n", face.triangles[corner] + 1, face.triangles[corner + 1] + 1,
                        face.triangles[corner + 2] + 1);
        }
    }
    Check(scene.texts == std::vector<std::string>{"Deburr all edges"}, "the note's text");
    Check(scene.views == std::vector<std::string>{"Top"}, "the view");
    Check(scene.captures == std::vector<std::string>{"Plate from above (camera Above)"},
          "the capture");
    return g_failures == 0 ? 0 : 1;
}

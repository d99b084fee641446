// SPDX-License-Identifier: Apache-2.0
// The typical road through the library, end to end: a reader translates a block with a hole
// and a flatness tolerance on its top face into a scene graph, a view and a capture, and hands
// them to an exporter; a consumer then reads the exporter back through the interfaces alone.
//
//   velm-demo              prints what the consumer finds
//   velm-demo --svg FILE   also draws the annotation, as laid out, into FILE
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <VELMVisualizationRep.h>

#include "AnnotationSvg.h"
#include "DemoConsumer.h"
#include "DemoScene.h"
#include "SceneQueries.h"

int main(int argc, char** argv) {
    std::string svgPath;
    if (argc == 3 && std::strcmp(argv[1], "--svg") == 0 && argv[2][0] != '\0') {
        svgPath = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--svg FILE]\n", argv[0]);
        return 2;
    }

    // A document outlives the exporters that live on it.
    VELMDocument part;
    part.SetUnit(VELM_UNIT_MILLIMETER);
    VELMDefaultVisualizationExporter exporter(part);
    part.SetExportRep(exporter.GetType(), &exporter);
    if (demo::ReadPart(exporter).IsFailure()) {
        std::fprintf(stderr, "velm-demo: the reader could not build the part\n");
        return 1;
    }
    // The same tolerance in a drawing of its own, without the block: the queries tell the two
    // apart.
    VELMDocument drawing;
    drawing.SetUnit(VELM_UNIT_MILLIMETER);
    VELMDefaultVisualizationExporter drawingExporter(drawing);
    drawing.SetExportRep(drawingExporter.GetType(), &drawingExporter);
    if (demo::ReadAnnotationsOnly(drawingExporter).IsFailure()) {
        std::fprintf(stderr, "velm-demo: the reader could not build the drawing\n");
        return 1;
    }

    // From here on only the interface: a consumer cannot tell which exporter filled it.
    VELMVisualizationExporter& consumed = exporter;
    std::vector<demo::Annotation> annotations;
    if (demo::WalkExporter(consumed, annotations).IsFailure()) {
        return 1;
    }
    const demo::QueriedDocument documents[] = {{"part", &part}, {"drawing", &drawing}};
    demo::PrintSceneQueries(documents, 2);

    if (!svgPath.empty()) {
        std::string error;
        if (annotations.empty()) {
            std::fprintf(stderr, "velm-demo: no annotation to draw\n");
            return 1;
        }
        if (!demo::WriteAnnotationSvg(*annotations.front().body, svgPath, error)) {
            std::fprintf(stderr, "velm-demo: %s\n", error.c_str());
            return 1;
        }
        std::printf("\n== Wrote %s: the annotation of %s\n", svgPath.c_str(),
                    annotations.front().nodeName.c_str());
    }
    return 0;
}

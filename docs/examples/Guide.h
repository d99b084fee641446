// SPDX-License-Identifier: Apache-2.0
// The two sides of the user guide (docs/guide.md): a reader filling an exporter and a writer
// reading one back in world space. Every step shown in the guide is a marked region of
// GuideReader.cpp or GuideWriter.cpp.
#pragma once

#include <string>
#include <vector>

#include <VELMVisualizationRep.h>

namespace guide {

// The reader's side: a plate under Root > Geometry, placed by its node's transform, a note
// about it under Root > PMI, and a view and a capture that show the note.
VELMResult ReadPlate(VELMDefaultVisualizationExporter& exporter);

// What the writer collects: each mesh face in world space, its triangles as vertex numbers.
struct WorldFace {
    std::string node;
    std::vector<float> xyz;
    std::vector<int> triangles;
};
struct WrittenScene {
    std::vector<WorldFace> faces;
    std::vector<std::string> texts;
    std::vector<std::string> views;
    std::vector<std::string> captures;
};

// The writer's side: walks any exporter through the interfaces alone.
VELMResult WriteScene(VELMVisualizationExporter& exporter, WrittenScene& scene);

} // namespace guide

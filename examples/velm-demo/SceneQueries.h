#pragma once

#include <VELMVisualizationRep.h>

// The scene queries come with their own header; a build without it prints no query answers.
#if __has_include(<VELMVizUtils.h>)
#include <VELMVizUtils.h>
#define VELM_DEMO_HAS_SCENE_QUERIES 1
#elif __has_include(<VELMVisualizationVizUtils.h>)
#include <VELMVisualizationVizUtils.h>
#define VELM_DEMO_HAS_SCENE_QUERIES 1
#else
#define VELM_DEMO_HAS_SCENE_QUERIES 0
#endif

namespace demo {

// A document as a translation driver sees it, with the label the answers are printed under.
struct QueriedDocument {
    const char* label;
    VELMDocument* document;
};

// Prints what the scene queries answer about each document (whether it holds geometry, or
// annotations only) and whether the environment switches the 3-D representation writer on.
void PrintSceneQueries(const QueriedDocument* documents, int count);

} // namespace demo

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <VELMVisualizationRep.h>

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

// SPDX-License-Identifier: Apache-2.0
#include "SceneQueries.h"

#include <cstdio>

namespace demo {

// Puts two VELMVizUtils queries to each document in array order and prints the answers as true or
// false under its label; a count of zero leaves just the heading and the writer line.
void PrintSceneQueries(const QueriedDocument* documents, int count) {
    std::printf("\n== Scene queries\n");
    for (int index = 0; index < count; ++index) {
        VELMDocument* document = documents[index].document;
        std::printf("%s: HasNoBRepViz %s, HasPmiVizButNoBRepViz %s\n", documents[index].label,
                    VELMVizUtils::HasNoBRepViz(document) ? "true" : "false",
                    VELMVizUtils::HasPmiVizButNoBRepViz(document) ? "true" : "false");
    }
    // Asked once, after the loop, because this query takes no document.
    std::printf("IsKRYD3DRepWriterON %s\n", VELMVizUtils::IsKRYD3DRepWriterON() ? "true" : "false");
}

} // namespace demo

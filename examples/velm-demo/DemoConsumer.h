// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <vector>

#include <VELMVisualizationRep.h>

namespace demo {

// An annotation the walk met: the node that holds it and its body, lent by that node (valid
// while the exporter holds the tree).
struct Annotation {
    std::string nodeName;
    VELMVisualizationPMIBody* body = nullptr;
};

// The consumer: walks any visualization exporter through the interfaces and prints its unit,
// the scene tree (names, body kinds, counts, transforms), then places every leaf's bodies by
// the transforms on its path, reads the annotations' texts (the first reading lays them out)
// and prints each with its anchor, and lists the views and captures. Returns the annotations
// it met, in tree order. FAILURE when the exporter has no scene root.
VELMResult WalkExporter(VELMVisualizationExporter& exporter, std::vector<Annotation>& annotations);

// "%g" of value, with -0 written as 0.
std::string Number(float value);

} // namespace demo

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

#include "VELMVisualizationSceneGraphNode.h"

// What a test reads of a node through its interface, in one call each.

// The number of children; -1 when the node does not say.
inline int ChildCount(const VELMVisualizationSceneGraphNode& node) {
    int count = -1;
    node.GetChildCount(count);
    return count;
}
inline int ChildCount(const VELMVisualizationSceneGraphNode* node) {
    return ChildCount(*node);
}

// The child at index, lent; null when there is none.
inline VELMVisualizationSceneGraphNode* ChildAt(const VELMVisualizationSceneGraphNode* node,
                                                int index) {
    VELMVisualizationSceneGraphNode* child = nullptr;
    node->GetChildAt(index, child);
    return child;
}

// The node's name in UTF-8; empty for a node without a name, or no node.
inline std::string NameOf(const VELMVisualizationSceneGraphNode* node) {
    VELMString name;
    return node && node->GetName(name).IsSuccess() ? name.toUTF8() : std::string();
}

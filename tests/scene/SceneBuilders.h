// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <initializer_list>

#include "VELMVisualizationRep.h"
#include "scene/SceneFixtures.h"

// Short ways to write a tree: Group("PMI", {Leaf("Flatness", Body::kPMI)}). Each returns a
// new node at count 0, for a parent's AddChild or a handle to take at once.
enum class Body { kNone, kMesh, kWire, kPoint, kPMI };

inline VELMDefaultVisualizationSceneGraphNode* Leaf(const char* name, Body body = Body::kNone) {
    auto* node = new VELMDefaultVisualizationSceneGraphNode;
    node->SetName(name);
    switch (body) {
    case Body::kMesh:
        node->SetVisualizationMeshBody(new VELMDefaultVisualizationMeshBody);
        break;
    case Body::kWire:
        node->SetVisualizationWireBody(new VELMDefaultVisualizationWireBody);
        break;
    case Body::kPoint:
        node->SetVisualizationPointBody(new VELMDefaultVisualizationPointBody);
        break;
    case Body::kPMI:
        node->SetVisualizationPMIBody(new TestPMIBody);
        break;
    case Body::kNone:
        break;
    }
    return node;
}

inline VELMDefaultVisualizationSceneGraphNode*
Group(const char* name, std::initializer_list<VELMVisualizationSceneGraphNode*> children) {
    auto* node = new VELMDefaultVisualizationSceneGraphNode;
    node->SetName(name);
    for (VELMVisualizationSceneGraphNode* child : children) {
        node->AddChild(child);
    }
    return node;
}

// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationBody.h"

// Holds one scene graph node pointer for callers to set and read back, unchecked both ways.
VELMVisualizationBody::~VELMVisualizationBody() {
    m_sceneGraphNode = nullptr;
}

VELMResult
VELMVisualizationBody::SetSceneGraphNode(const VELMDefaultVisualizationSceneGraphNode* node) {
    m_sceneGraphNode = node;
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMVisualizationBody::GetSceneGraphNode(const VELMDefaultVisualizationSceneGraphNode*& node) {
    // A null set earlier comes back as null, still with success.
    node = m_sceneGraphNode;
    return VELM_RESULT_SUCCESS;
}

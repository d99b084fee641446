// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationHidden.h"

// Keeps a hidden flag together with a record of whether it was ever set, so an explicit false
// (SUCCESS) differs from no answer (FAILURE).
VELMVisualizationHidden::~VELMVisualizationHidden() = default;
VELMDefaultVisualizationHidden::~VELMDefaultVisualizationHidden() = default;

VELMResult VELMDefaultVisualizationHidden::GetHidden(bool& hidden) const {
    hidden = m_hidden;
    return m_set ? VELM_RESULT_SUCCESS : VELM_RESULT_FAILURE;
}

VELMResult VELMDefaultVisualizationHidden::SetHidden(bool hidden) {
    m_hidden = hidden;
    m_set = true;
    return VELM_RESULT_SUCCESS;
}

// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationViewArray.h"

VELMVisualizationViewArray::~VELMVisualizationViewArray() = default;

// The counted list releases every entry, first to last.
VELMDefaultVisualizationViewArray::~VELMDefaultVisualizationViewArray() = default;

VELMResult VELMDefaultVisualizationViewArray::GetViewCount(int& count) const {
    count = m_views.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationViewArray::GetView(int index,
                                                      VELMVisualizationView*& view) const {
    view = nullptr;
    if (m_views.Count() == 0) {
        return VELM_RESULT_FAILURE;
    }
    if (index < 0 || index >= m_views.Count()) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    view = m_views.Get(index);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationViewArray::AddView(VELMVisualizationView* view) {
    // The list refuses null and raises what it stores.
    return m_views.Add(view);
}

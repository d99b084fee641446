// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationColorsArray.h"

#include <algorithm>
#include <functional>

VELMVisualizationColorsArray::~VELMVisualizationColorsArray() = default;

VELMDefaultVisualizationColorsArray::~VELMDefaultVisualizationColorsArray() {
    // The list is emptied before the first deletion, and sorted so that a color added twice
    // is deleted once.
    VELMDynamicArray<VELMVisualizationColor*> colors;
    colors.Swap(m_colors);
    VELMVisualizationColor** items = colors.Data();
    int count = colors.Count();
    std::sort(items, items + count, std::less<VELMVisualizationColor*>());
    for (int i = 0; i < count; ++i) {
        // Null entries are skipped, and equal pointers are neighbours after sorting: for A, A, B
        // the entries 0 and 2 are deleted.
        if (items[i] && (i == 0 || items[i] != items[i - 1])) {
            delete items[i];
        }
    }
}

VELMResult VELMDefaultVisualizationColorsArray::GetColors(const VELMVisualizationColor**& colors,
                                                          int& count) {
    colors = nullptr;
    count = 0;
    if (m_colors.Count() == 0) {
        return VELM_RESULT_FAILURE;
    }
    count = m_colors.Count();
    // Points into the array's own storage, so the caller must not free it, and a later AddColor
    // may move it.
    colors = const_cast<const VELMVisualizationColor**>(m_colors.Data());
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationColorsArray::AddColor(VELMVisualizationColor* color) {
    return m_colors.Add(color);
}

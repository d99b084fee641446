// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationLineDefinitionArray.h"

VELMVisualizationLineDefinitionArray::~VELMVisualizationLineDefinitionArray() = default;

VELMDefaultVisualizationLineDefinitionArray::~VELMDefaultVisualizationLineDefinitionArray() =
    default;

VELMResult VELMDefaultVisualizationLineDefinitionArray::GetLineDefinitionData(
    VELMVisualizationLineFormat& format, const int*& data, int& count) {
    format = VIZ_LINE_FORMAT_UNDEFINED;
    data = nullptr;
    count = 0;
    if (m_format == VIZ_LINE_FORMAT_UNDEFINED || m_indices.Count() == 0) {
        return VELM_RESULT_FAILURE;
    }
    format = m_format;
    data = m_indices.Data();
    count = m_indices.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationLineDefinitionArray::SetLineDefinitionData(
    VELMVisualizationLineFormat format, const int* const data, int count) {
    if (format == VIZ_LINE_FORMAT_UNDEFINED || count < 0 || (count > 0 && !data)) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    // Built aside and swapped in: data may be the stored integers, and a failed copy must leave
    // the old definition in place.
    VELMDynamicArray<int> indices;
    if (indices.Append(data, count).IsFailure()) {
        return VELM_RESULT_FAILURE;
    }
    // After the swap the old integers belong to the local array and go away on return, so a
    // pointer lent earlier by GetLineDefinitionData must not be used any more. The format changes
    // only after the copy has succeeded, which keeps it matched to the integers.
    m_indices.Swap(indices);
    m_format = format;
    return VELM_RESULT_SUCCESS;
}

// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationCaptureArray.h"

// Keeps captures in a counted list and hands them out by zero-based index. Adding is left to the
// list, whose result goes straight back to the caller.
VELMVisualizationCaptureArray::~VELMVisualizationCaptureArray() = default;

VELMDefaultVisualizationCaptureArray::~VELMDefaultVisualizationCaptureArray() = default;

VELMResult VELMDefaultVisualizationCaptureArray::GetCaptureCount(int& count) const {
    count = m_captures.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult
VELMDefaultVisualizationCaptureArray::GetCapture(int index,
                                                 VELMVisualizationCapture*& capture) const {
    capture = nullptr;
    // An empty list gives a failure for any index, even -1. With two captures, index 2 is an
    // invalid argument instead.
    if (m_captures.Count() == 0) {
        return VELM_RESULT_FAILURE;
    }
    if (index < 0 || index >= m_captures.Count()) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    capture = m_captures.Get(index);
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationCaptureArray::AddCapture(VELMVisualizationCapture* capture) {
    // The list refuses null and raises what it stores.
    return m_captures.Add(capture);
}

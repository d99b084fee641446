// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationPIDArray.h"

#include "foundation/VELMOwnership.h"

VELMVisualizationPIDArray::~VELMVisualizationPIDArray() = default;

VELMDefaultVisualizationPIDArray::~VELMDefaultVisualizationPIDArray() = default;

VELMResult VELMDefaultVisualizationPIDArray::GetPIDCount(int& count) const {
    count = m_pids.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationPIDArray::GetPID(int index, VELMString& pid) const {
    pid = VELMString();
    // An empty list answers FAILURE whatever the index; with entries present, an index for which
    // Get finds nothing answers INVALID_ARGUMENT. In both cases pid has already been reset.
    if (m_pids.Count() == 0) {
        return VELM_RESULT_FAILURE;
    }
    const VELMString* stored = m_pids.Get(index);
    if (!stored) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    return VELMCopyStringOut(*stored, pid);
}

VELMResult VELMDefaultVisualizationPIDArray::AddPID(const VELMString& pid) {
    if (pid.length() == 0) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    return m_pids.Add(pid);
}

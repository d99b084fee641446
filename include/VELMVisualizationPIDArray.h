// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// An ordered list of persistent identifiers (PIDs) of model entities, kept as strings.
class VELM_VISREP_API VELMVisualizationPIDArray : public VELMVisualizationDataArray {
public:
    VELMVisualizationPIDArray(const VELMVisualizationPIDArray&) = delete;
    VELMVisualizationPIDArray& operator=(const VELMVisualizationPIDArray&) = delete;
    ~VELMVisualizationPIDArray() override;

    // The number of PIDs; SUCCESS also for 0.
    virtual VELMResult GetPIDCount(int& count) const = 0;
    // Copies PID index into pid, which is emptied first. FAILURE for an empty array whatever
    // the index, INVALID_ARGUMENT for an index outside 0..count-1.
    virtual VELMResult GetPID(int index, VELMString& pid) const = 0;

protected:
    VELMVisualizationPIDArray() = default;
};

// An ordered list of persistent identifiers, copied in and out as strings.
class VELM_VISREP_API VELMDefaultVisualizationPIDArray : public VELMVisualizationPIDArray {
public:
    VELMDefaultVisualizationPIDArray() = default;
    ~VELMDefaultVisualizationPIDArray() override;

    VELMResult GetPIDCount(int& count) const override;
    VELMResult GetPID(int index, VELMString& pid) const override;

    // Appends a copy of pid; duplicates are kept. INVALID_ARGUMENT for an empty pid, FAILURE
    // when memory runs out; nothing is stored then.
    virtual VELMResult AddPID(const VELMString& pid);

private:
    VELMDynamicArray<VELMString> m_pids;
};

using VELMVisualizationPIDArrayHandle = VELMHandle<VELMVisualizationPIDArray>;
using VELMDefaultVisualizationPIDArrayHandle = VELMHandle<VELMDefaultVisualizationPIDArray>;

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMReferenceCount.h"
#include "VELMVisualizationRepExport.h"

// Common base of every array class of the library: a counted object with nothing of its own.
class VELM_VISREP_API VELMVisualizationDataArray : public VELMReferenceCount {
public:
    ~VELMVisualizationDataArray() override;

protected:
    VELMVisualizationDataArray() : VELMReferenceCount(0) {}
    VELMVisualizationDataArray(const VELMVisualizationDataArray&) = default;
    VELMVisualizationDataArray& operator=(const VELMVisualizationDataArray&) = default;
};

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMReferenceCount.h"
#include "VELMVisualizationRepExport.h"

// Common base of the data primitives: a counted object with nothing of its own.
class VELM_VISREP_API VELMVisualizationDataPrimitive : public VELMReferenceCount {
public:
    ~VELMVisualizationDataPrimitive() override;

protected:
    VELMVisualizationDataPrimitive() : VELMReferenceCount(0) {}
    VELMVisualizationDataPrimitive(const VELMVisualizationDataPrimitive&) = default;
    VELMVisualizationDataPrimitive& operator=(const VELMVisualizationDataPrimitive&) = default;
};

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMReferenceCount.h"
#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationRepExport.h"

// Base of the attributes that can name their type: transform and bounding volume.
class VELM_VISREP_API VELMVisualizationAttribute : public VELMReferenceCount {
public:
    ~VELMVisualizationAttribute() override;

    // Writes the attribute's type name, one of the constants below.
    virtual VELMResult GetType(VELMString& type) = 0;

    static const VELMString VELM_VIS_ATTR_BOUNDINGVOLUME;
    static const VELMString VELM_VIS_ATTR_COLOR;
    static const VELMString VELM_VIS_ATTR_FONT;
    static const VELMString VELM_VIS_ATTR_HIDDEN;
    static const VELMString VELM_VIS_ATTR_TRANSFORM;

protected:
    VELMVisualizationAttribute() : VELMReferenceCount(0) {}
    VELMVisualizationAttribute(const VELMVisualizationAttribute&) = default;
    VELMVisualizationAttribute& operator=(const VELMVisualizationAttribute&) = default;
};

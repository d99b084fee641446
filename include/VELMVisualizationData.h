// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMResult.h"
#include "VELMString.h"
#include "VELMVisualizationObject.h"
#include "VELMVisualizationRepExport.h"

// A displayable leaf (point set, wire, polyline, mesh, text) that names its kind.
class VELM_VISREP_API VELMVisualizationData : public VELMVisualizationObject {
public:
    VELMVisualizationData() = default;
    ~VELMVisualizationData() override;

    // Writes the kind: one of the constants below.
    virtual VELMResult GetType(VELMString& type) = 0;

    // The kinds, for consumers to tell primitives apart; the library never compares them.
    static const VELMString VELM_VIS_DATA_POINTS;
    static const VELMString VELM_VIS_DATA_WIRE;
    static const VELMString VELM_VIS_DATA_POLYLINE;
    static const VELMString VELM_VIS_DATA_MESH;
    static const VELMString VELM_VIS_DATA_TEXT;
};

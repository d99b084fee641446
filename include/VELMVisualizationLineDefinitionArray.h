// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMResult.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// How the points of a polyline are joined into lines: one format code and one list of
// integers, each the offset of a point's x coordinate in the polyline's coordinates (three
// times the point's number). The array only stores them.
class VELM_VISREP_API VELMVisualizationLineDefinitionArray : public VELMVisualizationDataArray {
public:
    // Stored as a plain int, so any code round-trips. 0 stands for no definition; the frame
    // text layout joins the listed points into one chain and closes it for codes 2 and 3. Any
    // further meaning is an agreement between the readers and the consumers of polylines.
    enum VELMVisualizationLineFormat : int {
        VIZ_LINE_FORMAT_UNDEFINED = 0,
    };

    VELMVisualizationLineDefinitionArray(const VELMVisualizationLineDefinitionArray&) = delete;
    VELMVisualizationLineDefinitionArray&
    operator=(const VELMVisualizationLineDefinitionArray&) = delete;
    ~VELMVisualizationLineDefinitionArray() override;

    // Lends the definition: its format, its integers in the array's own storage (valid until
    // the next change) and their count. FAILURE, with 0, null and 0, when no format or no
    // integer is stored.
    virtual VELMResult GetLineDefinitionData(VELMVisualizationLineFormat& format, const int*& data,
                                             int& count) = 0;

protected:
    VELMVisualizationLineDefinitionArray() = default;

    VELMVisualizationLineFormat m_format = VIZ_LINE_FORMAT_UNDEFINED;
    VELMDynamicArray<int> m_indices;
};

// A format code and the list of integers that join a polyline's points into lines.
class VELM_VISREP_API VELMDefaultVisualizationLineDefinitionArray
    : public VELMVisualizationLineDefinitionArray {
public:
    VELMDefaultVisualizationLineDefinitionArray() = default;
    ~VELMDefaultVisualizationLineDefinitionArray() override;

    VELMResult GetLineDefinitionData(VELMVisualizationLineFormat& format, const int*& data,
                                     int& count) override;

    // Replaces the whole definition by format and a copy of count integers from data, which
    // may be the array's own integers; data is not read when count is 0. INVALID_ARGUMENT for
    // format 0, a negative count or a null data with a positive count, FAILURE when memory
    // runs out; the stored definition is then unchanged.
    virtual VELMResult SetLineDefinitionData(VELMVisualizationLineFormat format,
                                             const int* const data, int count);
};

using VELMVisualizationLineDefinitionArrayHandle = VELMHandle<VELMVisualizationLineDefinitionArray>;
using VELMDefaultVisualizationLineDefinitionArrayHandle =
    VELMHandle<VELMDefaultVisualizationLineDefinitionArray>;

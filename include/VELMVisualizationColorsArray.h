// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMResult.h"
#include "VELMVisualizationColor.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationRepExport.h"

// An ordered list of colors that the array owns outright: it deletes them when it is
// destroyed, whatever their reference counts. No class of the library holds one, and it has
// no handle class.
class VELM_VISREP_API VELMVisualizationColorsArray : public VELMVisualizationDataArray {
public:
    VELMVisualizationColorsArray(const VELMVisualizationColorsArray&) = delete;
    VELMVisualizationColorsArray& operator=(const VELMVisualizationColorsArray&) = delete;
    // Releases the pointer storage only; deleting the colors is the default class's work.
    ~VELMVisualizationColorsArray() override;

    // Lends the list: count colors from colors[0] on, null entries included, in the array's own
    // storage, valid until the next AddColor. FAILURE, with null and 0, when the list is empty.
    virtual VELMResult GetColors(const VELMVisualizationColor**& colors, int& count) = 0;

protected:
    VELMVisualizationColorsArray() = default;

    VELMDynamicArray<VELMVisualizationColor*> m_colors;
};

// A list of colors that it owns outright: it deletes them, not counting, when it goes.
class VELM_VISREP_API VELMDefaultVisualizationColorsArray : public VELMVisualizationColorsArray {
public:
    VELMDefaultVisualizationColorsArray() = default;
    // Deletes every non-null color of the list once, then empties the list.
    ~VELMDefaultVisualizationColorsArray() override;

    VELMResult GetColors(const VELMVisualizationColor**& colors, int& count) override;

    // Takes over color, null included, without raising it: the array deletes it when the array
    // is destroyed, so the caller keeps no other reference to it. FAILURE only when memory runs
    // out; the color then stays the caller's.
    // Trap: the array deletes the color whatever its count. A color also held elsewhere (by a
    // mesh, an attribute set or a handle) is freed under that holder when the array goes, and
    // the holder's later release touches freed memory. Give the array colors of its own.
    virtual VELMResult AddColor(VELMVisualizationColor* color);
};

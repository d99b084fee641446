// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMDynamicArray.h"
#include "VELMResult.h"
#include "VELMVisualizationDataArray.h"
#include "VELMVisualizationHandle.h"
#include "VELMVisualizationRepExport.h"

// The connectivity of a mesh: an ordered list of entries, each a format code and a list of at
// least three integers. The array stores, counts and hands them out; it interprets neither the
// codes nor the integers and does not check them against the mesh's points.
class VELM_VISREP_API VELMVisualizationTessellationArray : public VELMVisualizationDataArray {
public:
    // Stored as a plain int, so any code round-trips. 0 stands for no format; every other code
    // is an agreement between the readers that build meshes and the consumers that draw them.
    enum VELMVisualizationTessellationFormat : int {
        VIZ_TESSELLATION_FORMAT_UNDEFINED = 0,
        // Three integers per triangle, in the source's winding order, each the offset of a
        // vertex's x coordinate in the mesh's points (3 x the vertex number), as every other
        // index into a coordinate list of the model.
        VIZ_TESSELLATION_FORMAT_TRIANGLE_LIST = 1,
    };

    VELMVisualizationTessellationArray(const VELMVisualizationTessellationArray&) = delete;
    VELMVisualizationTessellationArray&
    operator=(const VELMVisualizationTessellationArray&) = delete;
    ~VELMVisualizationTessellationArray() override;

    // The number of entries; SUCCESS also for 0.
    virtual VELMResult GetTessellationCount(int& count) const = 0;
    // Lends entry index: its format, its integers (null when it has none) and their count, in
    // the entry's own storage. On any failure format is 0, data null and count 0: FAILURE for
    // an array without entries, INVALID_ARGUMENT for an index outside 0..count-1.
    virtual VELMResult GetTessellationData(int index, VELMVisualizationTessellationFormat& format,
                                           const int*& data, int& count) const = 0;

protected:
    VELMVisualizationTessellationArray() = default;
};

// Tessellation entries, each a format code and an integer list that the array owns outright.
class VELM_VISREP_API VELMDefaultVisualizationTessellationArray
    : public VELMVisualizationTessellationArray {
public:
    VELMDefaultVisualizationTessellationArray() = default;
    // Deletes every entry's list, adopted ones included; a list adopted twice is deleted once.
    ~VELMDefaultVisualizationTessellationArray() override;

    VELMResult GetTessellationCount(int& count) const override;
    VELMResult GetTessellationData(int index, VELMVisualizationTessellationFormat& format,
                                   const int*& data, int& count) const override;

    // Adopts data: the array keeps the pointer itself and deletes the list when it is destroyed,
    // so the caller creates it with new and never deletes it; later changes the caller makes
    // to it show through GetTessellationData. INVALID_ARGUMENT for format 0, a null list or one
    // of fewer than 3 integers, FAILURE when memory runs out; the list then stays the caller's
    // and the array is unchanged.
    virtual VELMResult AddTessellationData(VELMVisualizationTessellationFormat format,
                                           VELMDynamicArray<int>* data);
    // Copies count integers from data into a new entry. INVALID_ARGUMENT for format 0, a null
    // data or a count below 3, FAILURE when memory runs out; the array is then unchanged.
    virtual VELMResult AddTessellationData(VELMVisualizationTessellationFormat format,
                                           const int* const data, int count);

private:
    // Appends one entry that the array then owns; FAILURE, and nothing stored, when memory
    // runs out or the entries cannot grow further.
    VELMResult Append(int format, VELMDynamicArray<int>* entry);

    VELMDynamicArray<int> m_formats;
    // Owned outright, not counted: the array deletes each list when it is destroyed.
    VELMDynamicArray<VELMDynamicArray<int>*> m_entries;
};

using VELMVisualizationTessellationArrayHandle = VELMHandle<VELMVisualizationTessellationArray>;
using VELMDefaultVisualizationTessellationArrayHandle =
    VELMHandle<VELMDefaultVisualizationTessellationArray>;

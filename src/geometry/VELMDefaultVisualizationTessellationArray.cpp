// SPDX-License-Identifier: Apache-2.0
#include "VELMVisualizationTessellationArray.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <new>

namespace {
constexpr int kMinimumEntryIntegers = 3;

// Room for one more element, growing geometrically as Add would; false when the array cannot
// grow further or memory runs out.
template <class T> bool MakeRoomForOne(VELMDynamicArray<T>& array) {
    int count = array.Count();
    if (count < array.Capacity()) {
        return true;
    }
    // At the largest int, count + 1 would overflow, so -1 is passed instead. The comparison below
    // then fails whatever capacity comes back, because no int is greater than that count.
    int capacity = velmArrayGrownCapacity(array.Capacity(),
                                          count == std::numeric_limits<int>::max() ? -1 : count + 1,
                                          static_cast<int>(sizeof(T)));
    return capacity > count && array.Reserve(capacity).IsSuccess();
}
} // namespace

VELMVisualizationTessellationArray::~VELMVisualizationTessellationArray() = default;

VELMDefaultVisualizationTessellationArray::~VELMDefaultVisualizationTessellationArray() {
    // Sorting brings repeated adoptions of one list together, so each is deleted once.
    VELMDynamicArray<int>** entries = m_entries.Data();
    int count = m_entries.Count();
    // std::less gives pointers a total order, which the plain < operator does not promise for
    // separate allocations.
    std::sort(entries, entries + count, std::less<VELMDynamicArray<int>*>());
    for (int i = 0; i < count; ++i) {
        if (i == 0 || entries[i] != entries[i - 1]) {
            delete entries[i];
        }
    }
    m_entries.Clear();
}

VELMResult VELMDefaultVisualizationTessellationArray::GetTessellationCount(int& count) const {
    count = m_entries.Count();
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationTessellationArray::GetTessellationData(
    int index, VELMVisualizationTessellationFormat& format, const int*& data, int& count) const {
    format = VIZ_TESSELLATION_FORMAT_UNDEFINED;
    data = nullptr;
    count = 0;
    int entries = m_entries.Count();
    // Differing lengths could pair a format with the wrong list, so they count as a failure. The
    // test comes before the index check, so an empty array answers FAILURE for any index.
    if (entries == 0 || entries != m_formats.Count()) {
        return VELM_RESULT_FAILURE;
    }
    if (index < 0 || index >= entries) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    const VELMDynamicArray<int>* entry = m_entries[index];
    if (!entry) {
        return VELM_RESULT_FAILURE;
    }
    count = entry->Count();
    data = count > 0 ? entry->Data() : nullptr;
    format = static_cast<VELMVisualizationTessellationFormat>(m_formats[index]);
    return VELM_RESULT_SUCCESS;
}

// Ownership of data passes to the array only on success. After any other result nothing was
// stored, and the caller still has to delete the list.
VELMResult VELMDefaultVisualizationTessellationArray::AddTessellationData(
    VELMVisualizationTessellationFormat format, VELMDynamicArray<int>* data) {
    if (format == VIZ_TESSELLATION_FORMAT_UNDEFINED || !data ||
        data->Count() < kMinimumEntryIntegers) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    return Append(format, data);
}

VELMResult VELMDefaultVisualizationTessellationArray::AddTessellationData(
    VELMVisualizationTessellationFormat format, const int* const data, int count) {
    if (format == VIZ_TESSELLATION_FORMAT_UNDEFINED || !data || count < kMinimumEntryIntegers) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    VELMDynamicArray<int>* entry = new (std::nothrow) VELMDynamicArray<int>;
    if (!entry) {
        return VELM_RESULT_FAILURE;
    }
    VELMResult result = entry->Append(data, count);
    if (result.IsSuccess()) {
        result = Append(format, entry);
    }
    // On failure the new list was not stored, so it is still owned here and would leak without the
    // delete.
    if (result.IsFailure()) {
        delete entry;
        return VELM_RESULT_FAILURE;
    }
    return VELM_RESULT_SUCCESS;
}

VELMResult VELMDefaultVisualizationTessellationArray::Append(int format,
                                                             VELMDynamicArray<int>* entry) {
    // Room in both sequences first, so that the two appends cannot fail halfway.
    if (!MakeRoomForOne(m_formats) || !MakeRoomForOne(m_entries)) {
        return VELM_RESULT_FAILURE;
    }
    // The results need no check because the room is already there. Had the second reservation
    // failed, the first sequence would merely have spare capacity, and the two counts would still
    // agree.
    m_formats.Add(format);
    m_entries.Add(entry);
    return VELM_RESULT_SUCCESS;
}

#pragma once

#include "VELMDynamicArray.h"
#include "VELMVisualizationLineSegment.h"

// Puts segments[first..last] in ascending order of their start positions along the reference
// direction (the operators of VELMVisualizationLineSegment), in place; last == -1 stands for
// Count() - 1. Ranges outside the array are left alone. The partition tests with <=, which
// allows the tolerance, and the two-element step with >, which does not, so segments whose
// start positions lie within the tolerance of each other end in no defined relative order.
//
// Internal to the bodies subsystem: the PMI text layout orders its frame lines with it.

namespace velm_bodies {
inline void SwapSegments(VELMDynamicArray<VELMVisualizationLineSegment>& segments, int a, int b) {
    VELMVisualizationLineSegment held(segments[a]);
    segments[a] = segments[b];
    segments[b] = held;
}

// first and last are valid indices here or first >= last; -1 has no special meaning, so the
// empty range left of a pivot at index 0 stays empty instead of standing for the whole array.
inline void SortSegmentRange(VELMDynamicArray<VELMVisualizationLineSegment>& segments, int first,
                             int last) {
    while (first < last) {
        if (last == first + 1) {
            if (segments[first] > segments[last]) {
                SwapSegments(segments, first, last);
            }
            return;
        }
        // middle pivot: (first + last) / 2 without the overflow of the sum
        int mid = first + (last - first) / 2;
        SwapSegments(segments, first, mid);
        int boundary = first;
        for (int i = first + 1; i <= last; ++i) {
            if (segments[i] <= segments[first]) {
                ++boundary;
                SwapSegments(segments, boundary, i);
            }
        }
        SwapSegments(segments, first, boundary);
        // The two sides are independent, so recursing into the smaller one and looping on the
        // larger gives the same order with a stack depth of log2(count) at most.
        if (boundary - first < last - boundary) {
            SortSegmentRange(segments, first, boundary - 1);
            first = boundary + 1;
        } else {
            SortSegmentRange(segments, boundary + 1, last);
            last = boundary - 1;
        }
    }
}
} // namespace velm_bodies

inline void VELMSortLineSegments(VELMDynamicArray<VELMVisualizationLineSegment>& segments,
                                 int first = 0, int last = -1) {
    int count = segments.Count();
    if (last == -1) {
        last = count - 1;
    }
    if (first < 0 || last < -1 || last >= count) {
        return;
    }
    velm_bodies::SortSegmentRange(segments, first, last);
}

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

#include "VELMDynamicArray.h"
#include "VELMVisualizationLineSegment.h"

// Puts segments[first..last] in ascending order of their start positions along the reference
// direction (the operators of VELMVisualizationLineSegment), in place; last == -1 stands for
// Count() - 1. Ranges outside the array are left alone. The partition tests with <=, which
// allows the tolerance, and the two-element step with >, which does not, so segments whose
// start positions lie within the tolerance of each other end in no defined relative order.
//
// The quicksort turns quadratic when many segments lie within the tolerance of each other (a
// corrupt or hostile frame of thousands of identical lines): each partition then splits off
// one segment. So it may spend a budget of comparisons, some sixty per segment more than any
// balanced sort needs; what is left unsorted when the budget runs out is ordered by a heapsort
// on the exact positions. Every input the quicksort sorts within its budget keeps exactly the
// order it has always had; only among segments within the tolerance of each other can the
// order differ, and there any order is right.
//
// Internal to the bodies subsystem: the PMI text layout orders its frame lines with it.

namespace velm_bodies {
inline void SwapSegments(VELMDynamicArray<VELMVisualizationLineSegment>& segments, int a, int b) {
    // A segment swapped with itself stays as it is: the partition does that for every line
    // already in place, and three copies of a segment each time would be wasted.
    if (a == b) {
        return;
    }
    VELMVisualizationLineSegment held(segments[a]);
    segments[a] = segments[b];
    segments[b] = held;
}

// Moves segments[first + root] down the max-heap of the count segments from first, with the
// exact order of operator>.
inline void SiftDown(VELMDynamicArray<VELMVisualizationLineSegment>& segments, int first, int root,
                     int count) {
    for (;;) {
        int child = 2 * root + 1;
        if (child >= count) {
            return;
        }
        if (child + 1 < count && segments[first + child + 1] > segments[first + child]) {
            ++child;
        }
        if (!(segments[first + child] > segments[first + root])) {
            return;
        }
        SwapSegments(segments, first + root, first + child);
        root = child;
    }
}

// O(n log n) on every input, and O(n) when all positions are equal; any comparison answers,
// NaN included, keep it inside the range.
inline void HeapSortSegmentRange(VELMDynamicArray<VELMVisualizationLineSegment>& segments,
                                 int first, int last) {
    const int count = last - first + 1;
    for (int root = count / 2 - 1; root >= 0; --root) {
        SiftDown(segments, first, root, count);
    }
    for (int end = count - 1; end > 0; --end) {
        SwapSegments(segments, first, first + end);
        SiftDown(segments, first, 0, end);
    }
}

// first and last are valid indices here or first >= last; -1 has no special meaning, so the
// empty range left of a pivot at index 0 stays empty instead of standing for the whole array.
// budget: the comparisons the partitions may still make.
inline void SortSegmentRange(VELMDynamicArray<VELMVisualizationLineSegment>& segments, int first,
                             int last, std::int64_t& budget) {
    while (first < last) {
        if (last == first + 1) {
            if (segments[first] > segments[last]) {
                SwapSegments(segments, first, last);
            }
            return;
        }
        if (budget < last - first) {
            HeapSortSegmentRange(segments, first, last);
            return;
        }
        budget -= last - first;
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
            SortSegmentRange(segments, first, boundary - 1, budget);
            first = boundary + 1;
        } else {
            SortSegmentRange(segments, boundary + 1, last, budget);
            last = boundary - 1;
        }
    }
}

// The partitions' comparisons for count segments: 2 log2(count) + 64 a segment, where a
// balanced quicksort needs about 1.4 log2(count), and a run of k segments within the tolerance
// of each other costs about k / 2 a segment more.
inline std::int64_t SortBudget(int count) {
    std::int64_t perSegment = 64;
    for (int n = count; n > 1; n /= 2) {
        perSegment += 2;
    }
    return perSegment * count;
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
    std::int64_t budget = velm_bodies::SortBudget(last - first + 1);
    velm_bodies::SortSegmentRange(segments, first, last, budget);
}

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cmath>

#include "VELMPointf.h"

// What the camera, the view and the capture share: the axis rule and the copy of a stored
// triple out.

// The rule that an origin and two directions must meet to be stored as an axis: every
// component finite, and the directions at an angle above 0, compared exactly. Directions that
// point the same way (a zero direction among them) are refused; opposite ones are accepted.
inline bool VELMIsAcceptableAxis(const VELMPointf& origin, const VELMVectorf& firstDirection,
                                 const VELMVectorf& secondDirection) {
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(origin[i]) || !std::isfinite(firstDirection[i]) ||
            !std::isfinite(secondDirection[i])) {
            return false;
        }
    }
    return firstDirection.AngleTo(secondDirection) > 0.0;
}

// Writes the three components of a stored point or vector to to[0..2].
template <class Triple> void VELMWriteTriple(const Triple& from, float* to) {
    to[0] = from[0];
    to[1] = from[1];
    to[2] = from[2];
}

#pragma once

#include <cmath>

#include "VELMPointf.h"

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

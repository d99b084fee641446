// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cfloat>
#include <cmath>

// double to float as the hardware rounds it. Beyond float range that is an infinity, which a
// plain cast leaves undefined; NaN stays NaN. Frame geometry may hold anything a reader wrote.
inline float VELMNarrowToFloat(double x) {
    // FLT_MAX plus half its last unit: from here on, round-to-nearest gives infinity.
    constexpr double kOverflow = static_cast<double>(FLT_MAX) + 0x1p103;
    if (x >= kOverflow || x <= -kOverflow) {
        return x > 0 ? HUGE_VALF : -HUGE_VALF;
    }
    return static_cast<float>(x);
}

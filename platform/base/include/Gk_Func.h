// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMBaseExport.h"

namespace Gk_Def {
// The global tolerance of tolerant comparisons.
constexpr double FuzzReal = 1.0e-10;
} // namespace Gk_Def

namespace Gk_Func {
// |a - b| <= tolerance, in the precision of the arguments. False when either is NaN.
inline bool equal(double a, double b, double tolerance) {
    double difference = a - b;
    return (difference < 0 ? -difference : difference) <= tolerance;
}
inline bool equal(float a, float b, float tolerance) {
    float difference = a - b;
    return (difference < 0 ? -difference : difference) <= tolerance;
}
// a <= b + tolerance. False when either is NaN.
inline bool lesseq(double a, double b, double tolerance) {
    return a <= b + tolerance;
}
inline bool lesseq(float a, float b, float tolerance) {
    return a <= b + tolerance;
}
} // namespace Gk_Func

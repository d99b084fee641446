// SPDX-License-Identifier: Apache-2.0
#pragma once

// Length unit of a document or a visualization. Stored as a plain int, so any value
// round-trips; 0 means that no unit is known.
enum VELMUnit : int {
    VELM_UNIT_NONE = 0,
    VELM_UNIT_MICROMETER = 1,
    VELM_UNIT_MILLIMETER = 2,
    VELM_UNIT_CENTIMETER = 3,
    VELM_UNIT_METER = 4,
    VELM_UNIT_INCH = 5,
    VELM_UNIT_FOOT = 6,
};

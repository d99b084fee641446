// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Floats as their bits, for comparisons where -0 differs from 0 and a NaN equals itself.
inline std::uint32_t Bits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline std::vector<std::uint32_t> Bits(const std::vector<float>& floats) {
    std::vector<std::uint32_t> bits(floats.size());
    if (!floats.empty()) {
        std::memcpy(bits.data(), floats.data(), floats.size() * sizeof(float));
    }
    return bits;
}

inline float FromBits(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

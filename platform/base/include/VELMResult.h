// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

// Status codes returned by every operation. Values travel through reference parameters.
constexpr std::int32_t VELM_RESULT_SUCCESS = 0;
constexpr std::int32_t VELM_RESULT_ALREADY_TRANSFORMED = 1;
constexpr std::int32_t VELM_RESULT_FAILURE = 0x1000001;
constexpr std::int32_t VELM_RESULT_NOT_IMPLEMENTED = 0x1000005;
constexpr std::int32_t VELM_RESULT_NOT_AVAILABLE = 0x1000008;
constexpr std::int32_t VELM_RESULT_INVALID_ARGUMENT = 0x100000b;

// A result code. Code 0 alone is success. Combining results with &= keeps the first failure.
class VELMResult {
public:
    VELMResult(std::int32_t code = VELM_RESULT_SUCCESS) : m_code(code) {}

    VELMResult& operator=(std::int32_t code) {
        m_code = code;
        return *this;
    }
    operator std::int32_t() const { return m_code; }

    bool IsSuccess() const { return m_code == VELM_RESULT_SUCCESS; }
    bool IsFailure() const { return !IsSuccess(); }

    // Once a failure has been combined in, later results leave it in place.
    VELMResult& operator&=(const VELMResult& other) {
        if (IsSuccess()) {
            m_code = other.m_code;
        }
        return *this;
    }

private:
    std::int32_t m_code;
};

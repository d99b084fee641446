// SPDX-License-Identifier: Apache-2.0
#include "VELMEnvironment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

// Reads an environment variable as a decimal int, accepting an optional sign followed by digits
// alone. The value is assigned only on success, so a caller can preset a default.
VELMResult VELMEnvironment::GetVariable(const char* name, int& value) {
    if (!name || !*name) {
        return VELM_RESULT_INVALID_ARGUMENT;
    }
    const char* text = std::getenv(name);
    if (!text) {
        return VELM_RESULT_FAILURE;
    }
    // strtol alone would accept leading blanks and stop at trailing junk: check the form first.
    const char* digits = (*text == '+' || *text == '-') ? text + 1 : text;
    if (*digits == '\0') {
        return VELM_RESULT_FAILURE;
    }
    for (const char* c = digits; *c; ++c) {
        if (*c < '0' || *c > '9') {
            return VELM_RESULT_FAILURE;
        }
    }
    // strtol sets errno on overflow but does not clear it, so an older ERANGE would look like a
    // failure here.
    errno = 0;
    long parsed = std::strtol(text, nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) {
        return VELM_RESULT_FAILURE;
    }
    value = static_cast<int>(parsed);
    return VELM_RESULT_SUCCESS;
}

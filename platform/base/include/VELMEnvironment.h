// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMBaseExport.h"
#include "VELMResult.h"

class VELM_BASE_API VELMEnvironment {
public:
    // Reads an environment variable as a decimal integer: an optional sign and digits, nothing
    // else, within int range. On success writes value and returns code 0; otherwise returns
    // FAILURE (INVALID_ARGUMENT for a null name) and leaves value as it was.
    static VELMResult GetVariable(const char* name, int& value);
};

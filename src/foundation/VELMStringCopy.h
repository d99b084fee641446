// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "VELMString.h"

// Copies source into target without letting a failed allocation escape: false, with target as
// it was, when memory runs out. Every string setter and getter of the library copies through it.
// The assignment itself gives that guarantee (a string whose assignment throws is left as it
// was), and copies the characters once, into the target's own room when they fit.
inline bool VELMCopyString(const VELMString& source, VELMString& target) noexcept {
    try {
        target = source;
        return true;
    } catch (...) {
        return false;
    }
}

#pragma once

#include <utility>

#include "VELMString.h"

// Copies source into target without letting a failed allocation escape: false, with target as
// it was, when memory runs out. Every string setter and getter of the library copies through it.
inline bool VELMCopyString(const VELMString& source, VELMString& target) noexcept {
    try {
        VELMString copy(source);
        target = std::move(copy);
        return true;
    } catch (...) {
        return false;
    }
}

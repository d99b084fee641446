// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <ostream>

#include "VELMReferenceCount.h"
#include "VELMResult.h"

// Lets GoogleTest print result codes by value.
inline void PrintTo(const VELMResult& result, std::ostream* os) {
    *os << "VELMResult(0x" << std::hex << static_cast<std::int32_t>(result) << std::dec << ")";
}

// A library object that counts its destructions, so that a member released too early, too
// often or never shows as a count and not only under a sanitizer.
template <class Base> class DestructionCounter : public Base {
public:
    explicit DestructionCounter(int* destroyed) : m_destroyed(destroyed) {}
    ~DestructionCounter() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

// The plainest counted object, for tests of the object model itself.
using CountedProbe = DestructionCounter<VELMReferenceCount>;

#include <cstdlib>

// Sets (value not null) or removes an environment variable of this process.
inline void SetTestEnvironment(const char* name, const char* value) {
#if defined(_WIN32)
    _putenv_s(name, value ? value : "");
#else
    if (value) {
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
#endif
}

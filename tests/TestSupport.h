#pragma once

#include <ostream>

#include "VELMReferenceCount.h"
#include "VELMResult.h"

// Lets GoogleTest print result codes by value.
inline void PrintTo(const VELMResult& result, std::ostream* os) {
    *os << "VELMResult(0x" << std::hex << static_cast<std::int32_t>(result) << std::dec << ")";
}

// A counted object that reports its destruction, so ownership faults show without a sanitizer.
class CountedProbe : public VELMReferenceCount {
public:
    explicit CountedProbe(int* destroyed) : VELMReferenceCount(0), m_destroyed(destroyed) {}
    ~CountedProbe() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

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

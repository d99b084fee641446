// SPDX-License-Identifier: Apache-2.0
#include "readers/StepPhases.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace velmscene {
namespace step {
namespace {

thread_local PhaseLog* t_log = nullptr;

} // namespace

PhaseLog::PhaseLog(bool peaks)
    : m_peaks(peaks), m_start(std::chrono::steady_clock::now()), m_outer(t_log) {
    if (m_peaks) {
        ResetPeakResident();
    }
    t_log = this;
}

PhaseLog::~PhaseLog() {
    t_log = m_outer;
}

void PhaseLog::Mark(const char* name) {
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    Phase phase;
    phase.name = name;
    phase.seconds = std::chrono::duration<double>(now - m_start).count();
    if (m_peaks) {
        phase.peakKb = PeakResidentKb();
        ResetPeakResident();
    }
    m_phases.push_back(phase);
    m_start = std::chrono::steady_clock::now();
}

void MarkPhase(const char* name) {
    if (t_log) {
        t_log->Mark(name);
    }
}

long PeakResidentKb() {
#if defined(__linux__)
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) {
        return -1;
    }
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            peak = std::strtol(line + 6, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return peak;
#else
    return -1;
#endif
}

void ResetPeakResident() {
#if defined(__linux__)
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
#endif
}

} // namespace step
} // namespace velmscene

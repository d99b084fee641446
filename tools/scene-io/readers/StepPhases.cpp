// SPDX-License-Identifier: Apache-2.0
#include "readers/StepPhases.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__linux__)
#include <unistd.h>
#endif

namespace velmscene {
namespace step {
namespace {

// Splits a read into named, timed phases, with memory peaks on request. The constructor makes a
// log current through this thread-local pointer, MarkPhase forwards to it, and the destructor
// reinstates the log it displaced, so nested logs must end in reverse order on their own thread.
// The sampler thread shares two atomics with the marking thread.
thread_local PhaseLog* t_log = nullptr;

} // namespace

PhaseLog::PhaseLog(bool peaks)
    : m_peaks(peaks), m_start(std::chrono::steady_clock::now()), m_outer(t_log) {
    if (m_peaks) {
        ResetPeakResident();
        m_peakAnonKb = AnonymousResidentKb();
        // Set before the thread starts, or Sample could see false and return at once.
        m_sampling = true;
        m_sampler = std::thread([this] { Sample(); });
    }
    t_log = this;
}

PhaseLog::~PhaseLog() {
    m_sampling = false;
    if (m_sampler.joinable()) {
        // Destroying a std::thread that is still joinable terminates the process.
        m_sampler.join();
    }
    t_log = m_outer;
}

void PhaseLog::Sample() {
    while (m_sampling) {
        const long now = AnonymousResidentKb();
        long peak = m_peakAnonKb;
        // A failed exchange reloads peak, so the loop ends once a value at least as large is
        // stored.
        while (now > peak && !m_peakAnonKb.compare_exchange_weak(peak, now)) {
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

void PhaseLog::Mark(const char* name) {
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    Phase phase;
    phase.name = name;
    phase.seconds = std::chrono::duration<double>(now - m_start).count();
    if (m_peaks) {
        phase.peakKb = PeakResidentKb();
        ResetPeakResident();
        const long now = AnonymousResidentKb();
        // With a sampled peak of 900 and 700 now, this phase records 900 and the next starts from
        // 700.
        phase.peakAnonKb = std::max(m_peakAnonKb.exchange(now), now);
    }
    m_phases.push_back(phase);
    // Read afresh so the /proc work above counts towards no phase.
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

long AnonymousResidentKb() {
#if defined(__linux__)
    // statm: total, resident, shared (file-backed and shared memory) pages, ...
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) {
        return -1;
    }
    long total = 0, resident = 0, shared = 0;
    const bool read = std::fscanf(statm, "%ld %ld %ld", &total, &resident, &shared) == 3;
    std::fclose(statm);
    // 5,000 resident pages less 1,000 shared, at 4,096 bytes each, give 16,000 kB.
    return read ? (resident - shared) * (sysconf(_SC_PAGESIZE) / 1024) : -1;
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

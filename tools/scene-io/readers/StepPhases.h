// SPDX-License-Identifier: Apache-2.0
#pragma once

// The phases of one STEP read (parse, transfer, mesh, fill, merge), timed, with the peak
// resident size of each and the peak of its anonymous part (the heap and the stacks, without
// the mapped code and files), for the bench. A read marks the end of each phase as it goes; the
// marks record nothing unless the thread has a log installed.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace velmscene {
namespace step {

struct Phase {
    std::string name;
    double seconds = 0;
    long peakKb = -1;     // the process's peak resident size during the phase; -1 when not taken
    long peakAnonKb = -1; // the peak of its anonymous part, sampled; -1 when not taken
};

class PhaseLog {
public:
    // Installs the log for this thread, the first phase starting now. With peaks, each mark
    // reads the process's resident high-water mark and then resets it (Linux): only for a
    // process of the bench's own, since it changes what the process reports as its peak. The
    // kernel keeps no high-water mark of the anonymous part: a thread samples it every 100 µs.
    explicit PhaseLog(bool peaks);
    ~PhaseLog();
    PhaseLog(const PhaseLog&) = delete;
    PhaseLog& operator=(const PhaseLog&) = delete;

    // Ends the current phase under name; the next one starts.
    void Mark(const char* name);
    const std::vector<Phase>& Phases() const { return m_phases; }

private:
    void Sample();

    bool m_peaks;
    std::atomic<bool> m_sampling{false};
    std::atomic<long> m_peakAnonKb{-1};
    std::thread m_sampler;
    std::chrono::steady_clock::time_point m_start;
    std::vector<Phase> m_phases;
    PhaseLog* m_outer;
};

// Ends the current phase of the thread's log, if one is installed.
void MarkPhase(const char* name);

// The process's resident high-water mark in kB (-1 where it cannot be read), and its reset
// to the present resident size.
long PeakResidentKb();
void ResetPeakResident();
// The process's anonymous resident size in kB now (-1 where it cannot be read).
long AnonymousResidentKb();

} // namespace step
} // namespace velmscene

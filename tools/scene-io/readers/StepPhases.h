// SPDX-License-Identifier: Apache-2.0
#pragma once

// The phases of one STEP read (parse, transfer, mesh, fill, merge), timed, with the peak
// resident size of each, for the bench. A read marks the end of each phase as it goes; the
// marks record nothing unless the thread has a log installed.

#include <chrono>
#include <string>
#include <vector>

namespace velmscene {
namespace step {

struct Phase {
    std::string name;
    double seconds = 0;
    long peakKb = -1; // the process's peak resident size during the phase; -1 when not taken
};

class PhaseLog {
public:
    // Installs the log for this thread, the first phase starting now. With peaks, each mark
    // reads the process's resident high-water mark and then resets it (Linux): only for a
    // process of the bench's own, since it changes what the process reports as its peak.
    explicit PhaseLog(bool peaks);
    ~PhaseLog();
    PhaseLog(const PhaseLog&) = delete;
    PhaseLog& operator=(const PhaseLog&) = delete;

    // Ends the current phase under name; the next one starts.
    void Mark(const char* name);
    const std::vector<Phase>& Phases() const { return m_phases; }

private:
    bool m_peaks;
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

} // namespace step
} // namespace velmscene

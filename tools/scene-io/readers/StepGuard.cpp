// SPDX-License-Identifier: Apache-2.0
// Open CASCADE converts a signal into an exception only where OCC_CATCH_SIGNALS stands in a
// try block, and only when this macro is defined (its Linux packages are built with it).
#ifndef OCC_CONVERT_SIGNALS
#define OCC_CONVERT_SIGNALS
#endif

#include "readers/StepGuard.h"

#include <csignal>
#include <iterator>

#include <OSD.hxx>
#include <OSD_Signal.hxx>
#include <Standard_ErrorHandler.hxx>
#include <Standard_Failure.hxx>

namespace velmscene {
namespace step {
namespace {

// The signals Open CASCADE's handler takes over for a phase: the faults of its code.
const int kFaults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
// The signals Open CASCADE's setup also claims, which keep the process's handlers: a request
// to stop is not a fault of the phase.
const int kSignals[] = {SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGHUP,  SIGINT, SIGQUIT,
                        SIGTERM, SIGTRAP, SIGSYS, SIGABRT, SIGXCPU, SIGXFSZ};

bool IsFault(int signal) {
    for (int fault : kFaults) {
        if (fault == signal) {
            return true;
        }
    }
    return false;
}

// The process's handlers while a phase runs, put back when it ends.
class HandlersSwap {
public:
    HandlersSwap() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], nullptr, &m_saved[i]);
        }
        // Floating point traps stay off: a phase computes as it does outside the guard.
        OSD::SetSignal(OSD_SignalMode_Set, Standard_False);
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            if (!IsFault(kSignals[i])) {
                sigaction(kSignals[i], &m_saved[i], nullptr);
            }
        }
    }
    ~HandlersSwap() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) {
            sigaction(kSignals[i], &m_saved[i], nullptr);
        }
    }
    HandlersSwap(const HandlersSwap&) = delete;
    HandlersSwap& operator=(const HandlersSwap&) = delete;

private:
    struct sigaction m_saved[std::size(kSignals)];
};

} // namespace

bool RunGuarded(const std::function<void()>& phase, std::string& fault) {
    HandlersSwap handlers;
    try {
        OCC_CATCH_SIGNALS
        phase();
        return true;
    } catch (const Standard_Failure& failure) {
        const char* message = failure.GetMessageString();
        fault = failure.DynamicType()->Name();
        // A signal's message gives the address it happened at, which says nothing to a user.
        if (!failure.IsKind(STANDARD_TYPE(OSD_Signal)) && message && *message) {
            fault += std::string(": ") + message;
        }
    }
    return false;
}

} // namespace step
} // namespace velmscene

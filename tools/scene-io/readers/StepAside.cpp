// SPDX-License-Identifier: Apache-2.0
#include "readers/StepAside.h"

#include <system_error>
#include <utility>

namespace velmscene {
namespace step {

// Run catches everything the work throws, since an exception leaving a thread's function ends the
// process, and keeps it in m_failure; Wait looks there only after the join, and empties it, so a
// second Wait returns quietly.
Aside::Aside(std::function<void()> work) : m_work(std::move(work)) {
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        Run();
    }
}

Aside::~Aside() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void Aside::Wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_failure) {
        std::rethrow_exception(std::exchange(m_failure, nullptr));
    }
}

void Aside::Run() {
    try {
        m_work();
    } catch (...) {
        m_failure = std::current_exception();
    }
}

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#include "ScenarioDriver.h"

#include <gtest/gtest.h>

using failing_allocator::Pause;

// Repeats a scenario with a different allocation failing each time and collects what went wrong.
// Each recorded call is judged first, then every kept property is read back, and the problems
// become test failures only after the allocation window is closed.
Run::~Run() {
    Pause pause;
    m_kept.clear();
}

void Run::AddKept(const char* what, std::function<bool()> holds) {
    if (!holds()) {
        Fault(what, "a kept property does not hold when registered");
    }
    m_kept.emplace_back(what, std::move(holds));
}

void Run::Record(const char* what, bool succeeded) {
    // Once the armed failure has happened, Failed() stays true for the rest of the pass, so later
    // failing calls are tolerated as well.
    if (!succeeded && !failing_allocator::Failed()) {
        Fault(what, "failed although no allocation failed");
    }
    Pause pause;
    ReadBack(what);
}

void Run::Fault(const char* what, const char* fault) {
    // Pauses nest: each restores the state it found, so this is harmless when ReadBack is already
    // running paused.
    Pause pause;
    m_problems.push_back(Problem{what, fault, failing_allocator::Count()});
}

void Run::ReadBack(const char* after) {
    for (const auto& kept : m_kept) {
        if (!kept.second()) {
            Fault(after, kept.first);
        }
    }
}

namespace {
// Runs one pass; false (with a test failure) when it reported problems.
bool Pass(void (*scenario)(Run&), long failAt, long* counted) {
    std::vector<Run::Problem> problems;
    bool escaped = false;
    bool failed = false;
    failing_allocator::Begin(failAt);
    {
        Run run;
        try {
            scenario(run);
        } catch (...) {
            escaped = true;
        }
        // Copying the list must not be counted. This pause ends before run is destroyed, which is
        // why the destructor of Run opens its own.
        failing_allocator::Pause pause;
        problems = run.Problems();
    }
    *counted = failing_allocator::End();
    failed = failing_allocator::Failed();
    if (escaped) {
        ADD_FAILURE() << "allocation " << failAt << " failed: an exception escaped";
    }
    if (failAt > 0 && !failed) {
        ADD_FAILURE() << "allocation " << failAt << " was never reached: the scenario does not "
                      << "allocate the same way twice";
    }
    for (const Run::Problem& problem : problems) {
        ADD_FAILURE() << "allocation " << failAt << " failed (" << problem.allocations
                      << " counted by then): " << problem.call << ": " << problem.fault;
    }
    return !escaped && problems.empty() && (failAt == 0 || failed);
}
} // namespace

void RunAtEveryFailure(void (*scenario)(Run&)) {
    long total = 0;
    ASSERT_TRUE(Pass(scenario, 0, &total)) << "the unarmed run must pass";
    ASSERT_GT(total, 0) << "the scenario allocates nothing";
    int failedPasses = 0;
    // If the unarmed pass counted 3 allocations, three more passes follow, with failAt 1, 2 and 3.
    for (long failAt = 1; failAt <= total; ++failAt) {
        long counted = 0;
        if (!Pass(scenario, failAt, &counted) && ++failedPasses >= 10) {
            FAIL() << "stopped after 10 failing allocations of " << total;
        }
    }
    ::testing::Test::RecordProperty("allocations", static_cast<int>(total));
}

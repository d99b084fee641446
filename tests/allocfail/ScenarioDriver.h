// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <functional>
#include <new>
#include <utility>
#include <vector>

#include "FailingAllocator.h"
#include "VELMResult.h"

// A scenario is a run of library calls that the driver repeats once unarmed, to count its
// allocations, and then once for every N with the N-th allocation failing. Each call goes
// through Step, which holds it to the rule: no call fails unless an allocation has failed, and
// a failed call left its object as its check says. A call may also recover from the failure
// (a lost spare block, a retried allocation) and succeed; then the properties registered with
// Keep prove that its result is whole: every one is read back after every later call. Checks
// run with the allocator paused, so they may allocate freely.
class Run {
public:
    // The call text and its result, for Step: run.Step(VELM_CALL(array->AddPID(pid))).
#define VELM_CALL(call) #call, (call)

    // True when the call succeeded. unchanged (optional) must hold after a failed call. The
    // checks are taken as they are, not as std::function, so that passing one allocates nothing.
    bool Step(const char* what, VELMResult result) {
        return Step(what, result, [] { return true; });
    }
    template <class Check> bool Step(const char* what, VELMResult result, const Check& unchanged) {
        Record(what, result.IsSuccess());
        if (result.IsFailure()) {
            failing_allocator::Pause pause;
            if (!unchanged()) {
                Fault(what, "a failed call changed its object");
            }
        }
        return result.IsSuccess();
    }
    // A call with no result to report (a constructor, an assignment, a void setter): it may
    // meet the failure, and afterwards consistent must hold whether or not it did.
    template <class Check> void Quiet(const char* what, const Check& consistent) {
        Record(what, true);
        failing_allocator::Pause pause;
        if (!consistent()) {
            Fault(what, "the object's getters disagree after the call");
        }
    }
    // An object the scenario allocates itself with new (std::nothrow); null only when that was
    // the failed allocation.
    template <class T, class... Args> T* New(const char* what, Args&&... args) {
        T* object = new (std::nothrow) T(std::forward<Args>(args)...);
        // A constructor cannot report: one that met the failure inside is judged by the calls
        // that follow.
        Record(what, object != nullptr);
        return object;
    }
    // Registers a property of what is built so far; it must hold after every later call.
    template <class Check> void Keep(const char* what, const Check& holds) {
        failing_allocator::Pause pause;
        AddKept(what, holds);
    }
    // Runs setup that is not under test (test inputs, expected values) unarmed.
    template <class Setup> void Unarmed(const Setup& setup) {
        failing_allocator::Pause pause;
        setup();
    }

    struct Problem {
        const char* call;
        const char* fault;
        long allocations; // allocations counted by the end of the call
    };
    const std::vector<Problem>& Problems() const {
        return m_problems;
    }

    Run() = default;
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run();

private:
    // Checks one call, then reads back every kept property.
    void Record(const char* what, bool succeeded);
    void Fault(const char* what, const char* fault);
    void AddKept(const char* what, std::function<bool()> holds);
    void ReadBack(const char* after);

    std::vector<Problem> m_problems;
    std::vector<std::pair<const char*, std::function<bool()>>> m_kept;
};

// Runs scenario unarmed, then with each of its allocations failing in turn; every problem is a
// test failure naming the armed allocation and the call.
void RunAtEveryFailure(void (*scenario)(Run&));

// Declares a scenario and the test that runs it: VELM_ALLOCFAIL_SCENARIO(Name) { ... run ... }
#define VELM_ALLOCFAIL_SCENARIO(name)                                                              \
    static void name##Scenario(Run& run);                                                          \
    TEST(AllocationFailure, name) {                                                                \
        RunAtEveryFailure(name##Scenario);                                                         \
    }                                                                                              \
    static void name##Scenario(Run& run)

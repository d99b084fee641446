// SPDX-License-Identifier: Apache-2.0
#pragma once

// Runs one phase of a read (a call into Open CASCADE) so that its faults end the phase, not
// the process: Open CASCADE's exceptions, and the signals its code raises (a null entity it
// follows, a floating point trap), which its own signal handler turns into exceptions while
// the phase runs. The process's own handlers (a sanitizer's, the default ones) are back in
// place once the phase ends, so faults outside a phase are seen as they are.

#include <functional>
#include <string>

namespace velmscene {
namespace step {

// Runs phase; false, with fault saying what went wrong in a few words ("access violation",
// Open CASCADE's message), when it failed. std::bad_alloc passes through.
bool RunGuarded(const std::function<void()>& phase, std::string& fault);

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// Replaces every allocation entry point of the process (operator new in all its forms, malloc,
// calloc and realloc) so that one chosen call fails. Nothing is counted or failed outside a
// window opened by Begin; a Pause inside a window hides the driver's own allocations.
namespace failing_allocator {

// Opens the window: allocations are counted from 1 and the failAt-th one fails (0: none fails).
void Begin(long failAt);
// Closes the window; the number of allocations counted in it.
long End();
// The armed allocation has been failed in the current window.
bool Failed();
// Allocations counted so far in the current window.
long Count();

// Neither counts nor fails while it lives.
class Pause {
public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

private:
    bool m_wasOpen;
};

} // namespace failing_allocator

// SPDX-License-Identifier: Apache-2.0
#pragma once

// Work done on a thread of its own while the caller goes on with something that shares
// nothing with it. Wait joins and throws again what the work threw; the destructor joins too
// (and drops what was thrown). Without a thread to be had, the work is done at once.

#include <exception>
#include <functional>
#include <thread>

namespace velmscene {
namespace step {

class Aside {
public:
    explicit Aside(std::function<void()> work);
    ~Aside();
    Aside(const Aside&) = delete;
    Aside& operator=(const Aside&) = delete;

    void Wait();

private:
    void Run();

    std::function<void()> m_work;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// Runs commands, and the velm-scene tool of the build, for the tests.

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace velmscene::testing {

// Runs a shell command, returns its exit code and what it wrote on both streams.
inline int RunCommand(const std::string& command, std::string& output) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    std::size_t read = 0;
    output.clear();
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        output.append(buffer, read);
    }
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the tool with arguments (quoted by the caller), returns its exit code and what it
// wrote on both streams.
inline int RunTool(const std::string& arguments, std::string& output) {
    return RunCommand(std::string("'") + VELM_SCENE_TOOL + "' " + arguments, output);
}

} // namespace velmscene::testing

// SPDX-License-Identifier: Apache-2.0
#include "StagingFolder.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmscene {
namespace {

namespace fs = std::filesystem;

const char kPrefix[] = ".velm-scene-";
const char kSuffix[] = ".tmp";
const int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The folder of the write in progress, for the signal handler: written before the handler is
// installed, read by it only.
char g_folder[PATH_MAX];
struct sigaction g_previous[std::size(kStopSignals)];

// Empties and removes g_folder with system calls alone (the C library's directory walk is not
// safe in a signal handler).
void RemoveFolderInHandler() {
    const int folder = open(g_folder, O_RDONLY | O_DIRECTORY);
    if (folder >= 0) {
        alignas(8) char entries[4096];
        for (;;) {
            const long read = syscall(SYS_getdents64, folder, entries, sizeof entries);
            if (read <= 0) {
                break;
            }
            for (long at = 0; at < read;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(entries + at);
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
                    unlinkat(folder, entry->d_name, 0);
                }
                at += entry->d_reclen;
            }
        }
        close(folder);
    }
    rmdir(g_folder);
}

void OnStop(int signal) {
    const int saved = errno;
    RemoveFolderInHandler();
    // The signal then ends the process as it would have without this handler.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigaction(signal, &fallback, nullptr);
    raise(signal);
    errno = saved;
}

// The process number a staging folder's name gives, or 0.
long ProcessOf(const std::string& name) {
    const std::size_t prefix = sizeof kPrefix - 1, suffix = sizeof kSuffix - 1;
    if (name.size() <= prefix + suffix || name.compare(0, prefix, kPrefix) != 0 ||
        name.compare(name.size() - suffix, suffix, kSuffix) != 0) {
        return 0;
    }
    const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
    char* end = nullptr;
    errno = 0;
    const long pid = std::strtol(digits.c_str(), &end, 10);
    return errno == 0 && end != digits.c_str() && *end == '\0' && pid > 0 ? pid : 0;
}

} // namespace

int RemoveStaleStagingFolders(const std::string& directory) {
    int removed = 0;
    std::error_code failure;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, failure)) {
        const long pid = ProcessOf(entry.path().filename().string());
        std::error_code ignored;
        if (pid > 0 && pid != getpid() && entry.is_directory(ignored) &&
            kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            removed += fs::remove_all(entry.path(), ignored) > 0 ? 1 : 0;
        }
    }
    return removed;
}

StagingFolder::StagingFolder(const std::string& directory, std::string& error) {
    RemoveStaleStagingFolders(directory);
    const std::string path =
        (fs::path(directory) / (kPrefix + std::to_string(getpid()) + kSuffix)).string();
    std::error_code failure;
    if (path.size() >= sizeof g_folder) {
        error = "the folder's path is too long";
        return;
    }
    // The handler stands before the folder does, so that no signal can come between them and
    // leave the folder behind; until the folder is made, removing it is harmless.
    std::memcpy(g_folder, path.c_str(), path.size() + 1);
    struct sigaction stop = {};
    stop.sa_handler = OnStop;
    sigemptyset(&stop.sa_mask);
    for (int signal : kStopSignals) {
        sigaddset(&stop.sa_mask, signal);
    }
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &stop, &g_previous[i]);
    }
    if (!fs::create_directory(path, failure)) {
        error = failure ? failure.message() : std::string("the staging folder exists");
        RestoreHandlers();
        return;
    }
    m_path = path;
}

StagingFolder::~StagingFolder() {
    if (m_path.empty()) {
        return;
    }
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
    RestoreHandlers();
}

void StagingFolder::RestoreHandlers() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &g_previous[i], nullptr);
    }
    g_folder[0] = '\0';
}

} // namespace velmscene

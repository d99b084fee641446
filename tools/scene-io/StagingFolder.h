// SPDX-License-Identifier: Apache-2.0
#pragma once

// The folder a write runs in beside its target (".velm-scene-<pid>.tmp"), so that only
// complete files reach their place. It is removed when the write ends, and also when the
// process is stopped by SIGINT, SIGTERM or SIGHUP while it runs: a handler empties and removes
// it, then lets the signal end the process as it would have. Folders of processes that no
// longer run (stopped by SIGKILL, or a power cut) are removed by the next write beside them.

#include <string>

namespace velmscene {

class StagingFolder {
public:
    // Makes the folder in directory, after removing the stale ones there; Valid() is false,
    // with error, when it cannot be made.
    StagingFolder(const std::string& directory, std::string& error);
    // Removes the folder and what is still in it, and puts back the signal handlers.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool Valid() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

private:
    // Puts back the handlers the process had before this folder's.
    static void RestoreHandlers();

    std::string m_path;
};

// Removes the staging folders in directory whose process no longer runs; returns how many.
int RemoveStaleStagingFolders(const std::string& directory);

} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// Which of a few words a STEP file's text holds, and whether a record of it may name itself
// (MayNameItself), found on a thread of its own while Open CASCADE parses the file: a scan of
// the whole entity model for entity types whose names the file never spells can then be
// skipped, and so can the check of each item's references. The words are compared without
// regard to case; when the file cannot be read, every word counts as found and a record may
// name itself.

#include <string>
#include <thread>
#include <vector>

namespace velmscene {
namespace step {

class FileWords {
public:
    FileWords(const std::string& path, std::vector<std::string> words);
    ~FileWords(); // waits for the scan
    FileWords(const FileWords&) = delete;
    FileWords& operator=(const FileWords&) = delete;

    // Whether the file holds word, one of those given (waits for the scan the first time).
    bool Has(const std::string& word);
    // Whether a record of the file may name itself (waits for the scan the first time).
    bool MayNameItself();

private:
    void Scan();
    void Wait();

    std::string m_path;
    std::vector<std::string> m_words;
    std::vector<bool> m_found;
    bool m_mayNameItself = true;
    std::thread m_thread;
};

} // namespace step
} // namespace velmscene

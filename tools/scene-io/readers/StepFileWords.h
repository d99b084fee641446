// SPDX-License-Identifier: Apache-2.0
#pragma once

// Which of a few words a STEP file's text holds, found on a thread of its own while Open
// CASCADE parses the file: a scan of the whole entity model for entity types whose names the
// file never spells can then be skipped. The words are compared without regard to case;
// when the file cannot be read, every word counts as found.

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

private:
    void Scan();

    std::string m_path;
    std::vector<std::string> m_words;
    std::vector<bool> m_found;
    std::thread m_thread;
};

} // namespace step
} // namespace velmscene

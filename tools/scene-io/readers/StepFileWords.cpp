// SPDX-License-Identifier: Apache-2.0
#include "readers/StepFileWords.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>
#include <system_error>

#include "readers/StepFileText.h"

namespace velmscene {
namespace step {
namespace {

// Searches a file's text for given words on a background thread and hands out the answers once
// that thread is done. The constructor starts Scan, which alone writes m_found and
// m_mayNameItself; Has and MayNameItself join the thread before reading them, so no lock is
// needed.
char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Must agree with SameLetter: letters that compare equal need the same hash, or the searcher's
// skip table would jump over matches.
struct UpperHash {
    std::size_t operator()(char c) const { return static_cast<unsigned char>(Upper(c)); }
};

struct SameLetter {
    bool operator()(char a, char b) const { return Upper(a) == Upper(b); }
};

using Searcher =
    std::boyer_moore_horspool_searcher<std::string::const_iterator, UpperHash, SameLetter>;

} // namespace

FileWords::FileWords(const std::string& path, std::vector<std::string> words)
    : m_path(path), m_words(std::move(words)), m_found(m_words.size(), false) {
    try {
        m_thread = std::thread([this] { Scan(); });
    } catch (const std::system_error&) {
        Scan(); // no thread to be had: here, then
    }
}

FileWords::~FileWords() {
    Wait();
}

void FileWords::Wait() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool FileWords::Has(const std::string& word) {
    Wait();
    const auto at = std::find(m_words.begin(), m_words.end(), word);
    // A word that was not among those given was never searched for, so it counts as found.
    return at == m_words.end() || m_found[static_cast<std::size_t>(at - m_words.begin())];
}

bool FileWords::MayNameItself() {
    Wait();
    return m_mayNameItself;
}

void FileWords::Scan() {
    FileText file;
    if (!file.Open(m_path)) {
        m_found.assign(m_words.size(), true);
        return;
    }
    const std::string_view text = file.Text();
    for (std::size_t i = 0; i < m_words.size(); ++i) {
        const Searcher searcher(m_words[i].begin(), m_words[i].end());
        m_found[i] = std::search(text.begin(), text.end(), searcher) != text.end();
    }
    // Qualified, since the plain name would find the member function, which waits for this very
    // thread.
    m_mayNameItself = step::MayNameItself(text);
}

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#include "readers/StepFileWords.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>
#include <system_error>

namespace velmscene {
namespace step {
namespace {

char Upper(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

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
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool FileWords::Has(const std::string& word) {
    if (m_thread.joinable()) {
        m_thread.join();
    }
    const auto at = std::find(m_words.begin(), m_words.end(), word);
    return at == m_words.end() || m_found[static_cast<std::size_t>(at - m_words.begin())];
}

// Block by block; each block is searched with the end of the one before it, as long as the
// longest word less one letter, so that a word across two blocks is found.
void FileWords::Scan() {
    std::ifstream file(m_path, std::ios::binary);
    if (!file) {
        m_found.assign(m_words.size(), true);
        return;
    }
    std::size_t longest = 0;
    for (const std::string& word : m_words) {
        longest = std::max(longest, word.size());
    }
    const std::size_t keep = longest > 0 ? longest - 1 : 0;
    std::vector<Searcher> searchers;
    for (const std::string& word : m_words) {
        searchers.emplace_back(word.begin(), word.end());
    }
    std::string text;
    std::vector<char> block(1 << 16);
    while (file.read(block.data(), static_cast<std::streamsize>(block.size())) ||
           file.gcount() > 0) {
        text.append(block.data(), static_cast<std::size_t>(file.gcount()));
        for (std::size_t i = 0; i < m_words.size(); ++i) {
            if (!m_found[i] &&
                std::search(text.cbegin(), text.cend(), searchers[i]) != text.cend()) {
                m_found[i] = true;
            }
        }
        if (std::find(m_found.begin(), m_found.end(), false) == m_found.end()) {
            return;
        }
        text.erase(0, text.size() > keep ? text.size() - keep : 0);
    }
    if (file.bad()) {
        m_found.assign(m_words.size(), true);
    }
}

} // namespace step
} // namespace velmscene

// SPDX-License-Identifier: Apache-2.0
#pragma once

// A file's text in memory: mapped where the system can (no copy, and no fresh memory to fill,
// which for a file of tens of megabytes costs more than scanning it), read whole elsewhere.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmscene {
namespace step {

class FileText {
public:
    FileText() = default;
    FileText(const FileText&) = delete;
    FileText& operator=(const FileText&) = delete;
    ~FileText();

    // False when the file cannot be opened or read; the text is then empty.
    bool Open(const std::string& path);

    std::string_view Text() const { return m_text; }

private:
    std::string_view m_text;
    void* m_map = nullptr;
    std::size_t m_size = 0;
    std::string m_buffer;
};

// Where the STEP record whose text goes on at at ends: its first semicolon from there outside a
// quoted text (a quote inside one is written twice, which leaves it quoted), or text.size()
// when there is none. A semicolon is looked for first and a quote only before it, so that
// each byte is passed over by memchr rather than one at a time.
std::size_t RecordEnd(std::string_view text, std::size_t at);

// Whether a record of the data section may refer to itself: true when one names its own
// number outside its quoted texts, and whenever the data section holds a comment, whose text
// the scan does not follow.
bool MayNameItself(std::string_view text);

} // namespace step
} // namespace velmscene

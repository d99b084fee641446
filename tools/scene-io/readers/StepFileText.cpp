// SPDX-License-Identifier: Apache-2.0
#include "readers/StepFileText.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <system_error>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmscene {
namespace step {

// Holds a file's bytes in memory and scans them as STEP text without building entities.
// FileText::Open points m_text at a private read-only mapping or at m_buffer, and the destructor
// releases the mapping, so a view taken from Text() must not outlive its FileText. MayNameItself
// walks the data section record by record and relies on RecordEnd to find where each one stops, so
// that semicolons inside quoted texts do not cut a record short.
FileText::~FileText() {
#if defined(__linux__)
    if (m_map) {
        munmap(m_map, m_size);
    }
#endif
}

// In "A('x;y');" from 0, the semicolon at 4 has a quote before it at 2, so the search resumes
// after the closing quote at 6 and returns 8, the next semicolon with no quote before it.
std::size_t RecordEnd(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return text.size();
    }
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* from = begin + at;
    while (from < end) {
        const char* semicolon =
            static_cast<const char*>(std::memchr(from, ';', static_cast<std::size_t>(end - from)));
        if (!semicolon) {
            break;
        }
        const char* quote = static_cast<const char*>(
            std::memchr(from, '\'', static_cast<std::size_t>(semicolon - from)));
        if (!quote) {
            return static_cast<std::size_t>(semicolon - begin);
        }
        const char* closing = static_cast<const char*>(
            std::memchr(quote + 1, '\'', static_cast<std::size_t>(end - quote - 1)));
        // A quote that never closes hides all later semicolons, so the record runs to the end of
        // the text.
        if (!closing) {
            break;
        }
        from = closing + 1;
    }
    return text.size();
}

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool MayNameItself(std::string_view text) {
    const std::size_t data = text.find("DATA;");
    // Without a data section to scan, nothing can be ruled out, so the answer is the cautious one.
    if (data == std::string_view::npos) {
        return true;
    }
    if (text.find("/*", data) != std::string_view::npos) {
        return true;
    }
    const char* const end = text.data() + text.size();
    std::size_t at = data + 5;
    while (at < text.size()) {
        const char* hash =
            static_cast<const char*>(std::memchr(text.data() + at, '#', text.size() - at));
        if (!hash) {
            return false;
        }
        // The end is tested first, because the view has no terminator to stop a read of hash[1].
        if (hash + 1 == end || !IsDigit(hash[1])) {
            at = static_cast<std::size_t>(hash + 1 - text.data());
            continue;
        }
        int id = 0;
        const std::from_chars_result number = std::from_chars(hash + 1, end, id);
        at = static_cast<std::size_t>(number.ptr - text.data());
        if (number.ec == std::errc::result_out_of_range) {
            return true; // a number the scan cannot compare
        }
        if (number.ec != std::errc()) {
            at = static_cast<std::size_t>(hash + 1 - text.data());
            continue;
        }
        while (at < text.size() && IsBlank(text[at])) {
            ++at;
        }
        if (at >= text.size() || text[at] != '=') {
            continue; // not a record's start
        }
        const std::size_t close = RecordEnd(text, at + 1);
        const char* const last = text.data() + close;
        bool quoted = false;
        for (const char* c = text.data() + at + 1; c < last; ++c) {
            if (*c == '\'') {
                quoted = !quoted;
            } else if (!quoted && *c == '#' && c + 1 < last && IsDigit(c[1])) {
                // The whole number is read before comparing, so in "#1=A(#12);" the reference
                // gives 12 and does not match 1.
                int named = 0;
                const std::from_chars_result read = std::from_chars(c + 1, last, named);
                if (read.ec == std::errc() && named == id) {
                    return true;
                }
            }
        }
        // When the record had no semicolon, this is one past the text's size and ends the loop.
        at = close + 1;
    }
    return false;
}

bool FileText::Open(const std::string& path) {
#if defined(__linux__)
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || status.st_size < 0) {
        close(descriptor);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(status.st_size);
    // mmap refuses a length of zero, so an empty file keeps a null map, which passes the
    // MAP_FAILED test and gives an empty view.
    void* map = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0) : nullptr;
    // The mapping stays valid once its descriptor is closed.
    close(descriptor);
    if (map == MAP_FAILED) {
        return false;
    }
    m_map = map;
    m_size = size;
    m_text = std::string_view(static_cast<const char*>(map), size);
    return true;
#else
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        return false;
    }
    // The stream was opened at its end, so tellg gives the file's size.
    m_buffer.assign(static_cast<std::size_t>(file.tellg()), '\0');
    file.seekg(0);
    if (!file.read(&m_buffer[0], static_cast<std::streamsize>(m_buffer.size()))) {
        m_buffer.clear();
        return false;
    }
    m_text = m_buffer;
    return true;
#endif
}

} // namespace step
} // namespace velmscene

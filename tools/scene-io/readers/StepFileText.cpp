// SPDX-License-Identifier: Apache-2.0
#include "readers/StepFileText.h"

#include <cstring>
#include <fstream>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velmscene {
namespace step {

FileText::~FileText() {
#if defined(__linux__)
    if (m_map) {
        munmap(m_map, m_size);
    }
#endif
}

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
        if (!closing) {
            break;
        }
        from = closing + 1;
    }
    return text.size();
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
    void* map = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0) : nullptr;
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

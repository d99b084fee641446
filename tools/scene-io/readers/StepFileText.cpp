// SPDX-License-Identifier: Apache-2.0
#include "readers/StepFileText.h"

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

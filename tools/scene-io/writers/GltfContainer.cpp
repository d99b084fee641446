// SPDX-License-Identifier: Apache-2.0
#include "writers/GltfContainer.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace velmscene {
namespace {

// Turns a finished GltfFile into bytes and puts them on disk under their final names. The path's
// extension, compared in lower case, picks the form: .glb packs JSON and buffer into one container
// through GlbBytes, anything else gets the JSON at the path and the buffer as STEM.bin beside it.
// WriteGltfFiles completes the temporaries before it renames them. BufferUriFor must be asked
// before the JSON is built, since its answer is stored there and has to name the same STEM.bin.
// PutUint32 emits the low byte first, the order the container needs on any host.
void PutUint32(std::vector<unsigned char>& bytes, std::uint32_t value) {
    for (int k = 0; k < 4; ++k) {
        bytes.push_back(static_cast<unsigned char>(value >> (8 * k)));
    }
}

// Writes bytes to a temporary beside path; its name on success, empty with error on failure.
std::string WriteTemporary(const std::string& path, const unsigned char* data, std::size_t size,
                           std::string& error) {
    // The temporary lies in the target's own folder, so the later rename stays on one file system
    // and replaces the target in one step. mkstemp fills in the X's in place, so name then holds
    // the real file name.
    std::string name = path + ".tmp-XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return std::string();
    }
    std::size_t written = 0;
    // A write may take fewer bytes than asked, so the loop goes on from written. An interrupted
    // call is repeated, and a return of 0 counts as a failure so that the loop cannot spin.
    while (written < size) {
        const ssize_t n = ::write(fd, data + written, size - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = "cannot write " + path + ": " + std::strerror(errno);
            ::close(fd);
            ::unlink(name.c_str());
            return std::string();
        }
        written += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so the file counts as written only
    // once this succeeds.
    if (::close(fd) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(name.c_str());
        return std::string();
    }
    // mkstemp makes the file private; the output gets the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(name.c_str(), 0666 & ~mask);
    return name;
}

// A file name as a relative URI: bytes other than letters, digits and -._~ percent-encoded.
std::string UriOf(const std::string& name) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
            uri.push_back(c);
        } else {
            // The two halves of the byte index the hex digits: a space, 0x20, gives 2 and 0 and
            // becomes %20. A UTF-8 character is encoded byte by byte.
            uri += {'%', hex[byte >> 4], hex[byte & 15]};
        }
    }
    return uri;
}

std::string LowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}
} // namespace

std::vector<unsigned char> GlbBytes(const GltfFile& file) {
    // Chunk lengths are rounded up to a multiple of 4: 21 bytes of JSON take 24, and 24 stay 24.
    // The total adds a 12-byte file header and 8 bytes per chunk, so 21 bytes of JSON with 10 of
    // buffer make 12 + 8 + 24 + 8 + 12 = 64.
    const std::size_t jsonLength = (file.json.size() + 3) & ~std::size_t(3);
    const std::size_t binLength = (file.binary.size() + 3) & ~std::size_t(3);
    const std::size_t total = 12 + 8 + jsonLength + (binLength > 0 ? 8 + binLength : 0);
    std::vector<unsigned char> bytes;
    bytes.reserve(total);
    PutUint32(bytes, 0x46546C67); // "glTF"
    PutUint32(bytes, 2);
    PutUint32(bytes, static_cast<std::uint32_t>(total));
    PutUint32(bytes, static_cast<std::uint32_t>(jsonLength));
    PutUint32(bytes, 0x4E4F534A); // "JSON"
    bytes.insert(bytes.end(), file.json.begin(), file.json.end());
    // JSON is padded with spaces, which a parser skips, and the buffer below with zeros.
    bytes.resize(bytes.size() + jsonLength - file.json.size(), ' ');
    if (binLength > 0) {
        PutUint32(bytes, static_cast<std::uint32_t>(binLength));
        PutUint32(bytes, 0x004E4942); // "BIN\0"
        bytes.insert(bytes.end(), file.binary.begin(), file.binary.end());
        bytes.resize(bytes.size() + binLength - file.binary.size(), 0);
    }
    return bytes;
}

bool IsGltfPath(const std::string& path) {
    const std::string extension = LowerExtension(path);
    return extension == ".glb" || extension == ".gltf";
}

std::string BufferUriFor(const std::string& path) {
    if (LowerExtension(path) == ".glb") {
        return std::string();
    }
    // The stem loses the last extension only: a.b.gltf names a.b.bin.
    return UriOf(std::filesystem::path(path).stem().string() + ".bin");
}

bool WriteGltfFiles(const GltfFile& file, const std::string& path, std::string& error) {
    const bool binary = LowerExtension(path) == ".glb";
    const std::filesystem::path target(path);
    const std::string binPath =
        binary ? std::string()
               : (target.parent_path() / (target.stem().string() + ".bin")).string();
    std::string jsonTemporary;
    std::string binTemporary;
    if (binary) {
        const std::vector<unsigned char> bytes = GlbBytes(file);
        jsonTemporary = WriteTemporary(path, bytes.data(), bytes.size(), error);
    } else {
        jsonTemporary =
            WriteTemporary(path, reinterpret_cast<const unsigned char*>(file.json.data()),
                           file.json.size(), error);
        // An empty buffer gets no file, matching Document::Finish, which then lists no buffer in
        // the JSON.
        if (!jsonTemporary.empty() && !file.binary.empty()) {
            binTemporary = WriteTemporary(binPath, file.binary.data(), file.binary.size(), error);
            if (binTemporary.empty()) {
                ::unlink(jsonTemporary.c_str());
                return false;
            }
        }
    }
    if (jsonTemporary.empty()) {
        return false;
    }
    // The buffer first: a .gltf never appears without its buffer.
    if (!binTemporary.empty() && std::rename(binTemporary.c_str(), binPath.c_str()) != 0) {
        error = "cannot write " + binPath + ": " + std::strerror(errno);
        ::unlink(binTemporary.c_str());
        ::unlink(jsonTemporary.c_str());
        return false;
    }
    if (std::rename(jsonTemporary.c_str(), path.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::unlink(jsonTemporary.c_str());
        // The new buffer already bears its final name here, so it is removed as binPath and not
        // under its temporary name.
        if (!binTemporary.empty()) {
            ::unlink(binPath.c_str());
        }
        return false;
    }
    return true;
}

} // namespace velmscene

/*
 * Loads a whole file into a byte vector, and stores one by filling a temporary file beside the
 * target and renaming it into place. Both functions report file errors as a plain false, so a
 * caller can simply rebuild its data.
 */
#include "engine/platform/CacheFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <string>
#include <system_error>

namespace engine {

bool ReadCacheFile(const std::filesystem::path& file, size_t maxBytes, std::vector<uint8_t>& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::error_code ec;
    // Measured before the buffer grows, so an oversized file costs no memory; exactly `maxBytes`
    // is still accepted.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size > maxBytes) return false;
    out.resize(static_cast<size_t>(size));
    // A file that shrank since it was measured fails here, with `out` already resized, so `out`
    // means nothing after false.
    return static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size())));
}

bool WriteCacheFile(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) return false;
    // This process's own temporary file, made afresh (never opened through a link a stale
    // run or anyone else left there); the counter keeps two writers of one process apart.
    static std::atomic<unsigned> serial{0};
    // Same folder as the target, because a rename cannot cross file systems.
    std::filesystem::path tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0)
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool written = true;
    for (size_t at = 0; written && at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes written counts as failure; otherwise the loop could spin forever.
        written = n > 0;
        if (written) at += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) written = false;
    if (!written) {
        ::unlink(tmp.c_str());
        return false;
    }
    std::filesystem::rename(tmp, file, ec);
    if (!ec) return true;
    std::filesystem::remove(tmp, ec);
    return false;
}

}  // namespace engine

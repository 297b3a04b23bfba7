#pragma once
// What the fuzz checks and the log fault tests need around real files: a private folder that lives
// as long as the process (removed with everything in it at the end), and whole-file writes and reads.

#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace qd::fuzz {

struct ScratchFolder {
    std::string path;   // with a trailing "/", or empty when no folder could be made
    // inMemory: in /dev/shm where the system has it (for files that are synced or rewritten often;
    // a file system on disk flushes a file rewritten after truncation when it is closed).
    explicit ScratchFolder(const char* name, bool inMemory = false)
    {
        std::error_code error;
        const std::filesystem::path base = inMemory && std::filesystem::is_directory("/dev/shm", error)
            ? std::filesystem::path("/dev/shm")
            : std::filesystem::temp_directory_path();
        std::string templ = (base / (std::string(name) + "-XXXXXX")).string();
        if (const char* made = ::mkdtemp(templ.data()))
            path = std::string(made) + "/";
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// Writes the bytes as the whole file, made with the given permission bits; false if any byte did
// not get there.
inline bool WriteWholeFile(const std::string& path, std::string_view bytes, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    return done == bytes.size();
}

// The whole file's bytes, or `unreadable` when it cannot be opened. A symbolic link is not followed
// and a FIFO does not block, so looking at a damaged log never hangs.
inline std::string ReadWholeFile(const std::string& path, const std::string& unreadable)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return unreadable;
    std::string bytes;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0)
        bytes.append(buf, size_t(n));
    ::close(fd);
    return bytes;
}

} // namespace qd::fuzz

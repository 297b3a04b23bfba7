#include "app/NichtDoppelt.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qd {
namespace {
int lockFd = -1;
}

std::string ProgramFilePath()
{
    char buf[PATH_MAX + 1];
    const ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string LockFileFor(const std::string& programPath)
{
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = (dir && *dir) ? dir : "/tmp";
    // The path becomes one file name: "/" and "%" are escaped, so different paths stay different.
    std::string name;
    for (unsigned char c : programPath) {
        if (c == '/' || c == '%') {
            static const char hex[] = "0123456789ABCDEF";
            name += '%';
            name += hex[c >> 4];
            name += hex[c & 15];
        } else {
            name += char(c);
        }
    }
    // File names are limited to 255 bytes; a very long path keeps its tail plus a hash of the whole.
    if (name.size() > 200)
        name = std::to_string(std::hash<std::string>{}(programPath)) + name.substr(name.size() - 150);
    return folder + "/quindaro-" + name + ".lock";
}

InstanceLock AcquireSingleInstance(const std::string& programPath)
{
    ReleaseSingleInstance();
    if (programPath.empty())
        return InstanceLock::Unavailable;
    const std::string file = LockFileFor(programPath);
    const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return InstanceLock::Unavailable;
    int r;
    do {
        r = flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        lockFd = fd;
        return InstanceLock::Acquired;
    }
    const int err = errno;
    close(fd);
    return err == EWOULDBLOCK ? InstanceLock::AlreadyRunning : InstanceLock::Unavailable;
}

void ReleaseSingleInstance()
{
    if (lockFd >= 0) {
        close(lockFd);
        lockFd = -1;
    }
}

std::string DefaultApplicationTitle(const std::string& programPath)
{
    std::string name = programPath.substr(programPath.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    for (size_t i = 1; i < name.size(); ++i)
        if (name[i] >= 'A' && name[i] <= 'Z')
            name[i] = char(name[i] - 'A' + 'a');
    return name;
}

} // namespace qd

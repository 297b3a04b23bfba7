#pragma once
// The file system calls that appending to the practice log makes, behind one interface, so that a
// test can make any of them fail, block until it is released, or change the folder between two of
// them as another machine on a school's file server does. The default object calls the system.
// An append takes the object that is current when it starts and keeps it until it ends, also on a
// thread of its own. Errors are reported as the system reports them: -1 and errno.
// This module knows nothing of the log's format.

#include <chrono>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace qd {

class LogFileSteps {
public:
    virtual ~LogFileSteps() = default;
    virtual int Lstat(const std::string& path, struct stat* st);
    virtual int Stat(const std::string& path, struct stat* st);
    // A handle to change a file's mode through: read-only, never through a symbolic link.
    virtual int OpenToChangeMode(const std::string& path);
    virtual int Open(const std::string& path, int flags, mode_t mode);
    virtual int Fstat(int fd, struct stat* st);   // asks the server, past this machine's cache
    virtual ssize_t Read(int fd, void* buf, size_t size);
    virtual ssize_t Pread(int fd, void* buf, size_t size, off_t offset);
    virtual ssize_t Write(int fd, const void* buf, size_t size);
    virtual off_t Position(int fd);   // the file offset after the last write
    virtual int Fsync(int fd);
    virtual int Ftruncate(int fd, off_t length);
    virtual int Fchmod(int fd, mode_t mode);
    virtual int Unlink(const std::string& path);
    virtual int MakeFolder(const std::string& path);   // mode 0755
    virtual int RemoveFolder(const std::string& path);
    // Renames without ever replacing a file of the target name (EEXIST then).
    virtual int RenameNoReplace(const std::string& from, const std::string& to);
    virtual int Close(int fd);
    // A small text file of the system (the mount tables); false when it cannot be read.
    virtual bool ReadSmallFile(const std::string& path, std::string& text);
    // The wait before another attempt, and the clock that measures waiting.
    virtual void Pause(std::chrono::milliseconds duration);
    virtual std::chrono::steady_clock::time_point Clock();
};

// The object appends use from now on; an empty pointer puts the system's back.
std::shared_ptr<LogFileSteps> CurrentLogFileSteps();
void SetLogFileSteps(std::shared_ptr<LogFileSteps> steps);

} // namespace qd

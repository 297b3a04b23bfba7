#include "log/KeptRecords.h"

#include "log/PracticeLog.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd {
namespace {

struct Kept {
    std::string logPath, record;
};

std::mutex& KeptMutex()
{
    static auto* m = new std::mutex;   // appends left behind on stuck threads may still use it
    return *m;
}

std::string StateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state == '/')
        return std::string(state) + "/quindaro";
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) + "/.local/state/quindaro" : std::string();
}

// Makes the folder and those above it that are missing, for this user alone.
bool MakeFolders(const std::string& folder)
{
    for (size_t slash = 1; slash != std::string::npos;) {
        slash = folder.find('/', slash + 1);
        const std::string part = folder.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The file's records, oldest first.
std::vector<Kept> ReadKept(int fd)
{
    std::string data;
    char buf[1 << 14];
    ssize_t n;
    while ((n = ::pread(fd, buf, sizeof buf, off_t(data.size()))) > 0)
        data.append(buf, size_t(n));
    std::vector<Kept> kept;
    size_t start = 0;
    for (size_t end; (end = data.find('\n', start)) != std::string::npos; start = end + 1) {
        const size_t tab = data.find('\t', start);
        if (tab == std::string::npos || tab > end)
            continue;   // a line cut off by a crash
        kept.push_back({data.substr(start, tab - start), ScrambleLogText(data.substr(tab + 1, end - tab - 1))});
    }
    return kept;
}

bool WriteKept(const std::string& path, const std::vector<Kept>& kept)
{
    std::string data;
    for (const Kept& k : kept)
        data += k.logPath + '\t' + ScrambleLogText(k.record) + '\n';
    const std::string fresh = path + ".new";
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = true;
    for (size_t done = 0; ok && done < data.size();) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        ok = n > 0 || (n < 0 && errno == EINTR);
        done += n > 0 ? size_t(n) : 0;
    }
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    if (ok && ::rename(fresh.c_str(), path.c_str()) == 0)
        return true;
    ::unlink(fresh.c_str());
    return false;
}

// Runs `change` on the kept records under both locks and writes them back when it says so.
template <typename Change>
bool WithKept(Change change)
{
    const std::string folder = StateFolder();
    if (folder.empty() || !MakeFolders(folder))
        return false;
    const std::lock_guard<std::mutex> hold(KeptMutex());
    const std::string path = folder + "/kept";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::flock(fd, LOCK_EX);   // another copy of this user's; lost where flock is not supported
    std::vector<Kept> kept = ReadKept(fd);
    const bool ok = !change(kept) || WriteKept(path, kept);
    ::close(fd);
    return ok;
}

bool Storable(const std::string& logPath)
{
    return logPath.find_first_of("\t\n") == std::string::npos;
}

} // namespace

std::string KeptRecordsPath()
{
    const std::string folder = StateFolder();
    return folder.empty() ? folder : folder + "/kept";
}

bool KeepRecord(const std::string& logPath, const std::string& record)
{
    if (!Storable(logPath))
        return false;
    std::string line = record;   // one line, as the log gets it
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return WithKept([&](std::vector<Kept>& kept) {
        kept.push_back({logPath, line});
        if (kept.size() > kMostKept)
            kept.erase(kept.begin(), kept.end() - kMostKept);
        return true;
    });
}

std::vector<std::string> KeptRecords(const std::string& logPath)
{
    std::vector<std::string> records;
    WithKept([&](std::vector<Kept>& kept) {
        for (const Kept& k : kept)
            if (k.logPath == logPath)
                records.push_back(k.record);
        return false;
    });
    return records;
}

void ForgetKeptRecords(const std::string& logPath, const std::vector<std::string>& records)
{
    if (records.empty())
        return;
    WithKept([&](std::vector<Kept>& kept) {
        bool changed = false;
        for (const std::string& r : records)
            for (auto k = kept.begin(); k != kept.end(); ++k)
                if (k->logPath == logPath && k->record == r) {
                    kept.erase(k);
                    changed = true;
                    break;
                }
        return changed;
    });
}

} // namespace qd

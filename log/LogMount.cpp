#include "log/LogMount.h"

#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>

namespace qd {
namespace {

struct Expected {
    bool wasMountPoint = false;
    bool written = false;
    dev_t device = 0;
};

// Never destroyed: an append stuck on its own thread may still reach it while the program ends.
std::mutex& ExpectedMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
std::map<std::string, Expected>& ExpectedFolders()
{
    static auto* folders = new std::map<std::string, Expected>;
    return *folders;
}

std::string Unescaped(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3'
            && field[i + 2] >= '0' && field[i + 2] <= '7' && field[i + 3] >= '0' && field[i + 3] <= '7') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else
            out += field[i];
    }
    return out;
}

bool Listed(LogFileSteps& steps, const char* table, int field, const std::string& plain)
{
    std::string text;
    if (!steps.ReadSmallFile(table, text))
        return false;
    for (const std::string& point : MountPointsOf(text, field))
        if (PlainFolderPath(point) == plain)
            return true;
    return false;
}

} // namespace

std::vector<std::string> MountPointsOf(const std::string& table, int field)
{
    std::vector<std::string> points;
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        for (int i = 0; i < field && words >> word; ++i) {
        }
        if (words && !word.empty() && word[0] == '/')
            points.push_back(Unescaped(word));
    }
    return points;
}

std::string PlainFolderPath(const std::string& folder)
{
    std::error_code error;
    std::filesystem::path path(folder.empty() ? "." : folder);
    if (path.is_relative())
        path = std::filesystem::current_path(error) / path;
    std::string plain = path.lexically_normal().string();
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    return plain;
}

void NoteLogFolderAtStart(const std::string& folder)
{
    if (folder.empty())
        return;
    const std::string plain = PlainFolderPath(folder);
    const bool mounted = Listed(*CurrentLogFileSteps(), "/proc/self/mountinfo", 4, plain);
    const std::lock_guard<std::mutex> hold(ExpectedMutex());
    ExpectedFolders()[plain].wasMountPoint |= mounted;
}

FolderSight LookAtLogFolder(LogFileSteps& steps, const std::string& folder)
{
    FolderSight sight;
    const std::string dir = folder.empty() ? "./" : folder;
    struct stat st, parent;
    if (steps.Stat(dir, &st) != 0) {
        sight.error = errno;
        return sight;
    }
    if (!S_ISDIR(st.st_mode)) {
        sight.error = ENOTDIR;
        return sight;
    }
    sight.seen = true;
    sight.device = st.st_dev;
    // ".." of the root of a mounted file system is the folder above the mount point, on the
    // file system beneath.
    if (steps.Stat(dir + (dir.back() == '/' ? ".." : "/.."), &parent) == 0)
        sight.mountPoint = parent.st_dev != st.st_dev || parent.st_ino == st.st_ino;
    if (!sight.mountPoint)
        sight.mountPoint = Listed(steps, "/proc/self/mountinfo", 4, PlainFolderPath(folder));
    return sight;
}

bool LogFolderTrusted(LogFileSteps& steps, const std::string& folder, const FolderSight& sight)
{
    if (!sight.seen)
        return false;
    const std::string plain = PlainFolderPath(folder);
    const bool inFstab = !sight.mountPoint && Listed(steps, "/etc/fstab", 1, plain);
    const std::lock_guard<std::mutex> hold(ExpectedMutex());
    Expected& expected = ExpectedFolders()[plain];
    if (sight.mountPoint)
        expected.wasMountPoint = true;
    else if (expected.wasMountPoint || inFstab)
        return false;   // the mount is missing: this is the local folder beneath it
    return !expected.written || expected.device == sight.device;
}

void NoteLogFolderWritten(const std::string& folder, const FolderSight& sight)
{
    const std::lock_guard<std::mutex> hold(ExpectedMutex());
    Expected& expected = ExpectedFolders()[PlainFolderPath(folder)];
    if (!expected.written) {
        expected.written = true;
        expected.device = sight.device;
    }
}

} // namespace qd

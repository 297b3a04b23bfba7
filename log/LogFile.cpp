#include "log/LogFile.h"

#include "log/LogMount.h"
#include "log/MyTools.h"

#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <system_error>

namespace qd {

std::string ConfigFilePath;
std::string LogFolder;
bool LogEnabled = false;
int32_t MinimumLog = 0;
std::string ClassFolder;

namespace {

// An optional sign and decimal digits within 32 bits; anything else (empty text, other bytes, a
// number out of range) gives 0.
int32_t ToInt32OrZero(const std::string& text)
{
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    if (i == text.size())
        return 0;
    const int64_t limit = negative ? int64_t(INT32_MAX) + 1 : int64_t(INT32_MAX);
    int64_t n = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
        n = n * 10 + (text[i] - '0');
        if (n > limit)
            return 0;
    }
    return int32_t(negative ? -n : n);
}

bool StartsWithCfg(const std::string& arg)
{
    if (arg.size() < 4 || arg[3] != '=')
        return false;
    for (size_t i = 0; i < 3; ++i)
        if ((arg[i] | 0x20) != "cfg"[i])   // A-Z to a-z; no other byte maps onto c, f or g
            return false;
    return true;
}

// The folder that holds `file`, without a closing "/": "" for a file in the root folder, "." for a
// bare file name.
std::string FolderOf(const std::string& file)
{
    const size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

bool EndsWith(const std::string& text, std::string_view end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

std::string SystemConfigFile(const std::string& programFile)
{
    const std::string folder = FolderOf(programFile);
    if (!EndsWith(folder, "/bin"))
        return std::string();
    if (EndsWith(folder, "/usr/bin"))
        return folder.substr(0, folder.size() - 8) + "/etc/quindaro/kemo.cfg";
    const std::string prefix = folder.substr(0, folder.size() - 4);
    const size_t slash = prefix.rfind('/');
    const std::string name = slash == std::string::npos ? std::string() : prefix.substr(slash + 1);
    if (slash != std::string::npos && EndsWith(prefix.substr(0, slash), "/opt") && !name.empty() &&
        name != "." && name != "..")
        return prefix.substr(0, slash - 4) + "/etc/opt/" + name + "/kemo.cfg";
    return prefix + "/etc/quindaro/kemo.cfg";
}

void LoadConfiguration(const std::vector<std::string>& args, const std::string& programFile)
{
    bool named = false;
    for (const std::string& arg : args)
        if (StartsWithCfg(arg)) {
            ConfigFilePath = arg.substr(4);   // kept as typed: file names here are case-sensitive
            named = true;
        }
    if (!named) {
        // The file beside the program comes first; the system-wide one counts only without it.
        ConfigFilePath = FolderOf(programFile) + "/kemo.cfg";
        const std::string system = SystemConfigFile(programFile);
        struct stat st;
        if (!system.empty() && ::stat(ConfigFilePath.c_str(), &st) != 0)
            ConfigFilePath = system;
    }

    MinimumLog = 0;
    LogFolder = FolderFromValue(ReadConfigValue(ConfigFilePath, "LogFilePath"));
    LogEnabled = !LogFolder.empty();
    NoteLogFolderAtStart(LogFolder);   // so that a mount gone later is noticed
    if (LogEnabled)
        MinimumLog = ToInt32OrZero(ReadConfigValue(ConfigFilePath, "MinimumLog"));
    ClassFolder = FolderFromValue(ReadConfigValue(ConfigFilePath, "ClassFolder"));
}

std::string FolderFromValue(std::string value)
{
    if (value.empty())
        return value;
    // Only a whole "%NAME%" is expanded; a lone "%" counts as both ends and names nothing.
    if (value.front() == '%' && value.back() == '%')
        value = GetEnvValue(value.size() >= 2 ? value.substr(1, value.size() - 2) : std::string());
    if (!value.empty() && value.back() != '/')
        value += '/';
    return value;
}

void LoadConfiguration(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    std::error_code error;
    std::string programFile = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error || programFile.empty())
        programFile = argc > 0 && argv[0] ? argv[0] : "";
    LoadConfiguration(args, programFile);
}

bool ClassFolderExists(const std::string& classFolder)
{
    struct stat st;
    return !classFolder.empty() && ::stat(classFolder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace qd

// Fuzzing the configuration reader. The reader keeps the file's value linear in time by cleaning only
// the last match and stopping once a cleaning changes nothing; here the same file is read the slow,
// literal way (every line split and scanned, the value held cleaned after every line) and the two
// must agree byte for byte. The file path and LoadConfiguration are checked on the same bytes.
#include "FuzzChecks.h"
#include "Scratch.h"

#include "log/LogFile.h"
#include "log/MyTools.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace qd::fuzz {
namespace {

// The clean-up, step by step as written for it, on a working copy.
std::string LiteralNormalize(std::string s)
{
    if (s.size() >= 2 && s[0] == '+')
        s.erase(0, 1);
    std::string kept;
    for (char c : s)
        if (c != ' ' && c != '(' && c != ')')
            kept += c;
    s = kept;
    if (!s.empty()) {
        size_t lead = 0;   // removing the first character, again and again
        while (s.size() - lead >= 2 && s[lead] == '0' && s[lead + 1] != ',')
            ++lead;
        s = s.substr(lead);
        if (s.find(',') != std::string::npos)
            while (s.back() == '0')
                s.pop_back();
        if (s.back() == ',')
            s.pop_back();
    }
    for (size_t i = 0; i < s.size();) {
        if (s[i] == '+' && i + 1 < s.size() && s[i + 1] == '-') {
            s.erase(i, 1);   // now s[i] is the "-"; go on after it
            i += 1;
        } else {
            ++i;
        }
    }
    return s;
}

std::string UpperAZ(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return s;
}

// ReadConfigValue's steps, literally: the list of lines, then for each line the key scan (1-based, as
// described: take a character, stop when the next position is at or beyond the last one or holds
// "="), the comparison, and the cleaning of the value held after every line.
std::string LiteralReadConfigValue(std::string_view text, const std::string& keyName)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < text.size();) {
        size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n')
            ++j;
        lines.emplace_back(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r')
            ++j;
        if (j < text.size() && text[j] == '\n')
            ++j;
        i = j;
    }
    std::string value;
    for (const std::string& line : lines) {
        std::string key;
        size_t scan = 0;   // 1-based
        if (!line.empty() && line[0] != ';') {
            const size_t len = line.size();
            size_t pos = 1;
            key += line[pos - 1];
            for (;;) {
                const size_t next = pos + 1;
                if (next >= len) {
                    scan = len;
                    break;
                }
                if (line[next - 1] == '=') {
                    scan = next;
                    break;
                }
                key += line[next - 1];
                pos = next;
            }
        }
        key = LiteralNormalize(key);
        if (scan > 0 && UpperAZ(key) == UpperAZ(keyName))
            value = line.substr(scan);   // everything after the scan position
        value = LiteralNormalize(value);
    }
    return value;
}

// An optional sign and decimal digits that fit 32 bits, else 0 (read by strtoll, not by the
// program's own digit loop).
int32_t LiteralInt32(const std::string& text)
{
    size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (i == text.size())
        return 0;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return 0;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
        return 0;
    return int32_t(v);
}

std::string Show(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += char(c);
        } else {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out + "\"";
}

} // namespace

std::string CheckConfigInput(const uint8_t* data, size_t size)
{
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const size_t nul = all.find('\0');
    const std::string key = nul == std::string_view::npos ? "LogFilePath" : std::string(all.substr(0, nul));
    const std::string_view text = nul == std::string_view::npos ? all : all.substr(nul + 1);

    const std::string fast = ReadConfigValueFromText(text, key);
    if (text.size() <= 8192) {
        const std::string literal = LiteralReadConfigValue(text, key);
        if (fast != literal)
            return "key " + Show(key) + ": ReadConfigValue gives " + Show(fast) + ", the literal reading "
                + Show(literal);
    }
    if (fast.find_first_of(" ()") != std::string::npos)
        return "a value with blanks or brackets left in it: " + Show(fast);

    // In memory: on a disk, rewriting the same file for every input waits for the disk each time.
    static const ScratchFolder scratch("qd-fuzz-config", true);
    const std::string path = scratch.path + "kemo.cfg";
    if (scratch.path.empty() || !WriteWholeFile(path, text, 0600))
        return {};   // no room to write: nothing to compare
    const std::string fromFile = ReadConfigValue(path, key);
    if (fromFile != fast)
        return "key " + Show(key) + ": from the file " + Show(fromFile) + ", from memory " + Show(fast);

    // LoadConfiguration on the same file, named by a "cfg=" argument in upper case.
    LoadConfiguration({"CFG=" + path}, "/nowhere/qd");
    std::string folder = ReadConfigValueFromText(text, "LogFilePath");
    if (!folder.empty() && folder.front() == '%' && folder.back() == '%') {
        const std::string name = folder.size() >= 2 ? folder.substr(1, folder.size() - 2) : std::string();
        const char* env = (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos)
            ? nullptr
            : std::getenv(name.c_str());
        folder = env ? env : "";
    }
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (ConfigFilePath != path)
        return "ConfigFilePath is " + Show(ConfigFilePath);
    if (LogFolder != folder)
        return "LogFolder is " + Show(LogFolder) + ", expected " + Show(folder);
    if (LogEnabled != !LogFolder.empty())
        return "LogEnabled does not follow LogFolder " + Show(LogFolder);
    const int32_t minimum = LogEnabled ? LiteralInt32(ReadConfigValueFromText(text, "MinimumLog")) : 0;
    if (MinimumLog != minimum)
        return "MinimumLog is " + std::to_string(MinimumLog) + ", expected " + std::to_string(minimum);
    return {};
}

} // namespace qd::fuzz

#include "log/MyTools.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qd {

namespace {

// Only the letters a-z: configuration keys are compared like this whatever the locale.
std::string UpperAZ(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// The byte index where a line's key ends: the first "=" after the first byte, or the line's last
// byte when no such "=" comes before it. The first byte always belongs to the key.
size_t KeyEnd(std::string_view line)
{
    size_t j = 1;
    while (j + 1 < line.size() && line[j] != '=')
        ++j;
    return j;
}

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

std::string SpaceString(int32_t count)
{
    return count > 0 ? std::string(size_t(count), ' ') : std::string();
}

std::string DeleteChars(const std::string& text, std::string_view chars)
{
    std::array<bool, 256> drop{};
    for (char c : chars)
        drop[static_cast<unsigned char>(c)] = true;
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!drop[static_cast<unsigned char>(c)])
            out += c;
    return out;
}

int32_t MinInt(int32_t a, int32_t b)
{
    return a < b ? a : b;
}

bool HasComma(const std::string& text)
{
    return text.find(',') != std::string::npos;
}

std::string NormalizeValueText(const std::string& text)
{
    std::string s = (text.size() >= 2 && text[0] == '+') ? text.substr(1) : text;
    s = DeleteChars(s, " ()");
    if (!s.empty()) {
        // Leading zeros are counted first and cut once, so a long run of them stays linear.
        size_t lead = 0;
        while (s.size() - lead >= 2 && s[lead] == '0' && s[lead + 1] != ',')
            ++lead;
        s.erase(0, lead);
        if (HasComma(s))
            while (s.back() == '0')   // cannot run empty: the "," stops it
                s.pop_back();
        if (s.back() == ',')
            s.pop_back();
    }
    // One pass; the "-" after a removed "+" is kept and the pass goes on behind it.
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+' && i + 1 < s.size() && s[i + 1] == '-') {
            out += '-';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string ReadConfigValueFromText(std::string_view text, const std::string& keyName)
{
    const std::string wanted = UpperAZ(keyName);
    bool matched = false;
    std::string_view rawValue;     // value part of the last matching line
    size_t cleanings = 0;          // lines from that line to the end, itself included

    const size_t n = text.size();
    size_t pos = 0;
    while (pos < n) {
        size_t end = pos;
        while (end < n && text[end] != '\r' && text[end] != '\n')
            ++end;
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < n && text[pos] == '\r')
            ++pos;
        if (pos < n && text[pos] == '\n')
            ++pos;

        ++cleanings;
        if (line.empty() || line[0] == ';')
            continue;
        const size_t keyEnd = KeyEnd(line);
        if (UpperAZ(NormalizeValueText(std::string(line.substr(0, keyEnd)))) == wanted) {
            matched = true;
            rawValue = keyEnd + 1 < line.size() ? line.substr(keyEnd + 1) : std::string_view();
            cleanings = 1;
        }
    }
    if (!matched)
        return std::string();

    // The value held is cleaned after every line. Only the value of the last match survives, so it
    // gets one cleaning per line from its own line on; once a cleaning changes nothing, further
    // ones would not either (a change always removes bytes), which keeps long files linear.
    std::string value(rawValue);
    for (size_t k = 0; k < cleanings; ++k) {
        std::string next = NormalizeValueText(value);
        if (next.size() == value.size())
            break;
        value = std::move(next);
    }
    return value;
}

std::string ReadWithRetries(const std::function<bool(std::string& bytes)>& readOnce, int attempts)
{
    std::string bytes;
    for (int i = 0; i < attempts; ++i) {
        bytes.clear();
        if (readOnce(bytes))
            return bytes;
    }
    return std::string();
}

bool ReadWholeFileOnce(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // O_NONBLOCK: a FIFO swapped in for the file must not make the program wait.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok && st.st_size > 0)
        bytes.reserve(size_t(st.st_size));
    char buffer[65536];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0)
            bytes.append(buffer, size_t(got));
        else if (got == 0)
            break;
        else if (errno != EINTR)
            ok = false;
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

std::string ReadConfigValue(const std::string& path, const std::string& keyName)
{
    if (!IsRegularFile(path))
        return std::string();
    const std::string text =
        ReadWithRetries([&path](std::string& bytes) { return ReadWholeFileOnce(path, bytes); });
    return ReadConfigValueFromText(text, keyName);
}

std::string GetEnvValue(const std::string& name)
{
    // getenv would read "A=B" as a lookup of "A" with value prefix "B"; such names are never set.
    if (name.empty() || name.find_first_of(std::string_view("=\0", 2)) != std::string::npos)
        return std::string();
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
}

} // namespace qd

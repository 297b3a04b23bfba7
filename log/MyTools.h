#pragma once
// Module MyTools: small functions on single-byte texts (Windows-1252 bytes in std::string; no
// conversion anywhere, every byte, NUL included, is kept as it is) and the lookup of one value in
// the key=value configuration file. Nothing here reports an error: bad input gives an empty text.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qd {

// A text of `count` blanks; empty for a count of 0 or less.
std::string SpaceString(int32_t count);

// `text` without every byte that occurs in `chars`.
std::string DeleteChars(const std::string& text, std::string_view chars);

int32_t MinInt(int32_t a, int32_t b);

// Whether `text` contains ",".
bool HasComma(const std::string& text);

// The clean-up made for numbers with a decimal comma, applied to every key and value of the
// configuration file (folder names too): one leading "+" goes (when 2+ bytes), blanks and brackets
// go everywhere, leading zeros go unless a "," follows, trailing zeros and then a trailing "," go
// when there is a ",", and a "+" directly before "-" goes. Examples: "+12" -> "12", "007" -> "7",
// "0,50" -> "0,5", "3,00" -> "3", "(5)" -> "5", "3+-4" -> "3-4", "0Log" -> "Log".
// Linear in the length of the text.
std::string NormalizeValueText(const std::string& text);

// The value of `keyName` in configuration text `text` (the bytes of a whole file). Lines end at CR,
// LF or CR LF; a line starting with ";" is a comment. A line's key is everything before its first
// "=" (the first byte always belongs to the key; a line without "=" gives as key all but its last
// byte and an empty value). Keys are cleaned with NormalizeValueText and compared with letters A-Z
// in any case. The last matching line wins, even with an empty value. The value held is cleaned
// again after every line of the text, so a value starting with "++" loses one more "+" for every
// line that follows it. Default and result for anything unusable: empty text.
std::string ReadConfigValueFromText(std::string_view text, const std::string& keyName);

// ReadConfigValueFromText on the bytes of the file at `path`. A path that is not a regular file
// (missing, a folder, a device) gives empty text at once; a file that cannot be read is tried again
// at once, up to kConfigReadAttempts attempts in all, and then counts as empty.
std::string ReadConfigValue(const std::string& path, const std::string& keyName);

// The value of environment variable `name`; empty when it is not set (or `name` is not a usable
// variable name). Values of any length are returned whole.
std::string GetEnvValue(const std::string& name);

// --- file reading behind ReadConfigValue, open for tests -----------------------------------------
inline constexpr int kConfigReadAttempts = 20000;

// Calls `readOnce` until it returns true (then gives the bytes it filled in) or `attempts` calls in
// all have returned false (then gives empty text). No pause between attempts: another program that
// holds the file open only briefly is outlasted, a file that can never be read costs little.
std::string ReadWithRetries(const std::function<bool(std::string& bytes)>& readOnce,
                            int attempts = kConfigReadAttempts);

// One attempt to read the whole regular file at `path`; false when it cannot be opened or read.
bool ReadWholeFileOnce(const std::string& path, std::string& bytes);

} // namespace qd

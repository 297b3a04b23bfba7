#pragma once
// The program keeps its texts as single-byte Windows-1252 strings (std::string), as they are stored in
// its files; widgets get QStrings. These functions are the only crossing between the two.

#include <QString>
#include <string>
#include <string_view>

namespace qd {
QString FromAnsi(const std::string& text);
std::string ToAnsi(const QString& text);   // characters outside Windows-1252 become "?"
// FromAnsi for many short texts: the decoder is set up once, not for every text, and `out` is
// reused, so that converting a line allocates nothing once `out` has grown to the longest line.
void FromAnsiInto(QString& out, std::string_view text);
} // namespace qd

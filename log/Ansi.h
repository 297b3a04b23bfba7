#pragma once
// The program keeps its texts as single-byte Windows-1252 strings (std::string), as they are stored in
// its files; widgets get QStrings. These two functions are the only crossing between the two.

#include <QString>
#include <string>

namespace qd {
QString FromAnsi(const std::string& text);
std::string ToAnsi(const QString& text);   // characters outside Windows-1252 become "?"
} // namespace qd

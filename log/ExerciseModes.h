#pragma once
// The program's exercise modes: their codes and titles. The title names a series in the exercise
// window's caption, its messages and its log record, so the log's readers know a record of this
// program by it. Texts are Windows-1252 bytes.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qd {

enum ExerciseMode : int32_t {
    ModeGreek = 101,        // "Griechische Buchstaben"
    ModeKindsDrawn = 102,   // "Winkelarten (grafisch)"
    ModeKindsNumeric = 103, // "Winkelarten (numerisch)"
    ModeKindsMixed = 104,   // "Winkelarten (gemischt)"
    ModeSetSquare = 105,    // "Winkel mit dem Geodreieck ablesen"
    ModeFalseKinds = 106,   // "falsche Winkelarten"
    ModeEstimate = 109,     // "Winkel schätzen"
};

struct ModeInfo {
    int32_t code;
    const char* title;   // the exercise window's caption and the series' name in messages and log
};
extern const std::array<ModeInfo, 7> Modes;
std::string ModeTitle(int32_t code);   // empty for a code that is no mode
bool IsModeTitle(std::string_view title);   // exactly one of the titles above

} // namespace qd

#pragma once
// The rules of a series that need no window: choosing angles, texts of exercises and messages,
// the words of praise and failure. The exercise window (TForm2) calls them; tests call them directly.

#include "exercise/Aufgabe.h"

#include <QString>
#include <array>
#include <string>

namespace qd {

extern const std::array<const char*, 21> PraiseWords;
extern const std::array<const char*, 16> FailureWords;

// Picks Angle, its kind number as the answer text ("1" .. "6") and AngleTurn, from the shared
// random generator. Kinds come with the chances 4, 2, 3, 1, 1, 1 in 12.
void ChooseAngle(SeriesState& s, std::string& answer);

// Decimal text with a blank between groups of three digits from the right (1234 -> "1 234").
std::string GroupDigits(int32_t n);

// The plural form of an invented kind for its message: first letter a-z upper-cased, last
// character removed ("ge&bogener" -> "Ge&bogene").
std::string PluralForm(const std::string& caption);

// Mode 105: the set-square variant and angle for the score d = right - wrong.
void ChooseSetSquare(SeriesState& s);

} // namespace qd

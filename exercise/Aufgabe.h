#pragma once
// The current exercise `Aufgabe`, the answers of the modes and the state of a running series. Plain
// data: the exercise window owns one SeriesState and changes it; drawing and rewards read it.
// Texts are Windows-1252 bytes.

#include "log/ExerciseModes.h"

#include <array>
#include <cstdint>
#include <string>

namespace qd {

// Answer number n (1-based) is entry n-1.
extern const std::array<const char*, 5> GreekKeys;      // "a" .. "e", shown as alpha .. epsilon
extern const std::array<const char*, 5> GreekCaptions;  // "&alpha" .. "&epsilon"
extern const std::array<const char*, 6> KindCaptions;   // "s&pitzer" .. "&voller"
extern const std::array<const char*, 12> FalseKinds;    // invented kinds of angle

// The current exercise.
struct TAufgabe {
    int32_t Mode = 0;
    int32_t Unused1 = 0, Unused2 = 0, Unused3 = 0;
    std::string Answer;    // the right answer, compared with the answer text
    std::string Key;       // against immediate repetition; in some modes also the text shown
    std::string Text4;     // emptied with every exercise, nothing else
    bool Counted = false;  // an answer to this exercise was finally judged wrong
    bool Flag2 = false;
};
extern TAufgabe Aufgabe;

// The state of one series, reset by WindowInit.
struct SeriesState {
    int32_t RightCount = 0;
    int32_t WrongCount = 0;
    int32_t TriesLeft = 0;
    int32_t ButtonCount = 0;
    std::string PrevKey;
    int32_t StartTick = 0;
    double LastThinkTime = 0.0;
    double TotalThinkTime = 0.0;
    int32_t Angle = 0;
    long double AngleReal = 0;     // floating copy of Angle, read by the set square drawing
    int32_t AngleTurn = 1;
    int32_t SetSquareVariant = 1;
    bool AngleDrawn = false;
    bool LastAnswerRight = true;
    bool NextPending = true;
    bool TypedAnswer = true;
    std::string WrongMessage;

    // The values every series starts from.
    void Reset();
};

} // namespace qd

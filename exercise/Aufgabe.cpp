#include "exercise/Aufgabe.h"

namespace qd {

const std::array<const char*, 5> GreekKeys = {"a", "b", "g", "d", "e"};
const std::array<const char*, 5> GreekCaptions = {"&alpha", "&beta", "&gamma", "&delta", "&epsilon"};
const std::array<const char*, 6> KindCaptions = {"s&pitzer",     "&rechter",      "&stumpfer",
                                                 "&gestreckter", "&\xFC" "berstumpfer", "&voller"};
const std::array<const char*, 12> FalseKinds = {
    "\xFC" "ber&spitzer", "&linker", "&ebener", "ge&bogener", "schie&fer", "&leerer",
    "ge&kr\xFCmmter",     "gera&der", "&kurzer", "&langer",   "&runder",   "&eckiger"};

TAufgabe Aufgabe;

void SeriesState::Reset()
{
    RightCount = 0;
    WrongCount = 0;
    TriesLeft = 0;
    ButtonCount = 0;
    TotalThinkTime = 0.0;
    PrevKey.clear();
    AngleDrawn = false;
    NextPending = true;
    LastAnswerRight = true;
    TypedAnswer = true;
}

} // namespace qd

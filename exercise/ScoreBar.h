#pragma once
// The score bar of the exercise window: a scale of 0 to 50 answers with a row for right and a row for
// wrong answers, and the tally of blocks and counts drawn over it. u is the width of one answer
// (11 px in the small layout, 15 px in the large one).

#include "base/Canvas.h"

namespace qd {

int ScoreUnit(double scale);   // 11 at scale 1.0, else 15
void DrawScoreScale(Canvas& c, int u);
// Drawn from the counts, not added to: the bar always shows all answers so far.
void DrawScoreTally(Canvas& c, int u, int rightCount, int wrongCount);

} // namespace qd

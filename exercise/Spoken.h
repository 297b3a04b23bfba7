#pragma once
// What the exercise window's pictures say to assistive technology (screen readers): the drawing
// area's description of what is drawn and the score bar's counts. Plain texts; the window sets
// them where it draws. The texts never tell the answer (no kind of angle, no degrees).

#include <QString>
#include <string>

namespace qd {

// The drawing area when nothing is drawn.
QString NoDrawingText();
// An angle marked with its key letter ("a" .. "e", shown Greek): "Winkel α".
QString AngleText(const std::string& letterKey);
// The angle with the red overlay of the child's estimate: "Winkel α mit deiner Schätzung 40°".
QString EstimateText(const std::string& letterKey, int estimate);
// The set square of the reading exercise.
QString SetSquareText();
// The score bar: "Richtige Lösungen: 3, Falsche Lösungen: 1".
QString ScoreText(int rightCount, int wrongCount);

} // namespace qd

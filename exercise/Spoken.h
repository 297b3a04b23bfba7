#pragma once
// What the exercise window says to assistive technology (screen readers): the drawing area's
// description of what is drawn, the score bar's counts, and the spoken notes of a series (the task of
// each exercise, the feedback word, the score, the summary). Plain texts, made here; the window sets
// them where it draws or judges. The texts never tell the answer (no kind of angle, no degrees).

#include <QString>
#include <QWidget>
#include <string>

class QAccessibleEvent;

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

// A shown text as it is to be heard: access-key marks removed ("Schie&fe" -> "Schiefe", "&&" -> "&"),
// line breaks and runs of blanks made single blanks.
QString SpeakableText(const QString& shown);

// SpokenNote: a notification the screen reader speaks as soon as it is told. Screen readers present a
// changed label only when it has the focus, and Qt's bridge to them drops alert events; a
// notification that turns up is spoken wherever the focus is. The note is never shown on screen and
// takes no focus; its accessible name is the last text said.
class SpokenNote : public QWidget {
    Q_OBJECT
public:
    explicit SpokenNote(QWidget* parent);
    // Says the text (made speakable first); an empty text says nothing.
    void Say(const QString& text);
    QString Said() const { return said; }

signals:
    void spoken(const QString& text);

private:
    QString said;
};

// Keeps controls that are not shown from talking: assistive technology gets no event about the text,
// name, value or selection of a hidden widget (the answer field that carries a clicked answer in the
// button modes changes its text unseen). Installed once, for the whole program.
void KeepHiddenControlsQuiet();
// The rule itself: whether an event is passed on to assistive technology.
bool PassedToScreenReader(const QAccessibleEvent& event);

} // namespace qd

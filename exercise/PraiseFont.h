#pragma once
// The font of the praise word: drawn at random among the installed fonts that can show the word.
// Desktops carry hundreds of font families and looking at one costs a millisecond or two, so the
// choice probes one family at a time instead of listing all that qualify.

#include <QString>
#include <QStringList>
#include <functional>

namespace qd {

// Whether an installed font family for Latin writing shows every character of the word as itself
// (symbol fonts that draw Latin letters as other signs do not; neither do families that the font
// configuration replaces by another one). The family is looked at in the pixel size the word will
// be drawn in: the font loaded for the look is then the very one the label goes on to use, and a
// desktop's font configuration makes loading a font the dearest part of the whole step.
bool FontShowsWord(const QString& family, const QString& word, int pixelSize);

// Draws candidates at random, each at most once, from the shared random generator and returns the
// first for which `usable` holds: every usable candidate has the same chance, and on the usual
// machine, where most fonts qualify, one probe decides. Empty when none qualifies.
QString DrawUsable(QStringList candidates, const std::function<bool(const QString&)>& usable);

// A family for the praise word among the installed Latin fonts that show it, or "Arial" when none
// does. The installed families are listed once, at the first call, and each family is looked at
// once for a word and size: later draws of the same word reuse the answer.
QString RandomReadableFont(const QString& word, int pixelSize);

// How many families FontShowsWord has looked at since the program started.
long FontProbeCount();

} // namespace qd

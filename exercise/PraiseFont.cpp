#include "exercise/PraiseFont.h"

#include "base/Platform.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QRawFont>

namespace qd {
namespace {

long probes = 0;

const QStringList& InstalledLatinFamilies()
{
    static const QStringList families = QFontDatabase::families(QFontDatabase::Latin);
    return families;
}

} // namespace

bool FontShowsWord(const QString& family, const QString& word, int pixelSize)
{
    ++probes;
    if (QFontDatabase::isPrivateFamily(family)
        || QFontDatabase::writingSystems(family).contains(QFontDatabase::Symbol))
        return false;
    QFont f(family);
    f.setPixelSize(pixelSize);
    if (QFontInfo(f).family() != family)
        return false;
    const QRawFont raw = QRawFont::fromFont(f);
    const QList<quint32> probe = raw.glyphIndexesForString(QString::fromUtf8("a\u03B1"));
    if (probe.size() == 2 && probe[0] != 0 && probe[0] == probe[1])
        return false;   // Latin letters drawn as Greek ones
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString(word).remove(' '));
    return !glyphs.isEmpty() && !glyphs.contains(0);
}

QString DrawUsable(QStringList candidates, const std::function<bool(const QString&)>& usable)
{
    // A random order, revealed one at a time: its first usable member is uniform among the usable.
    while (!candidates.isEmpty()) {
        const int i = Random(int(candidates.size()));
        if (usable(candidates.at(i)))
            return candidates.at(i);
        candidates.swapItemsAt(i, candidates.size() - 1);
        candidates.removeLast();
    }
    return {};
}

QString RandomReadableFont(const QString& word, int pixelSize)
{
    // Whether a family shows a word does not change while the program runs, and a look costs a
    // font match and a font load: each family is looked at once per word and size.
    static QHash<QString, QHash<QString, bool>> known;   // word and size -> family -> shows it
    QHash<QString, bool>& shows = known[word + '\n' + QString::number(pixelSize)];
    const QString family = DrawUsable(InstalledLatinFamilies(), [&](const QString& f) {
        auto it = shows.constFind(f);
        if (it == shows.constEnd())
            it = shows.insert(f, FontShowsWord(f, word, pixelSize));
        return *it;
    });
    return family.isEmpty() ? QString("Arial") : family;
}

long FontProbeCount() { return probes; }

} // namespace qd

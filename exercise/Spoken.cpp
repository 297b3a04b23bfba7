#include "exercise/Spoken.h"

#include "base/Canvas.h"
#include "log/Ansi.h"

namespace qd {

QString NoDrawingText() { return QStringLiteral("Keine Zeichnung"); }

QString AngleText(const std::string& letterKey)
{
    const QString letter = SymbolText(FromAnsi(letterKey)).trimmed();
    return letter.isEmpty() ? QStringLiteral("Winkel") : QStringLiteral("Winkel ") + letter;
}

QString EstimateText(const std::string& letterKey, int estimate)
{
    return AngleText(letterKey) + QString::fromUtf8(" mit deiner Schätzung %1°").arg(estimate);
}

QString SetSquareText() { return QStringLiteral("Geodreieck mit rotem Winkel"); }

QString ScoreText(int rightCount, int wrongCount)
{
    return QString::fromUtf8("Richtige Lösungen: %1, Falsche Lösungen: %2").arg(rightCount).arg(wrongCount);
}

} // namespace qd

#include "exercise/ScoreBar.h"

namespace qd {

static const QColor kSilver(192, 192, 192);

int ScoreUnit(double scale) { return scale == 1.0 ? 11 : 15; }

void DrawScoreScale(Canvas& c, int u)
{
    c.SetPenColor(kSilver);
    c.SetBrushColor(kSilver);
    c.SetBrushStyle(BrushStyle::Solid);
    c.Rectangle(0, 0, c.width(), c.height());

    c.SetPenColor(Qt::black);
    c.SetFont("Arial", 10);
    c.TextOut(5, 12, QString::fromUtf8("Richtige Lösungen"));
    c.TextOut(5, 32, QString::fromUtf8("Falsche Lösungen"));
    c.TextOut(120, 12, "[  0  ]");
    c.TextOut(120, 32, "[  0  ]");

    for (int i = 0; i <= 50; ++i) {
        const int x = 166 + i * u;
        c.Line(x, 22, x, 27);
        c.Line(x, 42, x, 47);
    }
    for (int i = 0; i <= 10; ++i) {
        const int x = 166 + i * 5 * u;
        c.Line(x, 20, x, 27);
        c.Line(x, 40, x, 47);
    }
    for (int i = 0; i <= 5; ++i) {
        const int x = 166 + i * 10 * u;
        c.Line(x, 17, x, 27);
        c.Line(x, 37, x, 47);
    }
    c.SetFont("Arial", 8);
    for (int i = 0; i <= 5; ++i) {
        const QString n = QString::number(10 * i);
        c.TextOut(167 + i * 10 * u - c.TextWidth(n) / 2, 2, n);
    }
}

void DrawScoreTally(Canvas& c, int u, int rightCount, int wrongCount)
{
    c.SetBrushStyle(BrushStyle::Solid);
    c.SetPenColor(QColor(0, 255, 0));
    c.SetBrushColor(QColor(0, 255, 0));
    for (int j = 1; j <= rightCount; ++j)
        c.Rectangle(164 + j * u, 18, 171 + j * u, 27);
    c.SetPenColor(QColor(255, 0, 0));
    c.SetBrushColor(QColor(255, 0, 0));
    for (int j = 1; j <= wrongCount; ++j)
        c.Rectangle(164 + j * u, 38, 171 + j * u, 47);

    c.SetBrushColor(kSilver);
    c.SetPenColor(Qt::black);
    c.SetFont("Arial", 10);
    const QString right = QString::number(rightCount) + ' ';
    const QString wrong = QString::number(wrongCount) + ' ';
    c.TextOut(130 - int(right.size()) / 2, 12, right);
    c.TextOut(130 - int(wrong.size()) / 2, 32, wrong);
}

} // namespace qd

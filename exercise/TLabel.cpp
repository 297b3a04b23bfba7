#include "exercise/TLabel.h"

#include "base/Canvas.h"
#include "log/Ansi.h"

#include <QFontMetrics>
#include <QRegularExpression>

namespace qd {

TLabel::TLabel(QWidget* parent, const QString& name, const std::string& text) : QLabel(parent)
{
    setObjectName(name);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
    fontName = "MS Sans Serif";
    SetCaption(text);
}

void TLabel::SetCaption(const std::string& text)
{
    caption = text;
    Refresh();
    // Told every time, also when the same word comes twice: the child must hear each one.
    if (Announced)
        emit announced(QLabel::text());
}

void TLabel::SetFontPixels(const QString& family, int pixels)
{
    fontPoints = 0;
    fontName = family;
    QFont f(FamilyFor(family));
    f.setPixelSize(std::max(1, pixels));
    setFont(f);
    Refresh();
}

void TLabel::SetFontPoints(const QString& family, int points)
{
    SetFontPixels(family, PointsToPixels(points));
    fontPoints = points;
}

void TLabel::SetFontSizePoints(int points) { SetFontPoints(fontName, points); }

int TLabel::FontPixels() const { return font().pixelSize(); }

void TLabel::SetWordWrap(bool on)
{
    setWordWrap(on);
    Refresh();
}

void TLabel::Refresh()
{
    QString shown = FromAnsi(caption);
    shown.replace('\r', '\n');
    if (fontName == "Symbol")
        shown = SymbolText(shown);
    setText(shown);
    AdjustSize();
}

void TLabel::AdjustSize()
{
    if (!AutoSize)
        return;
    const QFontMetrics fm(font());
    if (wordWrap()) {
        // Wrapping breaks lines between words only; a single word wider than the label widens it,
        // so no word is ever cut off.
        int w = std::max(1, width());
        for (const QString& word : text().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            w = std::max(w, fm.horizontalAdvance(word));
        const QRect r = fm.boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap | Qt::AlignLeft, text());
        resize(w, std::max(fm.height(), r.height()));
    } else {
        const QRect r = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft, text());
        resize(std::max(1, r.width()), std::max(fm.height(), r.height()));
    }
}

} // namespace qd

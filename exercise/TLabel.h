#pragma once
// TLabel: a text label that keeps its caption as program text (Windows-1252) and, like the labels the
// layout was made with, sizes itself to its caption (AutoSize); with WordWrap it keeps its width and
// grows downwards. A label whose font is named "Symbol" shows the letters a, b, g, d, e as Greek.
// Its accessible name is the text it shows; an announced label also tells its owner of every new
// caption, even a repeated one, for the owner to have it spoken (screen readers do not read a label
// that changes without the focus).

#include <QLabel>
#include <string>

namespace qd {

class TLabel : public QLabel {
    Q_OBJECT
public:
    TLabel(QWidget* parent, const QString& name, const std::string& caption = {});

    const std::string& Caption() const { return caption; }
    void SetCaption(const std::string& text);
    // Font by the program's name for it and a size in points or pixels (character height).
    void SetFontPoints(const QString& family, int points);
    void SetFontPixels(const QString& family, int pixels);
    void SetFontSizePoints(int points);
    QString FontName() const { return fontName; }
    int FontPixels() const;
    int FontPoints() const { return fontPoints; }   // 0 when the font was given in pixels

    bool AutoSize = true;
    void SetWordWrap(bool on);
    void AdjustSize();

    // Each SetCaption emits announced, for feedback the child must hear.
    bool Announced = false;

signals:
    void announced(const QString& text);

private:
    void Refresh();
    std::string caption;
    QString fontName;
    int fontPoints = 0;
};

} // namespace qd

#pragma once
// Renders for people to look at: where they are saved, and a count of the pixels of one colour that
// checks a render shows what it must.

#include <QDir>
#include <QImage>
#include <QString>

namespace qd::test {

// build/shots/<name>.png; the folder is made when missing.
inline QString ShotPath(const QString& name)
{
    QDir().mkpath(QD_SHOTS_DIR);
    return QString(QD_SHOTS_DIR) + "/" + name + ".png";
}

inline int CountColour(const QImage& img, QRgb colour)
{
    int n = 0;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            n += rgb.pixel(x, y) == colour;
    return n;
}

} // namespace qd::test

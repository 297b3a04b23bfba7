// Renders the program icon, desktop/org.example.Quindaro.svg, into the PNG sizes of the hicolor icon
// theme (16 to 128 px). Run by hand after changing the SVG; its output is committed under
// resources/icon/ (embedded: the windows' icon) and installed from there into the icon theme.
// Needs Qt's SVG module (Debian: qt6-svg-dev), which the program itself does not use.
//
//   make_icons [icon.svg [output folder]]   (defaults below the current folder)

#include "base/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString svg = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("desktop/org.example.Quindaro.svg");
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("resources/icon");

    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "make_icons: cannot read %s\n", qPrintable(svg));
        return 1;
    }
    QDir().mkpath(folder);
    for (int size : qd::ProgramIconSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, size, size));
        p.end();
        const QString file = QDir(folder).filePath(QString("quindaro-%1.png").arg(size));
        if (!image.convertToFormat(QImage::Format_ARGB32).save(file, "PNG", 9)) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}

#include "app/Startup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

namespace qd {

void SetUpLookAndFeel(QApplication& app)
{
    if (QStyle* style = QStyleFactory::create("Windows"))
        app.setStyle(style);
    QPalette pal = app.style()->standardPalette();
    const QColor silver(192, 192, 192);
    pal.setColor(QPalette::Window, silver);
    pal.setColor(QPalette::Button, silver);
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    pal.setColor(QPalette::ButtonText, Qt::black);
    app.setPalette(pal);

    QFont::insertSubstitution("MS Sans Serif", "Liberation Sans");
    QFont::insertSubstitution("Arial", "Liberation Sans");
    QFont::insertSubstitution("Times New Roman", "Liberation Serif");
    QFont::insertSubstitution("Courier New", "Liberation Mono");
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    app.setFont(font);

    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), "qtbase", "_",
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
}

} // namespace qd

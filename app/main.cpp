#include "app/Startup.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    qd::SetUpLookAndFeel(app);
    QWidget w;
    w.show();
    return app.exec();
}

#include "app/Startup.h"

#include "app/Main.h"
#include "app/NichtDoppelt.h"
#include "base/ProgramIcon.h"
#include "base/Platform.h"
#include "app/bkg.h"
#include "exercise/aufgaben.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/Logbuch.h"
#include "exercise/SeriesRecord.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <cstring>
#include <exception>
#include <memory>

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

namespace {

// An error inside an event handler ends that handler only: it is shown, and the program goes on.
class QdApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            Report(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            Report("Unbekannter Fehler");
        }
        return false;
    }

private:
    static void Report(const QString& text)
    {
        MessageBoxRequest r;
        r.caption = "Quindaro";
        r.text = text;
        r.icon = QMessageBox::Critical;
        ShowMessageBox(r);
    }
};

} // namespace

ProgramWindows::ProgramWindows(bool background, bool logEnabled)
    : BackGr(background ? std::make_unique<TBackGr>() : nullptr), TitelBild(logEnabled)
{
    if (BackGr)
        BackGr->SetTitleWindow(&TitelBild);
    TitelBild.ExerciseWindow = [this] { return ExerciseWindow(); };
    TitelBild.ShowLog = [this] {
        TLogbuch* viewer = LogViewer();
        viewer->ShowLogFile("qd.log");
        viewer->exec();
    };
}

ProgramWindows::~ProgramWindows() = default;

QWidget* ProgramWindows::MainWindow()
{
    return BackGr ? static_cast<QWidget*>(BackGr.get()) : &TitelBild;
}

TForm2* ProgramWindows::ExerciseWindow()
{
    if (!form2) {
        form2 = std::make_unique<TForm2>(&TitelBild);
        form2->SeriesEnded = WriteSeriesRecord;
    }
    return form2.get();
}

TLogbuch* ProgramWindows::LogViewer()
{
    if (!logbuch)
        logbuch = std::make_unique<TLogbuch>();
    return logbuch.get();
}

bool IsBackgroundMode(int argc, const char* const* argv)
{
    // only the whole first argument, exactly
    return argc > 1 && std::strcmp(argv[1], "-bkg") == 0;
}

int RunProgram(int argc, char** argv)
{
    // The configuration is read before anything else, even by a copy that then stops.
    LoadConfiguration(argc, argv);
    Randomize();
    // One copy only: a second one says so and stops.
    const std::string program = ProgramFilePath();
    if (AcquireSingleInstance(program) == InstanceLock::AlreadyRunning) {
        QApplication app(argc, argv);
        SetUpLookAndFeel(app);
        MessageBoxRequest r;
        r.caption = FromAnsi(DefaultApplicationTitle(program));
        r.text = QString::fromUtf8("Das Programm läuft bereits!");
        ShowMessageBox(r);
        return 0;
    }
    QdApplication app(argc, argv);
    app.setApplicationName("Quindaro");
    QGuiApplication::setDesktopFileName("org.example.Quindaro");
    app.setWindowIcon(ProgramIcon());
    app.setQuitOnLastWindowClosed(false);
    SetUpLookAndFeel(app);

    // The windows, in this order; the first one made is the main window.
    ProgramWindows windows(IsBackgroundMode(argc, argv), LogEnabled);

    // The event loop runs until the main window is closed.
    if (windows.BackGr)
        QObject::connect(windows.BackGr.get(), &TBackGr::closed, &app, &QApplication::quit);
    else
        QObject::connect(&windows.TitelBild, &TTitelBild::closed, &app, &QApplication::quit);
    windows.MainWindow()->show();
    const int rc = app.exec();
    ReleaseSingleInstance();
    return rc;
}

} // namespace qd

#include "app/Startup.h"

#include "app/Main.h"
#include "app/NichtDoppelt.h"
#include "base/ProgramIcon.h"
#include "teacher/TeacherCharts.h"
#include "base/Platform.h"
#include "app/bkg.h"
#include "exercise/Layouts.h"
#include "exercise/aufgaben.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/LogWriter.h"
#include "log/Logbuch.h"
#include "exercise/SeriesRecord.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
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

void ReportError(const QString& text)
{
    MessageBoxRequest r;
    r.caption = "Quindaro";
    r.text = text;
    r.icon = QMessageBox::Critical;
    ShowMessageBox(r);
}

} // namespace

bool QdApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportError("Unbekannter Fehler");
    }
    return false;
}

// Makes a top-level window stand on its owner: the window manager keeps it above the owner and
// shows it together with it (a transient window; Qt names the owner to an X11 window manager for
// windows of the dialog kind only). Without an owner the window stands for itself, transient for
// no window, not even an unseen one.
static void StandOn(QWidget* window, QWidget* owner)
{
    const Qt::WindowFlags hints = window->windowFlags() & ~Qt::WindowType_Mask;
    if (owner)
        window->setParent(owner, hints | Qt::Dialog);
    else
        window->setWindowFlags(hints | Qt::Window);
}

ProgramWindows::ProgramWindows(bool background, bool logEnabled, std::function<bool(const std::string&)> classFolderExists)
    : BackGr(background ? std::make_unique<TBackGr>() : nullptr), TitelBild(logEnabled, false)
{
    if (!ClassFolder.empty()) {
        const std::string folder = ClassFolder;
        classFolderCheck.Run<bool>(
            [classFolderExists, folder] {
                try {
                    return classFolderExists(folder);
                } catch (...) {
                    return false;
                }
            },
            [this](bool exists) { TitelBild.Klassenuebersicht->setVisible(exists); });
    }
    if (BackGr) {
        BackGr->SetTitleWindow(&TitelBild);
        StandOn(&TitelBild, BackGr.get());
    }
    TitelBild.ExerciseWindow = [this] { return ExerciseWindow(); };
    TitelBild.ShowLog = [this] {
        TLogbuch* viewer = LogViewer();
        viewer->ShowLogFile("qd.log");
        viewer->exec();
    };
    // The chart windows come from their plugin, loaded when first asked for, so that the charts cost
    // the start nothing. Without the plugin a box says so and the title window stays.
    TitelBild.ShowProgress = [this] {
        if (TeacherCharts* charts = TeacherChartWindows("Der Verlauf"))
            charts->ShowProgress(&TitelBild, LogFolder, "qd.log");
    };
    TitelBild.ShowClassOverview = [this] {
        if (TeacherCharts* charts = TeacherChartWindows(QString::fromUtf8("Die Klassenübersicht")))
            charts->ShowClassOverview(&TitelBild, ClassFolder);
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
        // It stands on the background; without one on no window: the title window is hidden
        // while it is up.
        StandOn(form2.get(), BackGr.get());
        form2->SeriesEnded = WriteSeriesRecord;
    }
    return form2.get();
}

TLogbuch* ProgramWindows::LogViewer()
{
    if (!logbuch)
        logbuch = std::make_unique<TLogbuch>(&TitelBild);
    return logbuch.get();
}

std::unique_ptr<QdApplication> StartApplication(int& argc, char** argv)
{
    // Qt takes the arguments meant for it out of the list: a second start gets them again.
    const std::vector<char*> arguments(argv, argv + argc + 1);
    const int count = argc;
    auto app = std::make_unique<QdApplication>(argc, argv);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double shrink = screen ? ShrinkFactorFor(screen->availableGeometry().size()) : 1.0;
    if (shrink >= 1.0)
        return app;
    // The desktop's scaling leaves too few units for the exercise window: the program starts
    // again with every size smaller by the factor, on top of any factor the user set.
    bool set = false;
    const double userFactor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&set);
    app.reset();
    qputenv("QT_SCALE_FACTOR", QByteArray::number((set && userFactor > 0 ? userFactor : 1.0) * shrink, 'g', 6));
    argc = count;
    std::copy(arguments.begin(), arguments.end(), argv);
    return std::make_unique<QdApplication>(argc, argv);
}

bool IsBackgroundMode(int argc, const char* const* argv)
{
    // only the whole first argument, exactly
    return argc > 1 && std::strcmp(argv[1], "-bkg") == 0;
}

std::string ChoosePlatform(const char* qpaPlatform, const char* display, const char* waylandDisplay,
                           int argc, const char* const* argv)
{
    auto set = [](const char* value) { return value && *value; };
    if (set(qpaPlatform))
        return "";
    // Qt reads "-platform NAME" and "--platform NAME" wherever they stand.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return "";
    if (set(display))
        return set(waylandDisplay) ? "xcb;wayland" : "xcb";
    if (set(waylandDisplay))
        return "wayland";
    return "";
}

int RunProgram(int argc, char** argv)
{
#ifdef __GLIBC__
    // glibc raises its threshold for giving large blocks their own mapping each time such a block is
    // freed. The title picture is decoded and stretched at start, and once its first copy was freed,
    // font lists and pictures of up to its size would land in the heap and keep it grown for the
    // whole run. A fixed threshold (glibc's default value) keeps large blocks out of the heap.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // The configuration is read before anything else, even by a copy that then stops.
    LoadConfiguration(argc, argv);
    Randomize();
    // The window system is chosen before Qt starts, for the message of a second copy as well.
    const std::string platform = ChoosePlatform(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"),
                                                std::getenv("WAYLAND_DISPLAY"), argc, argv);
    if (!platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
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
    const std::unique_ptr<QdApplication> application = StartApplication(argc, argv);
    QdApplication& app = *application;
    app.setApplicationName("Quindaro");
    QGuiApplication::setDesktopFileName("org.example.Quindaro");
    app.setWindowIcon(ProgramIcon());
    app.setQuitOnLastWindowClosed(false);
    SetUpLookAndFeel(app);
    // Records that did not reach the log in an earlier run go in now, before anything else is written.
    if (LogEnabled)
        WriteKeptLogLinesInBackground(LogFolder, "qd.log");

    // The windows, in this order; the first one made is the main window.
    ProgramWindows windows(IsBackgroundMode(argc, argv), LogEnabled);

    // The event loop runs until the main window is closed.
    if (windows.BackGr)
        QObject::connect(windows.BackGr.get(), &TBackGr::closed, &app, &QApplication::quit);
    else
        QObject::connect(&windows.TitelBild, &TTitelBild::closed, &app, &QApplication::quit);
    windows.MainWindow()->show();
    const int rc = app.exec();
    ReportLogAppendsBeforeEnd();
    ReleaseSingleInstance();
    // A record still on its way to a file server that stopped answering must not keep the program
    // from ending; the message about it has been shown.
    EndProgramIfLogWriterStuck(rc);
    return rc;
}

} // namespace qd

#include "app/Main.h"

#include "base/Platform.h"
#include "base/ProgramIcon.h"
#include "base/WindowFrame.h"
#include "app/TitlePicture.h"
#include "exercise/Aufgabe.h"
#include "exercise/aufgaben.h"
#include "log/Ansi.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>

namespace qd {

const char* const InfoText =
    "Quindaro     Version 1.1\r"
    "\r"
    "\r"
    "\r"
    "\r"
    "Fehlermeldungen, Anregungen, Bemerkungen und Kommentare zu\r"
    "diesem Programm bitte per e-Mail an:\r"
    "       quindaro@example.org\r"
    "\r"
    "Weitere Lernprogramme zum Download unter\r"
    "          https://quindaro.example.org/\r"
    "\r"
    "\r"
    "\r"
    "Viel Spa\xDF beim \xDC" "ben!\r"
    "\r"
    "Das Quindaro-Team, Beispielschule, Beispielstadt, Dezember 2026";

const char* const TipsText =
    "Wie du mit diesem Lernprogrammen \xFC" "ben kannst!\r"
    "\r"
    "\r"
    "\xDC" "be m\xF6glichst oft!\r"
    "\r"
    "\xDC" "be nie l\xE4nger als 30 Minuten, aber \xFC" "be reglm\xE4\xDFig - am besten t\xE4glich!\r"
    "\r"
    "\xDC" "be an mehreren Tagen hintereinander die gleichen Aufgaben und notiere\r"
    "deine Ergebnisse! Du wirst feststellen, dass sich deine Leistungen \r"
    "verbessern. \xDC" "ben lohnt sich!\r"
    "\r"
    "Setze dir ein \xDC" "bungsziel! Du kannst zum Beispiel trainieren, \r"
    "deine Bedenkzeit zu verbessern oder die Fehlerquote zu senken.\r"
    "\r"
    "Fertige dir ein \xDC" "bungsprotokoll an, in dem du die Zahl der Fehler und\r"
    "die Bedenkzeit notierst!\r"
    "\r"
    "Mit der Zeit wirst du sehen, wie sich die Werte immer weiter verbessern.\r"
    "\r"
    "\xDC" "be auch Aufgaben die du schon kannst! Du kannst immernoch deine Geschwindigkeit und "
    "Sicherheit steigern.\r"
    "\r"
    "\xDC" "be nicht, wenn du m\xFC" "de, hungrig oder ver\xE4rgert bist!\r"
    "\r"
    "Lass dich beim \xDC" "ben nicht ablenken!\r"
    "\r"
    "Es ist besser, t\xE4glich 20 Minuten zu \xFC" "ben, als einmal pro Woche zwei Stunden!\r";

TTitelBild::TTitelBild(bool logEnabled, bool classOverview)
{
    setObjectName("TitelBild");
    setWindowTitle("Quindaro v1.0");
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* bar = new QMenuBar(this);
    bar->setObjectName("MainMenu1");
    bar->setNativeMenuBar(false);
    bar->setAccessibleName(QString::fromUtf8("Hauptmenü"));
    setMenuBar(bar);

    struct ModeItem { QMenu** menu; const char* name; const char* caption; int mode; };
    Mal1 = bar->addMenu("&Grundlagen");
    Mal1->setObjectName("Mal1");
    Winkelarten1 = bar->addMenu("&Winkelarten");
    Winkelarten1->setObjectName("Winkelarten1");
    Verschiedenes1 = bar->addMenu("Pr&ogramm");
    Verschiedenes1->setObjectName("Verschiedenes1");

    auto start = [this](int mode) { return [this, mode] { StartIt(ModeTitle(mode), mode); }; };
    AddItem(Mal1, "greek", "&griechische Buchstaben", start(ModeGreek));
    AddItem(Mal1, "falscheWinkelarten1", "\"&falsche\" Winkelarten", start(ModeFalseKinds));
    Mal1->addSeparator()->setObjectName("N1");
    AddItem(Mal1, "WinkelAblesen", "Winkel &ablesen", start(ModeSetSquare));
    AddItem(Mal1, "Schaetzen", QString::fromUtf8("Winkel &schätzen"), start(ModeEstimate));
    AddItem(Winkelarten1, "grafisch2", "&grafisch", start(ModeKindsDrawn));
    AddItem(Winkelarten1, "grafisch1", "&numerisch", start(ModeKindsNumeric));
    AddItem(Winkelarten1, "gemischt1", "ge&mischt", start(ModeKindsMixed));
    AddItem(Verschiedenes1, "Info1", "&Info", [this] { InfoClick(); });
    AddItem(Verschiedenes1, "Ueben", QString::fromUtf8("&Tipps zum Üben"), [this] { UebenClick(); });
    Protokoll = AddItem(Verschiedenes1, "Protokoll", "&Protokoll zeigen", [this] {
        if (ShowLog)
            ShowLog();
    });
    Verlauf = AddItem(Verschiedenes1, "Verlauf", "&Verlauf zeigen", [this] {
        if (ShowProgress)
            ShowProgress();
    });
    Klassenuebersicht = AddItem(Verschiedenes1, "Klassenuebersicht", QString::fromUtf8("&Klassenübersicht"), [this] {
        if (ShowClassOverview)
            ShowClassOverview();
    });
    Ende1 = bar->addAction("&Ende");
    Ende1->setObjectName("Ende1");
    connect(Ende1, &QAction::triggered, this, &QWidget::close);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setScaledContents(true);
    Image1->setAccessibleName("Titelbild");
    Image1->setAccessibleDescription(QString::fromUtf8("Quindaro: Winkel üben mit dem Geodreieck"));
    setCentralWidget(new QWidget(this));
    Image1->setParent(centralWidget());

    TrackFrame(this, [this] { FitOuterSize(); });
    FormCreate(logEnabled, classOverview);
}

QAction* TTitelBild::AddItem(QMenu* menu, const QString& name, const QString& caption, std::function<void()> f)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, std::move(f));
    return a;
}

void TTitelBild::FormCreate(bool logEnabled, bool classOverview)
{
    // Outer size 608 x 420, centred; without a window frame (no window manager) all of it is client.
    const QSize screen = ScreenSize();
    setFixedSize(608, 420);
    MoveFrameTo(this, {screen.width() / 2 - 608 / 2, screen.height() / 2 - 420 / 2});
    Image1->setGeometry(0, 0, 608, 420);
    // The picture is stretched here, once, to the pixels the control shows: the control then shows
    // it as it is and keeps no stretched copy beside it, and the unstretched picture is not kept.
    const qreal ratio = Image1->devicePixelRatio();
    QPixmap picture = QPixmap::fromImage(StretchedTitlePicture(Image1->size() * ratio));
    picture.setDevicePixelRatio(ratio);
    Image1->setPixmap(picture);
    Protokoll->setVisible(logEnabled);
    Verlauf->setVisible(logEnabled);
    Klassenuebersicht->setVisible(classOverview);
}

void TTitelBild::StartIt(const std::string& caption, int mode)
{
    Aufgabe.Mode = mode;
    TForm2* form2 = ExerciseWindow ? ExerciseWindow() : nullptr;
    if (!form2)
        return;
    form2->WindowInit();
    form2->SetCaption(caption);
    form2->exec();
}

static void ShowInformation(const char* text, QWidget* parent)
{
    MessageBoxRequest r;
    r.caption = "Information";
    r.text = FromAnsi(text).replace('\r', '\n');
    r.icon = QMessageBox::Information;
    r.topLeft = {50, 50};
    r.parent = parent;
    ShowMessageBox(r);
}

void TTitelBild::InfoClick() { ShowInformation(InfoText, this); }

void TTitelBild::UebenClick() { ShowInformation(TipsText, this); }

void TTitelBild::FitOuterSize()
{
    // 608 x 420 is the outer size, frame and caption included; the frame is known once the window
    // manager has put the window into it. Without one the whole size is client area. The menu and
    // the picture below it keep at least the height the layout shows them in; under a taller
    // caption bar the window grows downwards instead.
    setFixedSize(ClientSizeFor({608, 420}, KnownFrame(this), {0, 420 - kLayoutFrameHeight}));
}

void TTitelBild::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace qd

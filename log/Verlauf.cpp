#include "log/Verlauf.h"

#include "base/Platform.h"
#include "base/ProgramIcon.h"
#include "base/WholeFile.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/PracticeLog.h"

#include <QAccessibleWidget>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QtCharts/QChartView>
#include <cmath>
#include <mutex>
#include <sys/stat.h>

namespace qd {
namespace {

constexpr int kWidth = 740;    // fits an 800 x 600 screen with frame and a panel
constexpr int kHeight = 520;
const QMargins kChartMargins(4, 2, 8, 2);

// One colour per mode, told apart also in grey print.
const QColor kModeColours[] = {
    QColor(0, 90, 200),   QColor(220, 50, 30),  QColor(0, 150, 60),  QColor(150, 60, 180),
    QColor(230, 140, 0),  QColor(0, 160, 170),  QColor(120, 80, 40), QColor(90, 90, 90),
};

QColor ModeColour(int index)
{
    return kModeColours[size_t(index) % (sizeof kModeColours / sizeof kModeColours[0])];
}

// For assistive technology a chart view is a chart: its name says which, its description what it
// shows (the text of DescribeProgress).
QAccessibleInterface* AccessibleChart(const QString& className, QObject* object)
{
    if (className == QLatin1String("QChartView") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
    return nullptr;
}

QChart* MakeChart(const QString& title)
{
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont font("MS Sans Serif");
    font.setPixelSize(12);
    font.setBold(true);
    chart->setTitleFont(font);
    chart->setBackgroundRoundness(0);
    chart->setMargins(kChartMargins);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

QChartView* MakeView(QChart* chart, const QString& name, QWidget* parent)
{
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setAccessibleName(name);
    view->setFocusPolicy(Qt::StrongFocus);   // so that a screen reader can reach its description
    return view;
}

void StyleAxis(QAbstractAxis* axis)
{
    QFont font("MS Sans Serif");
    font.setPixelSize(10);
    axis->setLabelsFont(font);
    axis->setTitleFont(font);
}

// x: the time axis shared by both charts; y: 0 .. top.
void PutAxes(QChart* chart, const ChartData& data, double top, int yTicks, const QString& yTitle)
{
    auto* x = new QDateTimeAxis;
    x->setFormat("dd.MM.yy");
    x->setTickCount(7);
    x->setRange(QDateTime::fromMSecsSinceEpoch(data.firstMs), QDateTime::fromMSecsSinceEpoch(data.lastMs));
    StyleAxis(x);
    auto* y = new QValueAxis;
    y->setRange(0, top);
    y->setTickCount(yTicks);
    y->setLabelFormat("%.0f");
    y->setTitleText(yTitle);
    StyleAxis(y);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    for (QAbstractSeries* s : chart->series()) {
        s->attachAxis(x);
        s->attachAxis(y);
    }
}

QLineSeries* MakeLine(const ModeLine& mode, const std::vector<QPointF>& points)
{
    auto* line = new QLineSeries;
    line->setName(FromAnsi(mode.title));
    QPen pen(ModeColour(mode.colourIndex));
    pen.setWidthF(1.5);
    line->setPen(pen);
    line->setPointsVisible(true);
    line->setMarkerSize(points.size() > 200 ? 2 : 4);
    line->replace(QList<QPointF>(points.begin(), points.end()));
    return line;
}

} // namespace

TVerlauf::TVerlauf(QWidget* parent) : QDialog(parent)
{
    static std::once_flag registered;
    std::call_once(registered, [] { QAccessible::installFactory(AccessibleChart); });
    setObjectName("Verlauf");
    setWindowTitle("Verlauf");
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setModal(true);
    setFixedSize(kWidth, kHeight);

    auto* modeLabel = new QLabel(FromAnsi("&\xDC" "bung:"), this);
    ModeChoice = new QComboBox(this);
    ModeChoice->setObjectName("ModeChoice");
    ModeChoice->setAccessibleName(FromAnsi("\xDC" "bung"));
    ModeChoice->setMinimumWidth(250);
    modeLabel->setBuddy(ModeChoice);
    auto* periodLabel = new QLabel("&Zeitraum:", this);
    PeriodChoice = new QComboBox(this);
    PeriodChoice->setObjectName("PeriodChoice");
    PeriodChoice->setAccessibleName("Zeitraum");
    PeriodChoice->addItems({"Alle Tage", "Letzte 30 Tage", "Letzte 7 Tage"});
    periodLabel->setBuddy(PeriodChoice);
    DamagedNote = new QLabel(this);
    DamagedNote->setObjectName("DamagedNote");
    DamagedNote->setAccessibleName(FromAnsi("Besch\xE4" "digte Zeilen"));
    DamagedNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    ChartArea = new QWidget(this);
    ChartArea->setObjectName("ChartArea");
    ChartArea->setAccessibleName("Verlauf");
    percentChart = MakeChart(FromAnsi("Richtig gel\xF6st (Prozent)"));
    timeChart = MakeChart(FromAnsi("Bedenkzeit je Aufgabe (Sekunden)"));
    timeChart->legend()->hide();
    percentChart->legend()->setAlignment(Qt::AlignTop);
    PercentView = MakeView(percentChart, FromAnsi("Richtig gel\xF6st im Verlauf"), ChartArea);
    PercentView->setObjectName("PercentView");
    TimeView = MakeView(timeChart, "Bedenkzeit im Verlauf", ChartArea);
    TimeView->setObjectName("TimeView");
    auto* charts = new QVBoxLayout(ChartArea);
    charts->setContentsMargins(0, 0, 0, 0);
    charts->setSpacing(0);
    charts->addWidget(PercentView, 3);
    charts->addWidget(TimeView, 2);

    EmptyNote = new QLabel(PercentView);
    EmptyNote->setObjectName("EmptyNote");
    EmptyNote->setAlignment(Qt::AlignCenter);
    QFont noteFont = font();
    noteFont.setPixelSize(14);
    EmptyNote->setFont(noteFont);
    EmptyNote->setAttribute(Qt::WA_TransparentForMouseEvents);
    (new QVBoxLayout(PercentView))->addWidget(EmptyNote);   // centred over the empty plot

    PictureButton = new QPushButton(FromAnsi("Als &Bild speichern\x85"), this);
    PictureButton->setObjectName("PictureButton");
    PictureButton->setAccessibleName("Als Bild speichern");
    TableButton = new QPushButton(FromAnsi("Als &Tabelle speichern\x85"), this);
    TableButton->setObjectName("TableButton");
    TableButton->setAccessibleName("Als Tabelle speichern");
    CloseButton = new QPushButton(FromAnsi("Schlie\xDF" "en"), this);
    CloseButton->setObjectName("CloseButton");
    CloseButton->setAccessibleName(FromAnsi("Schlie\xDF" "en"));
    CloseButton->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(modeLabel);
    top->addWidget(ModeChoice);
    top->addSpacing(12);
    top->addWidget(periodLabel);
    top->addWidget(PeriodChoice);
    top->addStretch(1);
    top->addWidget(DamagedNote);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PictureButton);
    bottom->addWidget(TableButton);
    bottom->addStretch(1);
    bottom->addWidget(CloseButton);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(8, 8, 8, 8);
    all->addLayout(top);
    all->addWidget(ChartArea, 1);
    all->addLayout(bottom);

    // The two plots share the time axis, so they stand one above the other at the same left edge,
    // whatever the widths of their scales' labels.
    for (QChart* chart : {percentChart, timeChart})
        connect(chart, &QChart::plotAreaChanged, this, [this] { AlignPlots(); });
    connect(ModeChoice, &QComboBox::currentIndexChanged, this, [this] { Refill(); });
    connect(PeriodChoice, &QComboBox::currentIndexChanged, this, [this] { Refill(); });
    connect(PictureButton, &QPushButton::clicked, this, [this] { SavePicture(); });
    connect(TableButton, &QPushButton::clicked, this, [this] { SaveTable(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);

    ShowLines({});
}

void TVerlauf::ShowLogFile(const std::string& fileName) { ShowLogFile(LogFolder, fileName); }

void TVerlauf::ShowLogFile(const std::string& folder, const std::string& fileName)
{
    std::vector<std::string> lines;
    struct stat st;
    if (::stat((folder + fileName).c_str(), &st) == 0)   // no log yet: the empty chart says so
        ReadLogLines(folder, fileName, lines);
    ShowLines(lines);
}

void TVerlauf::ShowLines(const std::vector<std::string>& logLines)
{
    log = ReadProgress(logLines);
    titles = ModeTitles(log);
    {
        const QSignalBlocker quiet(ModeChoice);
        ModeChoice->clear();
        ModeChoice->addItem(FromAnsi("Alle \xDC" "bungen"));
        for (const std::string& t : titles)
            ModeChoice->addItem(FromAnsi(t));
    }
    if (log.damaged > 0)
        DamagedNote->setText(log.damaged == 1 ? FromAnsi("1 besch\xE4" "digte Zeile \xFC" "bersprungen")
                                              : FromAnsi("%1 besch\xE4" "digte Zeilen \xFC" "bersprungen")
                                                    .arg(log.damaged));
    else
        DamagedNote->clear();
    Refill();
}

void TVerlauf::Refill()
{
    const int mode = ModeChoice->currentIndex();
    const std::string title = mode > 0 && size_t(mode) <= titles.size() ? titles[size_t(mode - 1)] : std::string();
    const Period period = PeriodChoice->currentIndex() == 2   ? Period::Last7Days
                          : PeriodChoice->currentIndex() == 1 ? Period::Last30Days
                                                              : Period::All;
    const QDateTime now = Now();
    selected = SelectEntries(log.entries, title, period, now);
    // About one point per pixel of the plot, which is narrower than the window.
    const ChartData data = BuildChart(selected, titles, kWidth, now);

    for (QChart* chart : {percentChart, timeChart}) {
        chart->setMargins(kChartMargins);
        chart->removeAllSeries();
        for (QAbstractAxis* axis : chart->axes())
        {
            chart->removeAxis(axis);
            delete axis;
        }
    }
    for (const ModeLine& line : data.lines) {
        percentChart->addSeries(MakeLine(line, line.percent));
        timeChart->addSeries(MakeLine(line, line.seconds));
    }
    PutAxes(percentChart, data, 100, 6, "%");
    const double top = std::max(5.0, std::ceil(data.maxSeconds / 5.0) * 5.0);
    PutAxes(timeChart, data, top, 6, "s");

    const QString words = FromAnsi(DescribeProgress(selected));
    ChartArea->setAccessibleDescription(words);
    PercentView->setAccessibleDescription(words);
    TimeView->setAccessibleDescription(FromAnsi(DescribeThinkingTimes(selected)));
    EmptyNote->setText(log.entries.empty() ? FromAnsi(NoSeriesText)
                                           : FromAnsi("Keine \xDC" "bungsreihen im gew\xE4hlten Zeitraum."));
    EmptyNote->setVisible(selected.empty());
}

void TVerlauf::AlignPlots()
{
    const qreal a = percentChart->plotArea().left(), b = timeChart->plotArea().left();
    if (percentChart->plotArea().isEmpty() || timeChart->plotArea().isEmpty() || std::abs(a - b) < 1)
        return;
    QChart* narrower = a < b ? percentChart : timeChart;
    QMargins m = narrower->margins();
    m.setLeft(m.left() + int(std::lround(std::abs(a - b))));
    narrower->setMargins(m);
}

QImage TVerlauf::ChartPicture() const { return ChartArea->grab().toImage(); }

QByteArray TVerlauf::PictureBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ChartPicture().save(&buffer, "PNG");
    return bytes;
}

bool TVerlauf::Save(const QString& caption, const QString& name, const QString& filter, const QByteArray& bytes)
{
    return SaveWithDialog(this, caption, name, filter, bytes);
}

bool TVerlauf::SavePicture()
{
    return Save("Als Bild speichern", "Verlauf.png", "PNG-Bilder (*.png)", PictureBytes());
}

bool TVerlauf::SaveTable()
{
    const std::string table = ProgressTable(selected);
    return Save("Als Tabelle speichern", "Verlauf.csv", "Tabellen (*.csv)",
                QByteArray(table.data(), qsizetype(table.size())));
}

} // namespace qd

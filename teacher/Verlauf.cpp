#include "teacher/Verlauf.h"

#include "base/WindowFrame.h"
#include "base/Platform.h"
#include "base/ProgramIcon.h"
#include "base/WholeFile.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/PracticeLog.h"
#include "teacher/ModeColours.h"
#include "teacher/Workbook.h"

#include <QAccessibleWidget>
#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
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

QLineSeries* MakeLine(const ModeLine& mode, const std::vector<QPointF>& points, const std::vector<std::string>& titles)
{
    auto* line = new QLineSeries;
    line->setName(FromAnsi(mode.title));
    QPen pen(ModeColour(mode.title, titles));
    pen.setWidthF(1.5);
    line->setPen(pen);
    line->setPointsVisible(true);
    line->setMarkerSize(points.size() > 200 ? 2 : 4);
    line->replace(QList<QPointF>(points.begin(), points.end()));
    return line;
}

Period PeriodOf(int index)
{
    return index == 2 ? Period::Last7Days : index == 1 ? Period::Last30Days : Period::All;
}

QFont LegendFont()
{
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    return font;
}

// One entry of the legend: a short stretch of the mode's line with one of its points, as the chart
// draws them, then the whole title. One label, so that a screen reader reads the title once.
class LegendLabel : public QLabel {
public:
    LegendLabel(const QString& title, const QColor& colour, QWidget* parent) : QLabel(title, parent), colour(colour)
    {
        setObjectName("LegendEntry");
        setTextFormat(Qt::PlainText);
        setFont(LegendFont());
        setContentsMargins(26, 0, 0, 0);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(colour);
        pen.setWidthF(1.5);
        p.setPen(pen);
        const qreal y = height() / 2.0;
        p.drawLine(QPointF(1, y), QPointF(21, y));
        p.setBrush(colour);
        p.drawEllipse(QPointF(11, y), 2.5, 2.5);
    }

private:
    QColor colour;
};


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
    // Its size is the outer one, frame included; until the window manager has framed it, the frame
    // is taken to be the one of the window it is opened from.
    const auto fitOuterSize = [this] {
        setFixedSize(ClientSizeFor({kWidth, kHeight}, ExpectedFrame(this, parentWidget())));
    };
    fitOuterSize();
    TrackFrame(this, fitOuterSize);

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
    // The charts' own legend cuts long titles to "Winkelarten (...", alike for three modes; the
    // legend above them shows every title whole, in as many rows as it takes.
    timeChart->legend()->hide();
    percentChart->legend()->hide();
    Legend = new QWidget(ChartArea);
    Legend->setObjectName("Legend");
    Legend->setAccessibleName("Legende");
    Legend->setAutoFillBackground(true);
    Legend->setBackgroundRole(QPalette::Base);
    legendGrid = new QGridLayout(Legend);
    legendGrid->setContentsMargins(8, 4, 8, 2);
    legendGrid->setHorizontalSpacing(4);
    legendGrid->setVerticalSpacing(1);
    PercentView = MakeView(percentChart, FromAnsi("Richtig gel\xF6st im Verlauf"), ChartArea);
    PercentView->setObjectName("PercentView");
    TimeView = MakeView(timeChart, "Bedenkzeit im Verlauf", ChartArea);
    TimeView->setObjectName("TimeView");
    // A chart item leaves the part of its points' circles outside its bounds on the screen when it is
    // removed; the whole view is repainted instead, so that nothing of an earlier choice stays.
    for (QChartView* view : {PercentView, TimeView})
        view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    auto* charts = new QVBoxLayout(ChartArea);
    charts->setContentsMargins(0, 0, 0, 0);
    charts->setSpacing(0);
    charts->addWidget(Legend);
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

    Reader = [](const std::string& folder, const std::string& fileName) { return ReadLogQuietly(folder, fileName); };
    ShowLines({});
}

void TVerlauf::ShowLogFile(const std::string& fileName) { ShowLogFile(LogFolder, fileName); }

void TVerlauf::ShowLogFile(const std::string& folder, const std::string& fileName)
{
    QString dirName = QFile::decodeName(QByteArray::fromStdString(folder));
    while (dirName.endsWith('/'))
        dirName.chop(1);
    owner = QFileInfo(dirName).fileName();
    const unsigned asked = ++generation;
    reading = true;
    unreadable = false;
    ShowLines({});
    auto read = Reader;
    mail.Run<LogReading>(
        [read, folder, fileName] { return ReadLogCaught(read, folder, fileName); },
        [this, asked](LogReading got) {
            if (asked != generation)
                return;
            reading = false;
            // No log yet: the empty chart says so, without the reader's message.
            unreadable = got.result == LogReading::Failed;
            ShowLines(got.result == LogReading::Read ? got.lines : std::vector<std::string>());
        });
}

void TVerlauf::ShowLines(const std::vector<std::string>& logLines) { ShowProgress(ReadProgress(logLines), owner); }

void TVerlauf::ShowProgress(ProgressLog progress, const QString& ownerName)
{
    owner = ownerName;
    log = std::move(progress);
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
    const Period period = PeriodOf(PeriodChoice->currentIndex());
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
        percentChart->addSeries(MakeLine(line, line.percent, titles));
        timeChart->addSeries(MakeLine(line, line.seconds, titles));
    }
    FillLegend(data);
    PutAxes(percentChart, data, 100, 6, "%");
    const double top = std::max(5.0, std::ceil(data.maxSeconds / 5.0) * 5.0);
    PutAxes(timeChart, data, top, 6, "s");

    const QString words = FromAnsi(DescribeProgress(selected));
    ChartArea->setAccessibleDescription(words);
    PercentView->setAccessibleDescription(words);
    TimeView->setAccessibleDescription(FromAnsi(DescribeThinkingTimes(selected)));
    EmptyNote->setText(reading      ? FromAnsi("Das Protokoll wird gelesen \x85")
                       : unreadable ? FromAnsi("Das Protokoll ist nicht lesbar.")
                       : log.entries.empty() ? FromAnsi(NoSeriesText)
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

void TVerlauf::FillLegend(const ChartData& data)
{
    while (QLayoutItem* item = legendGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    Legend->setVisible(!data.lines.empty());
    if (data.lines.empty())
        return;
    const QFontMetrics metrics(LegendFont());
    int widest = 0;
    for (const ModeLine& line : data.lines)
        widest = std::max(widest, metrics.horizontalAdvance(FromAnsi(line.title)));
    // As many columns as the widest title allows across the chart area.
    const QMargins m = legendGrid->contentsMargins();
    const int available = kWidth - 16 - m.left() - m.right();
    const int column = 26 + widest + legendGrid->horizontalSpacing() + 16;
    const int columns = std::clamp(available / column, 1, int(data.lines.size()));
    for (size_t i = 0; i < data.lines.size(); ++i) {
        const ModeLine& line = data.lines[i];
        legendGrid->addWidget(new LegendLabel(FromAnsi(line.title), ModeColour(line.title, titles), Legend),
                              int(i) / columns, int(i) % columns);
        legendGrid->setColumnStretch(int(i) % columns, 1);
    }
}

QString PictureHeading(const QString& owner, const QString& modeChoice, Period period,
                       const std::vector<SeriesEntry>& selected, const QDateTime& now)
{
    QDate from, to;
    QString days;
    switch (period.kind) {
    case Period::Free:   // the progress window offers none; named as the class overview names it
        days = QString("%1 bis %2").arg(period.from.toString("dd.MM.yyyy"), period.to.toString("dd.MM.yyyy"));
        break;
    case Period::All:
        days = "Alle Tage";
        if (!selected.empty()) {
            from = selected.front().date;
            to = selected.back().date;
        }
        break;
    case Period::Last30Days:
        days = "Letzte 30 Tage";
        from = now.addDays(-30).date();
        to = now.date();
        break;
    case Period::Last7Days:
        days = "Letzte 7 Tage";
        from = now.addDays(-7).date();
        to = now.date();
        break;
    }
    if (from.isValid())
        days += from == to ? QString(" (%1)").arg(from.toString("dd.MM.yyyy"))
                           : QString(" (%1 bis %2)").arg(from.toString("dd.MM.yyyy"), to.toString("dd.MM.yyyy"));
    return (owner.isEmpty() ? QString("Verlauf") : "Verlauf: " + owner) + "\n"
        + FromAnsi("\xDC" "bung: ") + modeChoice + ", Zeitraum: " + days;
}

QImage TVerlauf::ChartPicture() const
{
    const QPixmap charts = ChartArea->grab();
    const qreal ratio = charts.devicePixelRatio();
    const int width = int(std::lround(charts.width() / ratio));
    const QStringList lines = PictureHeading(owner, ModeChoice->currentText(), PeriodOf(PeriodChoice->currentIndex()),
                                             selected, Now())
                                  .split('\n');
    QFont title("MS Sans Serif");
    title.setPixelSize(15);
    title.setBold(true);
    QFont plain("MS Sans Serif");
    plain.setPixelSize(12);
    const QFontMetrics titleMetrics(title), plainMetrics(plain);
    const int heading = 6 + titleMetrics.height() + 2 + plainMetrics.height() + 4;

    QImage picture(QSize(int(std::lround(width * ratio)), int(std::lround(heading * ratio)) + charts.height()),
                   QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);
    p.setFont(title);
    p.drawText(QPoint(8, 6 + titleMetrics.ascent()), titleMetrics.elidedText(lines.value(0), Qt::ElideMiddle, width - 16));
    p.setFont(plain);
    p.drawText(QPoint(8, 6 + titleMetrics.height() + 2 + plainMetrics.ascent()),
               plainMetrics.elidedText(lines.value(1), Qt::ElideMiddle, width - 16));
    p.drawPixmap(QPointF(0, heading), charts);
    return picture;
}

QByteArray TVerlauf::PictureBytes() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ChartPicture().save(&buffer, "PNG");
    return bytes;
}

QString TVerlauf::AskPath(const QString& caption, const QString& baseName, const std::vector<FileKind>& kinds,
                          size_t& kind)
{
    return AskSavePath(this, caption, baseName, kinds, kind);
}

bool TVerlauf::ReportFailure(const QString& path) { return ReportSaveFailure(this, path); }

bool TVerlauf::SavePicture()
{
    size_t kind = 0;
    const QString path = AskPath("Als Bild speichern", "Verlauf", {{"PNG-Bilder (*.png)", "png"}}, kind);
    if (path.isEmpty())
        return false;
    return WriteFileWhole(path, PictureBytes()) || ReportFailure(path);
}

bool TVerlauf::SaveTable()
{
    size_t kind = 0;
    const QString path = AskPath("Als Tabelle speichern", "Verlauf",
                                 {{"Excel-Arbeitsmappen (*.xlsx)", "xlsx"}, {"CSV-Tabellen (*.csv)", "csv"}}, kind);
    if (path.isEmpty())
        return false;
    if (kind == 0)
        return SaveProgressWorkbook(path, selected) || ReportFailure(path);
    const std::string table = ProgressTable(selected);
    return WriteFileWhole(path, QByteArray(table.data(), qsizetype(table.size()))) || ReportFailure(path);
}

} // namespace qd

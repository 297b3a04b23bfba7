#include "teacher/ClassReport.h"

#include "log/Ansi.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextOption>

#include <algorithm>

namespace qd {
namespace {

constexpr int kDpi = 300;
constexpr double kMm = kDpi / 25.4;   // device units per millimetre

QFont ReportFont(double points, bool bold = false)
{
    QFont font("Liberation Sans");
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QString Arrow(Trend trend)
{
    switch (trend) {
    case Trend::Up: return QString(QChar(0x2191)) + " ";
    case Trend::Down: return QString(QChar(0x2193)) + " ";
    case Trend::Level: return QString(QChar(0x2192)) + " ";
    case Trend::None: break;
    }
    return {};
}

QString ModeText(const std::string& title) { return title.empty() ? FromAnsi("Alle \xDC" "bungen") : FromAnsi(title); }

// Writes pages one below the other: a cursor that starts a new page when the next block does not fit.
class Pages {
public:
    explicit Pages(QPdfWriter& writer) : writer(writer), painter(&writer) { Footer(); }
    QPainter& P() { return painter; }
    double Width() const { return writer.width(); }
    double y = 0;

    bool Fits(double height) const { return y + height <= writer.height() - 8 * kMm; }
    void NewPage()
    {
        writer.newPage();
        y = 0;
        ++page;
        Footer();
    }
    // A line (or wrapped lines) of text across the page; returns its height.
    double Text(const QString& text, const QFont& font, double gapAfter = 1.5 * kMm)
    {
        painter.setFont(font);
        const QRectF box = painter.boundingRect(QRectF(0, y, Width(), 1e6), Qt::TextWordWrap, text);
        if (!Fits(box.height()))
            NewPage();
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y, Width(), box.height()), Qt::TextWordWrap, text);
        y += box.height() + gapAfter;
        return box.height();
    }

private:
    void Footer()
    {
        painter.setFont(ReportFont(8));
        painter.setPen(QColor(90, 90, 90));
        painter.drawText(QRectF(0, writer.height() - 5 * kMm, Width(), 5 * kMm), Qt::AlignRight | Qt::AlignBottom,
                         QString("Seite %1").arg(page));
    }
    QPdfWriter& writer;
    QPainter painter;
    int page = 1;
};

// A table with columns of the given shares of the page width; the header comes again on every page.
class Table {
public:
    Table(Pages& pages, QStringList header, std::vector<double> shares, std::vector<Qt::Alignment> align)
        : pages(pages), header(std::move(header)), shares(std::move(shares)), align(std::move(align))
    {
        Row(this->header, true);
    }

    void Row(const QStringList& cells, bool isHeader = false, QColor colour = Qt::black)
    {
        QPainter& p = pages.P();
        p.setFont(ReportFont(9, isHeader));
        const double pad = 1.2 * kMm;
        double height = 0;
        std::vector<QRectF> boxes;
        double x = 0;
        // Lines break between words, and within a word (a long name) that alone is wider than its cell.
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (int c = 0; c < cells.size(); ++c) {
            const double w = shares[size_t(c)] * pages.Width();
            boxes.emplace_back(x + pad, 0, w - 2 * pad, 0);
            height = std::max(height, p.boundingRect(QRectF(0, 0, w - 2 * pad, 1e6), cells[c], wrap).height());
            x += w;
        }
        height += 2 * pad;
        if (!pages.Fits(height)) {
            pages.NewPage();
            if (!isHeader)
                Row(header, true);
            p.setFont(ReportFont(9, isHeader));
        }
        if (isHeader)
            p.fillRect(QRectF(0, pages.y, pages.Width(), height), QColor(225, 225, 225));
        for (int c = 0; c < cells.size(); ++c) {
            QRectF box = boxes[size_t(c)];
            box.moveTop(pages.y + pad);
            box.setHeight(height - 2 * pad);
            p.setPen(c == cells.size() - 1 && !isHeader ? colour : QColor(Qt::black));
            wrap.setAlignment(align[size_t(c)] | Qt::AlignTop);
            p.drawText(box, cells[c], wrap);
        }
        pages.y += height;
        p.setPen(QPen(QColor(160, 160, 160), 0.2 * kMm));
        p.drawLine(QPointF(0, pages.y), QPointF(pages.Width(), pages.y));
    }

private:
    Pages& pages;
    QStringList header;
    std::vector<double> shares;
    std::vector<Qt::Alignment> align;
};

void ClassPage(Pages& pages, const ClassReport& r)
{
    pages.Text(FromAnsi("Klassen\xFC" "bersicht: ") + FromAnsi(r.className), ReportFont(16, true), 2 * kMm);
    pages.Text(FromAnsi("\xDC" "bung: ") + ModeText(r.modeTitle) + FromAnsi(" \xB7 Zeitraum: ") + FromAnsi(PeriodTitle(r.period))
                   + FromAnsi(" \xB7 Stand: ") + FromAnsi(DateText(r.now.date()))
                   + FromAnsi(" \xB7 %1 Kinder").arg(r.rows.size()),
               ReportFont(10), 4 * kMm);
    QStringList header;
    for (int c = 0; c < int(Column::Count); ++c)
        header << FromAnsi(ColumnTitle(Column(c)));
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
    Table table(pages, header, {0.15, 0.08, 0.12, 0.09, 0.12, 0.12, 0.06, 0.26}, {L, R, R, R, L, R, L, L});
    for (const ClassRow& row : r.rows) {
        const bool values = row.read && row.readable;
        const bool help = row.hints & (HintUnreadable | HintFalling | HintLow | HintAway);
        table.Row({FromAnsi(row.name), values ? QString::number(row.series) : QString(), FromAnsi(DateText(row.lastDate)),
                   row.latestPercent >= 0 ? QString("%1 %").arg(row.latestPercent) : QString(),
                   values ? Arrow(row.trend) + FromAnsi(TrendText(row.trend)) : QString(),
                   FromAnsi(SecondsText(row.meanCentiSeconds)), FromAnsi(row.grade), FromAnsi(HintText(row))},
                  false, help ? QColor(170, 0, 0) : QColor(Qt::black));
    }
    pages.y += 6 * kMm;
    pages.Text("Zu den Spalten und Hinweisen", ReportFont(11, true));
    const char* const legend[] = {
        "Alle Werte gelten f\xFCr die gew\xE4hlte \xDC" "bung und den gew\xE4hlten Zeitraum; \x84zuletzt ge\xFC" "bt\x93 "
        "nennt die letzte Reihe der \xDC" "bung \xFC" "berhaupt.",
        "Trend: das Mittel der letzten 5 Reihen gegen das der 5 Reihen davor (ab 10 Reihen); "
        "gleichbleibend bei weniger als 5 Prozentpunkten Unterschied.",
        "Note: nach dem Mittel der letzten (bis zu) 5 Reihen, nach dem Notenschl\xFC" "ssel des Protokolls.",
        "Trend f\xE4llt: das Mittel der letzten 5 Reihen liegt mindestens 5 Prozentpunkte unter dem der 5 davor.",
        "im Mittel unter 50 %: die letzten (bis zu) 5 Reihen sind im Mittel zu weniger als der H\xE4lfte richtig.",
        "seit \x85 Tagen nicht ge\xFC" "bt: die letzte Reihe der \xDC" "bung liegt 14 Tage oder l\xE4nger zur\xFC" "ck.",
        "nicht lesbar, besch\xE4" "digte Zeilen: der Ordner oder das Protokoll des Kindes lie\xDF sich nicht (ganz) lesen; "
        "die \xDC" "bersicht schreibt nie in die Ordner der Kinder.",
    };
    for (const char* line : legend)
        pages.Text(QString(QChar(0x2022)) + " " + FromAnsi(line), ReportFont(9), 1 * kMm);
}

void ChildPage(Pages& pages, const ClassReport& r, const ClassRow& row, const ChildLog* log)
{
    pages.NewPage();
    pages.Text(FromAnsi(row.name), ReportFont(16, true), 2 * kMm);
    pages.Text(FromAnsi("\xDC" "bung: ") + ModeText(r.modeTitle) + FromAnsi(" \xB7 Zeitraum: ") + FromAnsi(PeriodTitle(r.period)),
               ReportFont(10), 2 * kMm);
    if (!row.read || !row.readable || !log) {
        pages.Text(row.read ? "Das Protokoll ist nicht lesbar." : "Das Protokoll wurde nicht gelesen.", ReportFont(11));
        return;
    }
    QString summary = QString("Reihen: %1").arg(row.series);
    if (row.lastDate.isValid())
        summary += FromAnsi(" \xB7 zuletzt ge\xFC" "bt: ") + FromAnsi(DateText(row.lastDate));
    if (row.latestPercent >= 0)
        summary += FromAnsi(" \xB7 zuletzt ") + QString("%1 %").arg(row.latestPercent);
    if (row.trend != Trend::None)
        summary += FromAnsi(" \xB7 Trend ") + Arrow(row.trend) + FromAnsi(TrendText(row.trend));
    if (row.meanCentiSeconds >= 0)
        summary += FromAnsi(" \xB7 Bedenkzeit ") + FromAnsi(SecondsText(row.meanCentiSeconds));
    if (!row.grade.empty())
        summary += FromAnsi(" \xB7 Note ") + FromAnsi(row.grade);
    pages.Text(summary, ReportFont(10), 1 * kMm);
    if (const std::string hints = HintText(row); !hints.empty()) {
        pages.P().save();
        pages.Text("Hinweis: " + FromAnsi(hints), ReportFont(10, true), 1 * kMm);
        pages.P().restore();
    }
    pages.y += 3 * kMm;

    const std::vector<SeriesEntry> selected = SelectEntries(log->entries, r.modeTitle, r.period, r.now);
    const QRectF chart(0, pages.y, pages.Width(), 95 * kMm);
    PaintProgressChart(pages.P(), chart, selected, r.titles, r.now);
    pages.y += chart.height() + 6 * kMm;

    pages.Text(FromAnsi("Letzte \xDC" "bungsreihen"), ReportFont(11, true));
    if (selected.empty()) {
        pages.Text(FromAnsi("Keine \xDC" "bungsreihen im gew\xE4hlten Zeitraum."), ReportFont(9));
        return;
    }
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
    Table table(pages, {"Datum", "Uhrzeit", FromAnsi("\xDC" "bung"), "Richtig", "Falsch", "Prozent", "Note", "Bedenkzeit"},
                {0.13, 0.1, 0.33, 0.08, 0.08, 0.09, 0.06, 0.13}, {L, L, L, R, R, R, L, R});
    const size_t shown = std::min(selected.size(), size_t(ReportSeries));
    for (size_t i = 0; i < shown; ++i) {
        const SeriesEntry& e = selected[selected.size() - 1 - i];   // the latest first
        table.Row({FromAnsi(DateText(e.date)), e.time.toString("hh:mm"), FromAnsi(e.title), QString::number(e.right),
                   QString::number(e.wrong), QString("%1 %").arg(e.percent), FromAnsi(GradeOf(e.percent)),
                   FromAnsi(SecondsText(e.centiSeconds))});
    }
}

} // namespace

QColor ReportModeColour(int index)
{
    static const QColor colours[] = {
        QColor(0, 90, 200),  QColor(220, 50, 30), QColor(0, 150, 60),  QColor(150, 60, 180),
        QColor(230, 140, 0), QColor(0, 160, 170), QColor(120, 80, 40), QColor(90, 90, 90),
    };
    return colours[size_t(index) % (sizeof colours / sizeof colours[0])];
}

void PaintProgressChart(QPainter& p, const QRectF& area, const std::vector<SeriesEntry>& selected,
                        const std::vector<std::string>& titles, const QDateTime& now)
{
    p.save();
    const double unit = area.height() / 100;   // scales the chart's lines and letters with its size
    const QFont small = [&] {
        QFont f("Liberation Sans");
        f.setPixelSize(std::max(6, int(3.2 * unit)));
        return f;
    }();
    p.setFont(small);
    const QFontMetricsF fm(small);
    const double plotLeft = area.left() + fm.horizontalAdvance("100 %") + 2 * unit;
    const double plotWidth = area.width() - fm.horizontalAdvance("100 %") - 6 * unit;
    const ChartData data = BuildChart(selected, titles, std::max(4, int(plotWidth / (0.6 * unit))), now);

    // The legend above the plot: one entry per mode line, as many rows as the chart's width needs.
    const double legendStep = fm.height() * 1.2;
    std::vector<QPointF> legendAt;   // an entry's left end and its row's top
    double legendX = plotLeft, legendY = area.top();
    for (const ModeLine& line : data.lines) {
        const double width = 4 * unit + fm.horizontalAdvance(FromAnsi(line.title));
        if (legendX > plotLeft && legendX + width > area.right()) {
            legendX = plotLeft;
            legendY += legendStep;
        }
        legendAt.emplace_back(legendX, legendY);
        legendX += 2 * unit + width;
    }
    const double legendHeight = legendY - area.top() + fm.height() * 1.6;
    const QRectF plot(plotLeft, area.top() + legendHeight + unit, plotWidth,
                      area.height() - legendHeight - fm.height() * 1.8 - 2 * unit);
    // Scale and grid.
    p.setPen(QPen(QColor(200, 200, 200), 0.2 * unit));
    for (int v = 0; v <= 100; v += 20) {
        const double y = plot.bottom() - plot.height() * v / 100;
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y - fm.height() / 2, plot.left() - area.left() - unit, fm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, QString("%1 %").arg(v));
        p.setPen(QPen(QColor(200, 200, 200), 0.2 * unit));
    }
    p.setPen(QPen(Qt::black, 0.3 * unit));
    p.drawRect(plot);
    const double span = double(std::max<qint64>(1, data.lastMs - data.firstMs));
    auto xOf = [&](double ms) { return plot.left() + (ms - double(data.firstMs)) / span * plot.width(); };
    for (int k = 0; k <= 4; ++k) {
        const qint64 ms = data.firstMs + qint64(span * k / 4);
        const double x = xOf(double(ms));
        p.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + unit));
        const QString label = QDateTime::fromMSecsSinceEpoch(ms).toString("dd.MM.yy");
        const double w = fm.horizontalAdvance(label);
        p.drawText(QPointF(std::clamp(x - w / 2, area.left(), area.right() - w), plot.bottom() + unit + fm.ascent()), label);
    }

    if (data.lines.empty()) {
        p.drawText(plot, Qt::AlignCenter, FromAnsi("Keine \xDC" "bungsreihen im gew\xE4hlten Zeitraum."));
        p.restore();
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    for (size_t l = 0; l < data.lines.size(); ++l) {
        const ModeLine& line = data.lines[l];
        const QColor colour = ReportModeColour(line.colourIndex);
        QPainterPath path;
        for (size_t i = 0; i < line.percent.size(); ++i) {
            const QPointF pt(xOf(line.percent[i].x()), plot.bottom() - plot.height() * line.percent[i].y() / 100);
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        p.setPen(QPen(colour, 0.5 * unit));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        if (line.percent.size() <= 60) {
            p.setBrush(colour);
            for (const QPointF& v : line.percent)
                p.drawEllipse(QPointF(xOf(v.x()), plot.bottom() - plot.height() * v.y() / 100), 0.8 * unit, 0.8 * unit);
        }
        const QPointF at = legendAt[l];
        p.fillRect(QRectF(at.x(), at.y() + fm.height() * 0.3, 3 * unit, fm.height() * 0.6), colour);
        p.setPen(Qt::black);
        p.drawText(QPointF(at.x() + 4 * unit, at.y() + fm.ascent()), FromAnsi(line.title));
    }
    p.restore();
}

QByteArray ClassReportPdf(const ClassReport& report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12),
                                         QPageLayout::Millimeter));
        writer.setTitle(FromAnsi("Klassen\xFC" "bersicht ") + FromAnsi(report.className));
        writer.setCreator("Quindaro");
        Pages pages(writer);
        ClassPage(pages, report);
        for (size_t i = 0; i < report.rows.size(); ++i)
            ChildPage(pages, report, report.rows[i], i < report.logs.size() ? report.logs[i].get() : nullptr);
    }
    return bytes;
}

} // namespace qd

#include "teacher/ClassReport.h"

#include "log/Ansi.h"
#include "teacher/ModeColours.h"

#include <QBuffer>
#include <functional>
#include <QCollator>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>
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

QString ModeText(const std::string& title) { return title.empty() ? FromAnsi("Alle \xDC" "bungen") : FromAnsi(title); }

// A number and its unit ("50 %", "6,12 s") stay on one line.
QString Unbroken(QString text)
{
    text.replace(" %", QString(QChar(0xA0)) + "%");
    if (text.endsWith(" s"))
        text[text.size() - 2] = QChar(0xA0);
    return text;
}

// Whether a child gets a page of its own: only one with series of the chosen mode and period.
bool HasOwnPage(const ClassRow& row) { return row.read && row.readable && row.series > 0; }

// Writes pages one below the other: a cursor that starts a new page when the next block does not fit.
class Pages {
public:
    explicit Pages(QPagedPaintDevice& writer) : writer(writer), painter(&writer) { Footer(); }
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
    // The height of a text across the page.
    double Measure(const QString& text, const QFont& font)
    {
        painter.setFont(font);
        return painter.boundingRect(QRectF(0, 0, Width(), 1e6), Qt::TextWordWrap, text).height();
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
    QPagedPaintDevice& writer;
    QPainter painter;
    int page = 1;
};

// The widths of a table's columns across `width`: where they fit, every column but the last as wide as
// its widest text, the last taking the rest; else each at least as wide as the widest word in it (so
// that no word is broken inside a cell), the room left shared by how much more each column's whole
// texts would take. Only when even the words do not fit side by side are they shrunk alike (and then
// broken).
std::vector<double> FitColumns(const std::vector<QStringList>& rows, const QFont& header, const QFont& body,
                               double width, double pad, QPaintDevice* device)
{
    const size_t columns = rows.empty() ? 0 : size_t(rows[0].size());
    std::vector<double> least(columns, 0), whole(columns, 0);
    const QFontMetricsF boldMetrics(header, device), plainMetrics(body, device);
    for (size_t r = 0; r < rows.size(); ++r) {
        const QFontMetricsF& m = r == 0 ? boldMetrics : plainMetrics;
        for (size_t c = 0; c < columns && c < size_t(rows[r].size()); ++c) {
            const QString& text = rows[r][qsizetype(c)];
            whole[c] = std::max(whole[c], m.horizontalAdvance(text) + 2 * pad);
            for (const QString& word : text.split(' ', Qt::SkipEmptyParts))
                least[c] = std::max(least[c], m.horizontalAdvance(word) + 2 * pad);
        }
    }
    double sumLeast = 0, wish = 0;
    for (size_t c = 0; c < columns; ++c) {
        sumLeast += least[c];
        wish += whole[c] - least[c];
    }
    // Best: every column but the last (the hints, the mode) on one line, the last wraps as it needs
    // (but keeps a third of the width, or all it needs).
    double allButLast = 0;
    for (size_t c = 0; c + 1 < columns; ++c)
        allButLast += whole[c];
    if (columns && width - allButLast >= std::max(least.back(), std::min(whole.back(), 0.3 * width))) {
        std::vector<double> widths(whole.begin(), whole.end() - 1);
        widths.push_back(width - allButLast);
        return widths;
    }
    std::vector<double> widths = least;
    if (sumLeast >= width) {
        for (double& w : widths)
            w *= width / sumLeast;
        return widths;
    }
    const double spare = width - sumLeast;
    for (size_t c = 0; c < columns; ++c)
        widths[c] += wish > 0 ? spare * std::min(1.0, (whole[c] - least[c]) / wish) : spare / double(columns);
    // What the wishes leave over (all texts fit on one line) goes to the last column.
    double used = 0;
    for (double w : widths)
        used += w;
    if (columns)
        widths.back() += width - used;
    return widths;
}

// A table with columns of given widths; the header comes again on every page. Lines break between
// words only (a word wider than its column, which FitColumns avoids, anywhere).
class Table {
public:
    Table(Pages& pages, QStringList header, std::vector<double> widths, std::vector<Qt::Alignment> align)
        : pages(pages), header(std::move(header)), widths(std::move(widths)), align(std::move(align))
    {
        Row(this->header, true);
    }

    // The height a row of these cells takes.
    double Height(const QStringList& cells, bool isHeader = false)
    {
        QPainter& p = pages.P();
        p.setFont(ReportFont(9, isHeader));
        double height = 0;
        for (int c = 0; c < cells.size(); ++c)
            height = std::max(height, p.boundingRect(QRectF(0, 0, widths[size_t(c)] - 2 * kPad, 1e6), cells[c], Wrap(c)).height());
        return height + 2 * kPad;
    }
    // Goes on on a new page, under the header again.
    void NewPage()
    {
        pages.NewPage();
        Row(header, true);
    }

    void Row(const QStringList& cells, bool isHeader = false, QColor colour = Qt::black)
    {
        QPainter& p = pages.P();
        const double height = Height(cells, isHeader);
        if (!pages.Fits(height)) {
            pages.NewPage();
            if (!isHeader)
                Row(header, true);
        }
        p.setFont(ReportFont(9, isHeader));
        if (isHeader)
            p.fillRect(QRectF(0, pages.y, pages.Width(), height), QColor(225, 225, 225));
        double x = 0;
        for (int c = 0; c < cells.size(); ++c) {
            const QRectF box(x + kPad, pages.y + kPad, widths[size_t(c)] - 2 * kPad, height - 2 * kPad);
            x += widths[size_t(c)];
            p.setPen(c == cells.size() - 1 && !isHeader ? colour : QColor(Qt::black));
            QTextOption option = Wrap(c);
            option.setAlignment(align[size_t(c)] | Qt::AlignTop);
            p.drawText(box, cells[c], option);
        }
        pages.y += height;
        p.setPen(QPen(QColor(160, 160, 160), 0.2 * kMm));
        p.drawLine(QPointF(0, pages.y), QPointF(pages.Width(), pages.y));
    }

private:
    static constexpr double kPad = 1.2 * kMm;
    QTextOption Wrap(int) const
    {
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return wrap;
    }
    Pages& pages;
    QStringList header;
    std::vector<double> widths;
    std::vector<Qt::Alignment> align;
};

// Why a child has no page of its own: no series of the chosen mode within the chosen period.
QString WithoutSeries(const ClassRow& row)
{
    if (!row.read)
        return "nicht gelesen";
    if (!row.readable)
        return "nicht lesbar";
    if (!row.lastDate.isValid())
        return FromAnsi("noch nicht ge\xFC" "bt");
    return FromAnsi("keine Reihe im Zeitraum");
}

void ClassPage(Pages& pages, const ClassReport& r)
{
    pages.Text(FromAnsi("Klassen\xFC" "bersicht: ") + FromAnsi(r.className), ReportFont(16, true), 2 * kMm);
    pages.Text(ChoiceText(r) + FromAnsi(" \xB7 %1 Kinder").arg(r.rows.size()), ReportFont(10), 4 * kMm);
    std::vector<QStringList> cells(1);
    for (int c = 0; c < int(Column::Count); ++c)
        cells[0] << Unbroken(FromAnsi(ColumnTitle(Column(c))));
    for (const ClassRow& row : r.rows) {
        const bool values = row.read && row.readable;
        cells.push_back({FromAnsi(row.name), values ? QString::number(row.series) : QString(), FromAnsi(DateText(row.lastDate)),
                         Unbroken(row.latestPercent >= 0 ? QString("%1 %").arg(row.latestPercent) : QString()),
                         values ? TrendShown(row.trend) : QString(), Unbroken(FromAnsi(SecondsText(row.meanCentiSeconds))),
                         FromAnsi(row.grade), Unbroken(FromAnsi(HintText(row)))});
    }
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
    Table table(pages, cells[0], FitColumns(cells, ReportFont(9, true), ReportFont(9), pages.Width(), 1.2 * kMm, pages.P().device()),
                {L, R, R, R, L, R, L, L});

    // After the table: the children without a page of their own, and the legend. They stay together
    // with the table's last rows: they never stand alone on a page.
    QStringList without;
    for (const ClassRow& row : r.rows)
        if (!HasOwnPage(row))
            without << FromAnsi(row.name) + " (" + WithoutSeries(row) + ")";
    const QString withoutText = without.isEmpty() ? QString()
        : FromAnsi("Ohne eigene Seite, da ohne \xDC" "bungsreihen in dieser Auswahl: ") + without.join(", ") + ".";
    const char* const legend[] = {
        "Alle Werte gelten f\xFCr die gew\xE4hlte \xDC" "bung und den gew\xE4hlten Zeitraum; \x84zuletzt ge\xFC" "bt\x93 "
        "nennt die letzte Reihe der \xDC" "bung \xFC" "berhaupt.",
        "Trend: das Mittel der letzten 5 Reihen gegen das der 5 Reihen davor (ab 10 Reihen): steigt, f\xE4llt, "
        "gleichbleibend bei weniger als 5 Prozentpunkten Unterschied; kein Trend bei weniger als 10 Reihen.",
        "Note: nach dem Mittel der letzten (bis zu) 5 Reihen, nach dem Notenschl\xFC" "ssel des Protokolls.",
        "Trend f\xE4llt: das Mittel der letzten 5 Reihen liegt mindestens 5 Prozentpunkte unter dem der 5 davor.",
        "im Mittel unter 50 %: die letzten (bis zu) 5 Reihen sind im Mittel zu weniger als der H\xE4lfte richtig.",
        "seit \x85 Tagen nicht ge\xFC" "bt: die letzte Reihe der \xDC" "bung liegt 14 Tage oder l\xE4nger zur\xFC" "ck.",
        "nicht lesbar, besch\xE4" "digte Zeilen: der Ordner oder das Protokoll des Kindes lie\xDF sich nicht (ganz) lesen; "
        "die \xDC" "bersicht schreibt nie in die Ordner der Kinder.",
    };
    const QString legendTitle = "Zu den Spalten und Hinweisen";
    std::vector<QString> legendLines;
    for (const char* line : legend)
        legendLines.push_back(QString(QChar(0x2022)) + " " + FromAnsi(line));
    double tail = 6 * kMm + pages.Measure(legendTitle, ReportFont(11, true)) + 1.5 * kMm;
    if (!withoutText.isEmpty())
        tail += pages.Measure(withoutText, ReportFont(9)) + 3 * kMm;
    for (const QString& line : legendLines)
        tail += pages.Measure(line, ReportFont(9)) + 1 * kMm;

    const size_t n = r.rows.size();
    const size_t keep = std::min<size_t>(n, 3);   // rows that go with the legend to a new page
    for (size_t i = 0; i < n; ++i) {
        if (i == n - keep && i > 0) {
            double rest = tail;
            for (size_t k = i; k < n; ++k)
                rest += table.Height(cells[k + 1]);
            if (!pages.Fits(rest))
                table.NewPage();
        }
        const ClassRow& row = r.rows[i];
        const bool help = row.hints & (HintUnreadable | HintFalling | HintLow | HintAway);
        table.Row(cells[i + 1], false, help ? QColor(170, 0, 0) : QColor(Qt::black));
    }
    pages.y += 3 * kMm;
    if (!withoutText.isEmpty())
        pages.Text(withoutText, ReportFont(9), 3 * kMm);
    pages.y += 3 * kMm;
    pages.Text(legendTitle, ReportFont(11, true));
    for (const QString& line : legendLines)
        pages.Text(line, ReportFont(9), 1 * kMm);
}

// The class as a whole under the class page's table: the weekly class means beside the grade bars.
void ClassPicture(Pages& pages, const ClassReport& r)
{
    const double height = 70 * kMm;
    const QString title = "Die Klasse als Ganzes";
    if (!pages.Fits(pages.Measure(title, ReportFont(11, true)) + 3 * kMm + height))
        pages.NewPage();
    pages.y += 4 * kMm;
    pages.Text(title, ReportFont(11, true));
    const double bars = pages.Width() * 0.32;
    PaintClassMeans(pages.P(), QRectF(0, pages.y, pages.Width() - bars - 4 * kMm, height), r.means);
    PaintGradeBars(pages.P(), QRectF(pages.Width() - bars, pages.y, bars, height), GradeCounts(r.rows));
    pages.y += height + 2 * kMm;
    pages.Text(FromAnsi("Klassenmittel: f\xFCr jede Woche das Mittel der Kinder, die in ihr ge\xFC" "bt haben, aus dem "
                        "Mittel jedes Kindes in dieser Woche. Notenverteilung: die Noten der Tabelle."),
               ReportFont(8), 1 * kMm);
}

// The matrix of children and modes on a page of its own: each cell the grade in its colour, empty
// where the child has no series of the mode in the period; the reasons for help beside.
void MatrixPage(Pages& pages, const ClassReport& r)
{
    pages.NewPage();
    pages.Text(FromAnsi("Noten je Kind und \xDC" "bung: ") + FromAnsi(r.className), ReportFont(16, true), 2 * kMm);
    pages.Text(FromAnsi("Zeitraum: ") + FromAnsi(PeriodTitle(r.period)) + FromAnsi(" \xB7 Stand: ")
                   + FromAnsi(DateText(r.now.date())) + FromAnsi(" \xB7 %1 Kinder").arg(r.matrix.size()),
               ReportFont(10), 4 * kMm);
    QPainter& p = pages.P();
    const std::vector<std::string>& titles = MatrixTitles();
    const double pad = 1 * kMm, nameWidth = 28 * kMm, cellWidth = 17 * kMm;
    const double reasonX = nameWidth + cellWidth * double(titles.size());
    const double reasonWidth = pages.Width() - reasonX;
    const QFont headFont = ReportFont(6.5, true), bodyFont = ReportFont(8.5), gradeFont = ReportFont(10, true);
    auto textHeight = [&](const QString& text, const QFont& font, double width) {
        p.setFont(font);
        return p.boundingRect(QRectF(0, 0, width - 2 * pad, 1e6), Qt::TextWordWrap, text).height() + 2 * pad;
    };
    auto header = [&] {
        double h = textHeight("Name", headFont, nameWidth);
        for (const std::string& t : titles)
            h = std::max(h, textHeight(FromAnsi(t), headFont, cellWidth));
        p.fillRect(QRectF(0, pages.y, pages.Width(), h), QColor(225, 225, 225));
        p.setFont(headFont);
        p.setPen(Qt::black);
        p.drawText(QRectF(pad, pages.y + pad, nameWidth - 2 * pad, h), Qt::TextWordWrap, "Name");
        for (size_t c = 0; c < titles.size(); ++c)
            p.drawText(QRectF(nameWidth + cellWidth * double(c) + pad, pages.y + pad, cellWidth - 2 * pad, h - 2 * pad),
                       Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignBottom, FromAnsi(titles[c]));
        p.drawText(QRectF(reasonX + pad, pages.y + pad, reasonWidth - 2 * pad, h), Qt::TextWordWrap, "Warum?");
        pages.y += h;
    };
    header();
    for (const MatrixRow& row : r.matrix) {
        const QString reasons = FromAnsi(WhyText(row));
        const double h = std::max({textHeight(FromAnsi(row.name), bodyFont, nameWidth), textHeight(reasons, bodyFont, reasonWidth),
                                   7 * kMm});
        if (!pages.Fits(h)) {
            pages.NewPage();
            header();
        }
        p.setFont(bodyFont);
        p.setPen(Qt::black);
        p.drawText(QRectF(pad, pages.y + pad, nameWidth - 2 * pad, h - 2 * pad), Qt::TextWordWrap | Qt::AlignVCenter,
                   FromAnsi(row.name));
        p.setPen(row.need ? QColor(170, 0, 0) : QColor(Qt::black));
        p.drawText(QRectF(reasonX + pad, pages.y + pad, reasonWidth - 2 * pad, h - 2 * pad), Qt::TextWordWrap | Qt::AlignVCenter,
                   reasons);
        p.setFont(gradeFont);
        for (size_t c = 0; c < titles.size() && c < row.cells.size(); ++c) {
            const MatrixCell& cell = row.cells[c];
            if (!row.readable || cell.series == 0)
                continue;
            const QRectF box(nameWidth + cellWidth * double(c) + 0.3 * kMm, pages.y + 0.3 * kMm, cellWidth - 0.6 * kMm,
                             h - 0.6 * kMm);
            p.fillRect(box, GradeColour(cell.grade));
            p.setPen(GradeInk(cell.grade));
            p.drawText(box, Qt::AlignCenter, FromAnsi(cell.grade));
        }
        pages.y += h;
        p.setPen(QPen(QColor(160, 160, 160), 0.2 * kMm));
        p.drawLine(QPointF(0, pages.y), QPointF(pages.Width(), pages.y));
    }

    // The colours' key and what the cells mean.
    pages.y += 4 * kMm;
    if (!pages.Fits(20 * kMm))
        pages.NewPage();
    p.setFont(ReportFont(9, true));
    for (int g = 1; g <= 6; ++g) {
        const QRectF box(double(g - 1) * 12 * kMm, pages.y, 10 * kMm, 6 * kMm);
        p.fillRect(box, GradeColour(std::to_string(g)));
        p.setPen(GradeInk(std::to_string(g)));
        p.drawText(box, Qt::AlignCenter, QString::number(g));
    }
    pages.y += 8 * kMm;
    pages.Text(FromAnsi("Jede Zelle: die Note nach dem Mittel der letzten (bis zu) 5 Reihen des Kindes in dieser \xDC" "bung "
                        "und diesem Zeitraum; leer: keine Reihe. Reihenfolge: ") + FromAnsi(MatrixOrderTitle(r.matrixOrder))
                   + FromAnsi(r.matrixOrder == MatrixOrder::Help ? " (zuerst ein Mittel unter 50 %, dann ein fallender Trend, "
                                                                   "dann eine Pause, dann das schw\xE4" "chste Mittel)." : ".")
                   + FromAnsi(" Warum?: ein Mittel unter 50 % oder ein fallender Trend in einer \xDC" "bung, oder 14 Tage "
                              "und l\xE4nger keine Reihe; der Zustand eines Protokolls (besch\xE4" "digte Zeilen) z\xE4hlt nicht."),
               ReportFont(8), 1 * kMm);
}

void ChildPage(Pages& pages, const ClassReport& r, const ClassRow& row, const ChildLog* log, bool first = false)
{
    if (!first)
        pages.NewPage();
    pages.Text(FromAnsi(row.name), ReportFont(16, true), 2 * kMm);
    pages.Text(ChoiceText(r), ReportFont(10), 2 * kMm);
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
        summary += FromAnsi(" \xB7 Trend ") + TrendShown(row.trend);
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
    std::vector<QStringList> cells{{"Datum", "Uhrzeit", FromAnsi("\xDC" "bung"), "Richtig", "Falsch", "Prozent", "Note",
                                    "Bedenkzeit"}};
    const size_t shown = std::min(selected.size(), size_t(ReportSeries));
    for (size_t i = 0; i < shown; ++i) {
        const SeriesEntry& e = selected[selected.size() - 1 - i];   // the latest first
        cells.push_back({FromAnsi(DateText(e.date)), e.time.toString("hh:mm"), FromAnsi(e.title), QString::number(e.right),
                         QString::number(e.wrong), QString("%1 %").arg(e.percent), FromAnsi(GradeOf(e.percent)),
                         FromAnsi(SecondsText(e.centiSeconds))});
    }
    Table table(pages, cells[0], FitColumns(cells, ReportFont(9, true), ReportFont(9), pages.Width(), 1.2 * kMm, pages.P().device()),
                {L, L, L, R, R, R, L, R});
    for (size_t i = 1; i < cells.size(); ++i)
        table.Row(cells[i]);
}

} // namespace

void AddClassPicture(ClassReport& r, MatrixOrder order)
{
    r.matrix.clear();
    for (size_t i = 0; i < r.rows.size(); ++i) {
        const ChildLog* log = i < r.logs.size() ? r.logs[i].get() : nullptr;
        r.matrix.push_back(log && r.rows[i].read ? MakeMatrixRow(*log, r.period, r.now) : UnreadMatrixRow(r.rows[i]));
    }
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    SortMatrix(r.matrix, order, collator);
    r.matrixOrder = order;
    r.means = WeeklyClassMeans(r.logs, r.modeTitle, r.period, r.now);
}

QString TrendShown(Trend trend)
{
    const QChar space(0xA0);   // the mark stays with its word
    switch (trend) {
    case Trend::Up: return QString(QChar(0x2191)) + space + FromAnsi(TrendText(trend));
    case Trend::Down: return QString(QChar(0x2193)) + space + FromAnsi(TrendText(trend));
    case Trend::Level: return QString(QChar(0x2192)) + space + FromAnsi(TrendText(trend));
    case Trend::None: break;
    }
    return FromAnsi(TrendText(trend));   // no mark at all: nothing to take for an arrow
}

QString ChoiceText(const ClassReport& r)
{
    return FromAnsi("\xDC" "bung: ") + ModeText(r.modeTitle) + FromAnsi(" \xB7 Zeitraum: ") + FromAnsi(PeriodTitle(r.period))
        + FromAnsi(" \xB7 Stand: ") + FromAnsi(DateText(r.now.date()));
}

namespace {

// A file's name: no folder separators or control characters, nothing that some file systems of a
// school's server refuse.
QString FileNameOf(QString name);

} // namespace

QString ExportName(const ClassReport& r)
{
    return FileNameOf(FromAnsi("Klassen\xFC" "bersicht ") + FromAnsi(r.className) + FromAnsi(" \x96 ") + ModeText(r.modeTitle)
                      + FromAnsi(" \x96 ") + FromAnsi(PeriodTitle(r.period)) + FromAnsi(" \x96 ")
                      + r.now.date().toString("yyyy-MM-dd"));
}

QString ChildExportName(const ClassReport& r, size_t row)
{
    const std::string name = row < r.rows.size() ? r.rows[row].name : std::string();
    return FileNameOf(FromAnsi(name) + FromAnsi(" \x96 ") + ModeText(r.modeTitle) + FromAnsi(" \x96 ")
                      + FromAnsi(PeriodTitle(r.period)) + FromAnsi(" \x96 ") + r.now.date().toString("yyyy-MM-dd"));
}

namespace {

QString FileNameOf(QString name)
{
    for (QChar& c : name)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|'
            || c.category() == QChar::Other_Control)
            c = ' ';
    return name.simplified();
}

} // namespace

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
        const QColor colour = ModeColour(line.title, titles);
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

QPageLayout ReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12), QPageLayout::Millimeter);
}

bool LayOutReport(QPagedPaintDevice& device, const ClassReport& report)
{
    Pages pages(device);
    if (!pages.P().isActive())
        return false;
    ClassPage(pages, report);
    if (!report.matrix.empty()) {
        ClassPicture(pages, report);
        MatrixPage(pages, report);
    }
    for (size_t i = 0; i < report.rows.size(); ++i)
        if (HasOwnPage(report.rows[i]) && i < report.logs.size() && report.logs[i])
            ChildPage(pages, report, report.rows[i], report.logs[i].get());
    return true;
}

// A PDF of the report's page layout, titled, its pages laid out by `layOut`.
static QByteArray ReportPdfBytes(const QString& title, const std::function<void(QPdfWriter&)>& layOut)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(kDpi);
        writer.setPageLayout(ReportPageLayout());
        writer.setTitle(title);
        writer.setCreator("Quindaro");
        layOut(writer);
    }
    return bytes;
}

QByteArray ClassReportPdf(const ClassReport& report)
{
    return ReportPdfBytes(FromAnsi("Klassen\xFC" "bersicht ") + FromAnsi(report.className),
                          [&](QPdfWriter& writer) { LayOutReport(writer, report); });
}

QByteArray ChildReportPdf(const ClassReport& report, size_t row)
{
    if (row >= report.rows.size())
        return {};
    return ReportPdfBytes(FromAnsi(report.rows[row].name + " \x96 Klassen\xFC" "bersicht ") + FromAnsi(report.className),
                          [&](QPdfWriter& writer) {
                              Pages pages(writer);
                              ChildPage(pages, report, report.rows[row],
                                        row < report.logs.size() ? report.logs[row].get() : nullptr, true);
                          });
}

bool PrintReport(QPrinter& printer, const ClassReport& report)
{
    // Laid out as the PDF: A4 at the PDF's resolution, whatever paper the printer had set before.
    printer.setResolution(kDpi);
    printer.setPageLayout(ReportPageLayout());
    printer.setDocName(FromAnsi("Klassen\xFC" "bersicht ") + FromAnsi(report.className));
    printer.setCreator("Quindaro");
    return LayOutReport(printer, report) && printer.printerState() != QPrinter::Error;
}

} // namespace qd

#include "teacher/Workbook.h"

#include "base/WholeFile.h"
#include "log/Ansi.h"
#include "teacher/ModeColours.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <map>
#include <xlsxwriter.h>

namespace qd::xlsx {
namespace {

constexpr qint64 kSerialEpochDay = 2415019;   // the Julian day of 30.12.1899, the spreadsheet's day 0
constexpr int kMaxRows = 1048575;             // below the header row

const char* NumberFormat(Kind kind)
{
    switch (kind) {
    case Kind::Whole: return "0";
    case Kind::OneDecimal: return "0.0";
    case Kind::TwoDecimals: return "0.00";
    case Kind::Date: return "dd.mm.yyyy";
    case Kind::Time: return "hh:mm:ss";
    case Kind::DateTime: return "dd.mm.yyyy hh:mm";
    case Kind::Text: break;
    }
    return nullptr;
}

// Characters of a UTF-8 text (not its bytes).
size_t Characters(const std::string& utf8)
{
    return size_t(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// How many characters the cell shows, for the column's width.
size_t ShownWidth(const Value& v, Kind kind)
{
    if (const auto* text = std::get_if<std::string>(&v))
        return Characters(*text);
    if (const auto* number = std::get_if<double>(&v)) {
        char buf[48];
        const int decimals = kind == Kind::TwoDecimals ? 2 : kind == Kind::OneDecimal ? 1 : 0;
        return size_t(std::snprintf(buf, sizeof buf, "%.*f", decimals, *number));
    }
    if (std::holds_alternative<QDate>(v))
        return 10;
    if (std::holds_alternative<QTime>(v))
        return 8;
    if (std::holds_alternative<QDateTime>(v))
        return 16;
    return 0;
}

// Builds the file with libxlsxwriter; every call's error ends the build.
class Builder {
public:
    explicit Builder(const char* file, const char* tmpdir)
    {
        lxw_workbook_options options{};
        options.tmpdir = const_cast<char*>(tmpdir);
        book = workbook_new_opt(file, &options);
        ok = book != nullptr;
        if (!ok)
            return;
        header = workbook_add_format(book);
        format_set_bold(header);
        for (Kind kind : {Kind::Whole, Kind::OneDecimal, Kind::TwoDecimals, Kind::Date, Kind::Time, Kind::DateTime}) {
            lxw_format* f = workbook_add_format(book);
            format_set_num_format(f, NumberFormat(kind));
            formats[int(kind)] = f;
        }
    }
    ~Builder()
    {
        if (book)
            lxw_workbook_free(book);   // only when Close() did not run
    }

    void Check(lxw_error error)
    {
        if (error != LXW_NO_ERROR)
            ok = false;
    }

    lxw_worksheet* AddSheet(const std::string& name)
    {
        if (!ok)
            return nullptr;
        lxw_worksheet* ws = workbook_add_worksheet(book, name.c_str());
        ok = ws != nullptr;
        return ws;
    }

    void Write(lxw_worksheet* ws, int row, int col, const Value& v, Kind kind)
    {
        if (!ok)
            return;
        lxw_format* f = formats[int(kind)];
        if (const auto* text = std::get_if<std::string>(&v))
            Check(worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), text->c_str(), nullptr));
        else if (const auto* number = std::get_if<double>(&v))
            Check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), *number, f));
        else if (const auto* date = std::get_if<QDate>(&v))
            Check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), SerialOf(*date), f));
        else if (const auto* time = std::get_if<QTime>(&v))
            Check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), SerialOf(*time), f));
        else if (const auto* moment = std::get_if<QDateTime>(&v))
            Check(worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col), SerialOf(*moment), f));
    }

    void WriteHeader(lxw_worksheet* ws, int col, const std::string& text)
    {
        if (ok)
            Check(worksheet_write_string(ws, 0, lxw_col_t(col), text.c_str(), header));
    }

    lxw_chart* AddChart()
    {
        if (!ok)
            return nullptr;
        lxw_chart* chart = workbook_add_chart(book, LXW_CHART_SCATTER_STRAIGHT_WITH_MARKERS);
        ok = chart != nullptr;
        return chart;
    }

    bool Close()
    {
        lxw_workbook* closing = book;
        book = nullptr;
        if (!ok) {
            lxw_workbook_free(closing);
            return false;
        }
        return workbook_close(closing) == LXW_NO_ERROR;
    }

    bool ok = false;
    lxw_workbook* Book() const { return book; }

    lxw_format* Colours(const QColor& fill, const QColor& ink)
    {
        lxw_format* f = workbook_add_format(book);
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, lxw_color_t(fill.rgb() & 0xFFFFFF));
        format_set_font_color(f, lxw_color_t(ink.rgb() & 0xFFFFFF));
        return f;
    }

private:
    lxw_workbook* book = nullptr;
    lxw_format* header = nullptr;
    lxw_format* formats[7] = {};
};

// The colours of the progress window's lines, so that a mode looks the same in both.
constexpr lxw_color_t kLineColours[] = {0x005AC8, 0xDC321E, 0x00963C, 0x963CB4, 0xE68C00, 0x00A0AA, 0x785028, 0x5A5A5A};

} // namespace

double SerialOf(const QDate& date) { return double(date.toJulianDay() - kSerialEpochDay); }
double SerialOf(const QTime& time) { return time.msecsSinceStartOfDay() / 86400000.0; }
double SerialOf(const QDateTime& moment) { return SerialOf(moment.date()) + SerialOf(moment.time()); }

namespace {

// At most `length` characters of a cleaned name, without what a sheet name may not begin or end with:
// an apostrophe (libxlsxwriter refuses the sheet, and the whole workbook with it) or a space.
QString Fit(const QString& clean, qsizetype length)
{
    QString s = clean.left(length);
    for (;;) {
        const QString before = s;
        s = s.trimmed();
        while (s.startsWith('\''))
            s.remove(0, 1);
        while (s.endsWith('\''))
            s.chop(1);
        if (s == before)
            return s;
    }
}

// A chart's range names its sheet always quoted: libxlsxwriter quotes a name only when it holds
// blanks or signs, and "A1" or "R1C1" would then be read as a cell. The range keeps the plain name,
// by which libxlsxwriter looks up the values it stores with the chart.
void QuoteSheetInRange(lxw_series_range* range, const std::string& sheet)
{
    if (!range || !range->formula)
        return;
    const char* cells = std::strrchr(range->formula, '!');
    if (!cells)
        return;
    std::string formula = range->formula[0] == '=' ? "='" : "'";
    for (char c : sheet) {
        formula += c;
        if (c == '\'')
            formula += '\'';
    }
    formula += "'";
    formula += cells;
    std::free(range->formula);   // libxlsxwriter frees it with free()
    range->formula = ::strdup(formula.c_str());
}

} // namespace

std::string SheetName(const std::string& name, int length)
{
    QString clean = QString::fromUtf8(name);
    for (const QChar c : QStringLiteral("[]:*?/\\"))
        clean.remove(c);
    // A control character (a folder name may hold one) would make the workbook's XML invalid.
    for (QChar& c : clean)
        if (c.category() == QChar::Other_Control)
            c = ' ';
    // Trimmed before the cut, so that blanks in front do not take the room of the name's end.
    return Fit(Fit(clean, clean.size()), std::min(length, kMaxSheetName)).toUtf8().toStdString();
}

int Workbook::AddSheet(const std::string& name, const std::vector<Column>& columns)
{
    const std::string fit = SheetName(name);
    sheets.push_back({fit.empty() ? std::string("Tabelle") : fit, columns, {}, {}});
    return int(sheets.size()) - 1;
}

int Workbook::AddRow(int sheet, std::vector<Value> cells)
{
    Sheet& s = sheets.at(size_t(sheet));
    cells.resize(std::max(cells.size(), s.columns.size()));
    s.rows.push_back(std::move(cells));
    return int(s.rows.size());
}

int Workbook::Rows(int sheet) const { return int(sheets.at(size_t(sheet)).rows.size()); }

void Workbook::AddTextColours(int sheet, int firstColumn, int lastColumn, std::vector<TextColour> colours)
{
    sheets.at(size_t(sheet)).coloured.push_back({firstColumn, lastColumn, std::move(colours)});
}

void Workbook::AddLineChart(LineChart chart) { charts.push_back(std::move(chart)); }

void Workbook::Describe(const std::string& newTitle, const std::string& newSubject)
{
    title = newTitle;
    subject = newSubject;
}

QByteArray Workbook::Bytes() const
{
    QTemporaryDir tmp;
    if (!tmp.isValid())
        return {};
    const QByteArray file = QFile::encodeName(tmp.filePath("book.xlsx"));
    const QByteArray tmpdir = QFile::encodeName(tmp.path());
    const IgnoreFileSizeSignal noSignal;   // a full disk or a size limit fails the build instead
    {
        Builder b(file.constData(), tmpdir.constData());
        std::vector<lxw_worksheet*> worksheets;
        for (const Sheet& s : sheets) {
            lxw_worksheet* ws = b.AddSheet(s.name);
            worksheets.push_back(ws);
            if (!b.ok || s.rows.size() > size_t(kMaxRows) || s.columns.empty())
                return {};
            std::vector<size_t> widths(s.columns.size());
            for (size_t c = 0; c < s.columns.size(); ++c) {
                b.WriteHeader(ws, int(c), s.columns[c].header);
                // Bold letters and the autofilter's button need room beside the header.
                widths[c] = Characters(s.columns[c].header) + 3;
            }
            for (size_t r = 0; r < s.rows.size(); ++r)
                for (size_t c = 0; c < s.rows[r].size() && c < s.columns.size(); ++c) {
                    b.Write(ws, int(r) + 1, int(c), s.rows[r][c], s.columns[c].kind);
                    widths[c] = std::max(widths[c], ShownWidth(s.rows[r][c], s.columns[c].kind) + 1);
                }
            for (size_t c = 0; c < widths.size(); ++c) {
                // Texts get room to spare: spreadsheets measure with fonts of their own.
                if (s.columns[c].kind == Kind::Text)
                    widths[c] = std::max<size_t>(widths[c] + 2, 10);
                b.Check(worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), double(std::min<size_t>(widths[c], 60)),
                                             nullptr));
            }
            for (const Sheet::Coloured& range : s.coloured) {
                if (s.rows.empty() || range.first < 0 || range.last < range.first)
                    continue;
                for (const TextColour& colour : range.colours) {
                    lxw_conditional_format rule{};
                    rule.type = LXW_CONDITIONAL_TYPE_TEXT;
                    rule.criteria = LXW_CONDITIONAL_CRITERIA_TEXT_BEGINS_WITH;
                    rule.value_string = const_cast<char*>(colour.prefix.c_str());
                    rule.format = b.Colours(colour.fill, colour.ink);
                    b.Check(worksheet_conditional_format_range(ws, 1, lxw_col_t(range.first), lxw_row_t(s.rows.size()),
                                                               lxw_col_t(range.last), &rule));
                }
            }
            worksheet_freeze_panes(ws, 1, 0);
            b.Check(worksheet_autofilter(ws, 0, 0, lxw_row_t(s.rows.size()), lxw_col_t(s.columns.size() - 1)));

            // Printed: landscape A4, as wide as the table and its charts, the header row on every page.
            int lastRow = int(s.rows.size()), lastColumn = int(s.columns.size()) - 1;
            for (const LineChart& c : charts) {
                if (size_t(c.sheet) != worksheets.size() - 1)
                    continue;
                int column = c.column;
                for (double x = 0; x < c.width; ++column)   // a column's pixels, as spreadsheets show them
                    x += size_t(column) < widths.size() ? double(std::min<size_t>(widths[size_t(column)], 60)) * 7 + 5 : 64;
                lastColumn = std::max(lastColumn, column - 1);
                lastRow = std::max(lastRow, c.row + (c.height + 19) / 20);
            }
            worksheet_set_landscape(ws);
            worksheet_set_paper(ws, 9);   // A4
            worksheet_fit_to_pages(ws, 1, 0);
            b.Check(worksheet_repeat_rows(ws, 0, 0));
            b.Check(worksheet_print_area(ws, 0, 0, lxw_row_t(lastRow), lxw_col_t(lastColumn)));
            if (!title.empty()) {
                // "&" starts a code of the heading, so a text's own is doubled; at most 255 characters.
                auto plain = [](const std::string& text) {
                    std::string out;
                    for (char ch : text)
                        out += ch == '&' ? std::string("&&") : std::string(1, ch);
                    return out;
                };
                const std::string heading = "&L" + plain(title) + (subject.empty() ? "" : "&R" + plain(subject));
                if (heading.size() <= 255)
                    b.Check(worksheet_set_header(ws, heading.c_str()));
            }
        }
        if (!title.empty()) {
            lxw_doc_properties properties{};
            properties.title = const_cast<char*>(title.c_str());
            properties.subject = const_cast<char*>(subject.c_str());
            b.Check(workbook_set_properties(b.Book(), &properties));
        }
        for (const LineChart& c : charts) {
            if (c.lines.empty() || size_t(c.sheet) >= worksheets.size())
                continue;
            lxw_chart* chart = b.AddChart();
            if (!chart)
                return {};
            chart_title_set_name(chart, c.title.c_str());
            size_t k = 0;
            for (const ChartLine& l : c.lines) {
                if (size_t(l.sheet) >= sheets.size())
                    return {};
                const std::string& sheetName = sheets[size_t(l.sheet)].name;
                lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
                if (!series)
                    return {};
                chart_series_set_categories(series, sheetName.c_str(), lxw_row_t(l.firstRow), lxw_col_t(l.xColumn),
                                            lxw_row_t(l.lastRow), lxw_col_t(l.xColumn));
                chart_series_set_values(series, sheetName.c_str(), lxw_row_t(l.firstRow), lxw_col_t(l.yColumn),
                                        lxw_row_t(l.lastRow), lxw_col_t(l.yColumn));
                QuoteSheetInRange(series->categories, sheetName);
                QuoteSheetInRange(series->values, sheetName);
                if (l.nameSheet >= 0 && size_t(l.nameSheet) < sheets.size())
                {
                    chart_series_set_name_range(series, sheets[size_t(l.nameSheet)].name.c_str(),
                                                lxw_row_t(l.nameRow), lxw_col_t(l.nameColumn));
                    QuoteSheetInRange(series->title.range, sheets[size_t(l.nameSheet)].name);
                }
                else   // a name beginning with "=" would be taken for a cell reference
                    chart_series_set_name(series, (l.name.rfind('=', 0) == 0 ? " " + l.name : l.name).c_str());
                lxw_chart_line line{};
                line.color = l.colour.isValid() ? lxw_color_t(l.colour.rgb() & 0xFFFFFF)
                                                : kLineColours[k % (sizeof kLineColours / sizeof kLineColours[0])];
                line.width = 1.5f;
                chart_series_set_line(series, &line);
                chart_series_set_marker_type(series, LXW_CHART_MARKER_CIRCLE);
                chart_series_set_marker_size(series, 4);
                lxw_chart_fill fill{};
                fill.color = line.color;
                chart_series_set_marker_fill(series, &fill);
                chart_series_set_marker_line(series, &line);
                ++k;
            }
            chart_axis_set_name(chart->x_axis, c.xTitle.c_str());
            chart_axis_set_name(chart->y_axis, c.yTitle.c_str());
            if (c.xIsTime)
                chart_axis_set_num_format(chart->x_axis, "dd.mm.yy");
            if (c.xMin != 0 || c.xMax != 0) {
                chart_axis_set_min(chart->x_axis, c.xMin);
                chart_axis_set_max(chart->x_axis, c.xMax);
            }
            if (c.yMin != 0 || c.yMax != 0) {
                chart_axis_set_min(chart->y_axis, c.yMin);
                chart_axis_set_max(chart->y_axis, c.yMax);
            }
            chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
            lxw_chart_options place{};
            place.x_scale = c.width / 480.0;    // libxlsxwriter's charts are 480 x 288 pixels
            place.y_scale = c.height / 288.0;
            b.Check(worksheet_insert_chart_opt(worksheets[size_t(c.sheet)], lxw_row_t(c.row), lxw_col_t(c.column),
                                               chart, &place));
        }
        if (!b.Close())
            return {};
    }
    QFile f(QString::fromLocal8Bit(file));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool Workbook::Save(const QString& path) const
{
    const QByteArray bytes = Bytes();
    return !bytes.isEmpty() && WriteFileWhole(path, bytes);
}

} // namespace qd::xlsx

namespace qd {
namespace {

std::string Utf8(const std::string& ansi)
{
    const QByteArray bytes = FromAnsi(ansi).toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

} // namespace

void AddProgressSheets(xlsx::Workbook& book, const std::vector<SeriesEntry>& entries)
{
    using xlsx::Kind;
    const int series = book.AddSheet("\xC3\x9C" "bungsreihen",
                                     {{"Datum", Kind::Date},
                                      {"Uhrzeit", Kind::Time},
                                      {"Richtige L\xC3\xB6sungen", Kind::Whole},
                                      {"Falsche L\xC3\xB6sungen", Kind::Whole},
                                      {"Prozent", Kind::Whole},
                                      {"Bedenkzeit (s)", Kind::TwoDecimals},
                                      {"\xC3\x9C" "bung", Kind::Text}});
    std::map<std::string, std::string> utf8;   // a few titles, many rows
    auto title = [&utf8](const std::string& ansi) -> const std::string& {
        auto [it, added] = utf8.try_emplace(ansi);
        if (added)
            it->second = Utf8(ansi);
        return it->second;
    };
    for (const SeriesEntry& e : entries)
        book.AddRow(series, {e.date, e.time, double(e.right), double(e.wrong), double(e.percent), e.Seconds(),
                             title(e.title)});

    const int overview = book.AddSheet("\xC3\x9C" "bersicht",
                                       {{"\xC3\x9C" "bung", Kind::Text},
                                        {"\xC3\x9C" "bungsreihen", Kind::Whole},
                                        {"Erste Reihe", Kind::Date},
                                        {"Letzte Reihe", Kind::Date},
                                        {"Prozent im Mittel", Kind::OneDecimal},
                                        {"Prozent zuletzt", Kind::Whole},
                                        {"Bedenkzeit im Mittel (s)", Kind::TwoDecimals}});
    const std::vector<ModeStatistics> modes = StatisticsByMode(entries);
    for (const ModeStatistics& m : modes)
        book.AddRow(overview, {title(m.title), double(m.series), m.firstDate, m.lastDate, m.meanPercent,
                               double(m.latestPercent), m.meanSeconds});

    // The chart's points, one block of rows per mode in the overview's order.
    const int points = book.AddSheet("Diagrammdaten", {{"\xC3\x9C" "bung", Kind::Text},
                                                       {"Zeitpunkt", Kind::DateTime},
                                                       {"Prozent", Kind::Whole}});
    xlsx::LineChart chart;
    chart.title = "Richtig gel\xC3\xB6st (Prozent)";
    chart.xTitle = "Datum";
    chart.yTitle = "Prozent";
    chart.yMin = 0;
    chart.yMax = 100;
    chart.sheet = overview;
    chart.row = int(modes.size()) + 2;
    std::vector<std::string> modeTitles;
    for (const ModeStatistics& m : modes)
        modeTitles.push_back(m.title);
    for (const ModeStatistics& m : modes) {
        xlsx::ChartLine line;
        line.name = title(m.title);
        line.colour = ModeColour(m.title, modeTitles);
        line.nameSheet = overview;
        line.nameRow = int(chart.lines.size()) + 1;
        line.nameColumn = 0;
        line.sheet = points;
        line.xColumn = 1;
        line.yColumn = 2;
        line.firstRow = book.Rows(points) + 1;
        for (const SeriesEntry& e : entries)
            if (e.title == m.title)
                line.lastRow = book.AddRow(points, {title(e.title), xlsx::Moment(e.date, e.time), double(e.percent)});
        chart.lines.push_back(line);
    }
    if (!entries.empty()) {
        // Whole days around the points, so that the first and last date stand at the axis' ends.
        chart.xMin = std::floor(xlsx::SerialOf(entries.front().date) + xlsx::SerialOf(entries.front().time));
        chart.xMax = std::ceil(xlsx::SerialOf(entries.back().date) + xlsx::SerialOf(entries.back().time));
        if (chart.xMax - chart.xMin < 1)
            chart.xMax = chart.xMin + 1;
        book.AddLineChart(chart);
    }
}

bool SaveProgressWorkbook(const QString& path, const std::vector<SeriesEntry>& entries)
{
    xlsx::Workbook book;
    AddProgressSheets(book, entries);
    return book.Save(path);
}

} // namespace qd

#include "teacher/ClassWorkbook.h"

#include "log/Ansi.h"
#include "teacher/ModeColours.h"
#include "teacher/Workbook.h"

#include <QString>
#include <algorithm>
#include <map>
#include <set>
#include <string_view>

namespace qd {
namespace {

std::string Utf8(const std::string& ansi) { return FromAnsi(ansi).toUtf8().toStdString(); }

} // namespace

std::vector<std::string> SheetNames(const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    std::set<QString> taken{QStringLiteral("history")};   // Excel keeps it for itself
    for (const std::string& name : names) {
        std::string clean = xlsx::SheetName(Utf8(name));
        if (clean.empty())
            clean = "Kind";
        std::string unique = clean;
        for (int n = 2; taken.count(QString::fromUtf8(unique).toCaseFolded()); ++n) {
            const std::string suffix = " (" + std::to_string(n) + ")";
            unique = xlsx::SheetName(clean, xlsx::kMaxSheetName - int(suffix.size())) + suffix;
        }
        taken.insert(QString::fromUtf8(unique).toCaseFolded());
        out.push_back(unique);
    }
    return out;
}

QByteArray ClassWorkbookBytes(const ClassReport& report)
{
    using namespace xlsx;
    Workbook book;
    // The class, mode, period and day: in the file's properties and above every printed page.
    book.Describe(ExportName(report).toUtf8().toStdString(), ChoiceText(report).toUtf8().toStdString());
    std::vector<std::string> names{"Klassen\xFC" "bersicht"};
    if (!report.matrix.empty())
        names.push_back("Noten je \xDC" "bung");
    for (const ClassRow& row : report.rows)
        names.push_back(row.name);
    const std::vector<std::string> sheetNames = SheetNames(names);

    const int overview = book.AddSheet(sheetNames[0], {{"Name", Kind::Text},
                                                       {"Reihen", Kind::Whole},
                                                       {"zuletzt ge\xC3\xBC" "bt", Kind::Date},
                                                       {"zuletzt %", Kind::Whole},
                                                       {"Trend", Kind::Text},
                                                       {"Bedenkzeit (s)", Kind::TwoDecimals},
                                                       {"Note", Kind::Text},
                                                       {"Hinweis", Kind::Text}});
    for (const ClassRow& row : report.rows) {
        const bool values = row.read && row.readable;
        const std::string hints = HintText(row);
        // Cells without a value stay empty.
        std::vector<Value> cells(8);
        cells[0] = Utf8(row.name);
        if (values)
            cells[1] = double(row.series);
        if (row.lastDate.isValid())
            cells[2] = row.lastDate;
        if (row.latestPercent >= 0)
            cells[3] = double(row.latestPercent);
        if (values)
            cells[4] = Utf8(TrendText(row.trend));   // "kein Trend" too, as every output says
        if (row.meanCentiSeconds >= 0)
            cells[5] = row.meanCentiSeconds / 100.0;
        if (!row.grade.empty())
            cells[6] = row.grade;
        if (!hints.empty())
            cells[7] = Utf8(hints);
        book.AddRow(overview, std::move(cells));
    }

    std::map<std::string, size_t> rank;
    for (size_t k = 0; k < report.titles.size(); ++k)
        rank.try_emplace(report.titles[k], k);
    auto before = [&rank](const SeriesEntry& a, const SeriesEntry& b) {
        auto place = [&rank](const std::string& title) {
            const auto it = rank.find(title);
            return it == rank.end() ? rank.size() : it->second;
        };
        return std::pair(place(a.title), std::string_view(a.title))
               < std::pair(place(b.title), std::string_view(b.title));
    };
    // The matrix: a row per child in the order shown, a column per mode, the grades as texts coloured
    // by their digit.
    const size_t childSheets = report.matrix.empty() ? 1 : 2;
    if (!report.matrix.empty()) {
        std::vector<xlsx::Column> columns{{"Name", Kind::Text}};
        for (const std::string& title : MatrixTitles())
            columns.push_back({Utf8(title), Kind::Text});
        columns.push_back({"Warum?", Kind::Text});
        const int matrix = book.AddSheet(sheetNames[1], columns);
        for (const MatrixRow& row : report.matrix) {
            std::vector<Value> cells{Utf8(row.name)};
            for (const MatrixCell& cell : row.cells)
                cells.push_back(row.readable && cell.series > 0 ? Value(cell.grade) : Value());
            const std::string why = Utf8(WhyText(row));
            cells.push_back(why.empty() ? Value() : Value(why));
            book.AddRow(matrix, std::move(cells));
        }
        std::vector<TextColour> colours;
        for (int g = 1; g <= 6; ++g)
            colours.push_back({std::to_string(g), GradeColour(std::to_string(g)), GradeInk(std::to_string(g))});
        book.AddTextColours(matrix, 1, int(MatrixTitles().size()), std::move(colours));
    }

    for (size_t i = 0; i < report.rows.size(); ++i) {
        const ChildLog* log = i < report.logs.size() ? report.logs[i].get() : nullptr;
        if (!log || !report.rows[i].readable)
            continue;   // its row on the overview says why
        const int sheet = book.AddSheet(sheetNames[i + childSheets], {{"Zeitpunkt", Kind::DateTime},
                                                             {"\xC3\x9C" "bung", Kind::Text},
                                                             {"Richtig", Kind::Whole},
                                                             {"Falsch", Kind::Whole},
                                                             {"Prozent", Kind::Whole},
                                                             {"Bedenkzeit (s)", Kind::TwoDecimals},
                                                             {"Note", Kind::Text}});
        std::vector<SeriesEntry> selected = SelectEntries(log->entries, report.modeTitle, report.period, report.now);
        // Each mode's rows together, in the order of the titles, each mode's in time order.
        std::stable_sort(selected.begin(), selected.end(), before);
        LineChart chart;
        chart.title = "Richtig gel\xC3\xB6st (Prozent)";
        chart.xTitle = "Datum";
        chart.yTitle = "Prozent";
        chart.yMin = 0;
        chart.yMax = 100;
        chart.sheet = sheet;
        chart.row = 1;
        chart.column = 8;
        // Each mode's rows make one line of the chart.
        for (auto from = selected.begin(); from != selected.end();) {
            const std::string& title = from->title;
            const auto to = std::find_if(from, selected.end(), [&title](const SeriesEntry& e) { return e.title != title; });
            const int first = book.Rows(sheet) + 1;
            for (auto e = from; e != to; ++e)
                book.AddRow(sheet, {Moment(e->date, e->time), Utf8(e->title), double(e->right), double(e->wrong),
                                    double(e->percent), e->centiSeconds / 100.0, GradeOf(e->percent)});
            ChartLine line;
            line.name = Utf8(title);
            line.sheet = sheet;
            line.firstRow = first;
            line.lastRow = book.Rows(sheet);
            line.xColumn = 0;
            line.yColumn = 4;
            line.colour = ModeColour(title, report.titles);
            chart.lines.push_back(line);
            from = to;
        }
        if (!chart.lines.empty())
            book.AddLineChart(chart);
    }
    return book.Bytes();
}

} // namespace qd

#pragma once
// Spreadsheet workbooks (.xlsx) for teachers, written with libxlsxwriter: sheets that each hold one
// table with typed cells (dates shown TT.MM.JJJJ, times as times, numbers as numbers, texts never
// taken for formulas), a bold header row that stays in place when scrolling, an autofilter over the
// table and columns as wide as their contents, and native line charts over the rows of a sheet. Every
// sheet prints on landscape A4 pages fitted to the width of its table and charts, the header row
// repeated on each page.
// A Workbook only collects; Bytes() and Save() build the file, Save() whole or not at all.
// Texts here are UTF-8. The workbooks of the progress window are put together by
// AddProgressSheets; other exports reuse the Workbook with their own sheets.

#include "teacher/Progress.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <string>
#include <variant>
#include <vector>

namespace qd::xlsx {

// How the cells of a column are stored and shown.
enum class Kind {
    Text,          // a text, never a formula
    Whole,         // a number shown without decimals
    OneDecimal,    // a number shown with one decimal
    TwoDecimals,   // a number shown with two decimals
    Date,          // a date (QDate), shown TT.MM.JJJJ
    Time,          // a time of day (QTime), shown hh:mm:ss
    DateTime,      // a moment (QDateTime, its local date and time), shown TT.MM.JJJJ hh:mm
};

struct Column {
    std::string header;   // UTF-8
    Kind kind = Kind::Text;
};

// One cell: empty, a text (UTF-8), a number, a date, a time of day or a moment. Its column's kind
// says how it is shown; a value that does not fit the kind (a text in a date column) is stored as it is.
using Value = std::variant<std::monostate, std::string, double, QDate, QTime, QDateTime>;

// A line of a chart: the rows firstRow..lastRow (1 is the first row below the header) of a sheet,
// x from one column, y from another.
struct ChartLine {
    std::string name;   // UTF-8, shown in the legend
    // Or the legend shows a cell's text (nameSheet >= 0), and follows it when the teacher changes it.
    int nameSheet = -1, nameRow = 0, nameColumn = 0;
    int sheet = 0;
    int firstRow = 1, lastRow = 1;
    int xColumn = 0, yColumn = 1;
    QColor colour;   // the mode's colour (ModeColour); invalid: one of a fixed row of colours by the line's place
};

// A chart of lines over x values (a time axis when xIsTime: x columns of kind Date or DateTime), placed
// on a sheet with its top left corner at a cell (row 0 is the header row).
struct LineChart {
    std::string title, xTitle, yTitle;
    std::vector<ChartLine> lines;
    bool xIsTime = true;
    double xMin = 0, xMax = 0;   // x range in the spreadsheet's numbers; both 0: the spreadsheet's choice
    double yMin = 0, yMax = 0;   // y range; both 0: the spreadsheet's choice
    int sheet = 0, row = 0, column = 0;
    int width = 720, height = 400;   // pixels
};

// Cells of text columns whose text begins with `prefix` take these colours: a conditional format,
// so that a cell's colour follows its text when the teacher changes it.
struct TextColour {
    std::string prefix;   // UTF-8
    QColor fill, ink;
};

// The spreadsheet's number for a date, a time of day and a moment (days since 30.12.1899, the
// time as a fraction of the day), as charts' x ranges want them.
double SerialOf(const QDate& date);
double SerialOf(const QTime& time);
double SerialOf(const QDateTime& moment);

// A moment as a cell takes it: a local date and time. Made as UTC, which keeps the two as they are,
// since a moment in local time asks the system's time zone (a look at its file) every time it is made.
inline QDateTime Moment(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

// The most characters a spreadsheet allows in a sheet's name.
inline constexpr int kMaxSheetName = 31;

// A name (UTF-8) as a sheet may bear it: without the characters spreadsheets forbid ([]:*?/\),
// control characters as blanks, at most `length` characters (and never more than kMaxSheetName), not
// beginning or ending with an apostrophe (libxlsxwriter refuses such a sheet, and the whole workbook
// with it) or a blank. Empty when nothing is left. The one rule for every workbook's sheet names.
std::string SheetName(const std::string& name, int length = kMaxSheetName);

class Workbook {
public:
    // What the workbook shows (for the teacher's class: the class, mode, period and day), UTF-8: the
    // file's title and subject, and the heading of every printed page.
    void Describe(const std::string& title, const std::string& subject);

    // Adds a sheet holding a table under the header row; its index, 0 for the first. The name goes
    // through SheetName; one that leaves nothing is "Tabelle".
    int AddSheet(const std::string& name, const std::vector<Column>& columns);
    // Appends a row to a sheet's table; missing cells at the end stay empty. Its row number (1 for
    // the first row below the header).
    int AddRow(int sheet, std::vector<Value> cells);
    int Rows(int sheet) const;   // rows below the header
    // Colours the cells of columns firstColumn..lastColumn below the header by their text.
    void AddTextColours(int sheet, int firstColumn, int lastColumn, std::vector<TextColour> colours);
    void AddLineChart(LineChart chart);

    // The whole .xlsx file; empty when libxlsxwriter fails (a table too large for a spreadsheet,
    // no room for its temporary files).
    QByteArray Bytes() const;
    // Writes the file whole or not at all (as WriteFileWhole): false when it could not be built or
    // written; an existing file then keeps its bytes.
    bool Save(const QString& path) const;

private:
    struct Sheet {
        std::string name;
        std::vector<Column> columns;
        std::vector<std::vector<Value>> rows;
        struct Coloured {
            int first, last;
            std::vector<TextColour> colours;
        };
        std::vector<Coloured> coloured;
    };
    std::vector<Sheet> sheets;
    std::vector<LineChart> charts;
    std::string title, subject;
};

} // namespace qd::xlsx

namespace qd {

// Adds the progress window's three sheets for the given series records (in time order):
// "Übungsreihen", one row per series (Datum, Uhrzeit, Richtige Lösungen, Falsche Lösungen,
// Prozent, Bedenkzeit (s), Übung); "Übersicht", one row per exercise mode (ModeStatistics) and a
// line chart of the percentage over time per mode; "Diagrammdaten", the chart's points grouped by
// mode, so that sorting the first sheet leaves the chart as it is.
void AddProgressSheets(xlsx::Workbook& book, const std::vector<SeriesEntry>& entries);

// The workbook of AddProgressSheets, saved whole or not at all.
bool SaveProgressWorkbook(const QString& path, const std::vector<SeriesEntry>& entries);

} // namespace qd

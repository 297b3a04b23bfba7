#pragma once
// The class overview as a printed report: a PDF of A4 pages in German, first the class page (the
// table of the overview, the children without series in the chosen mode and period in one line, and a
// short legend, continued on further pages for a large class, the legend always with rows of the
// table; then the class as a whole: the weekly class means and the grade distribution), then the
// matrix of children and modes on a page of its own, then one page per child with series, with its progress chart and its last series. Also the chart alone,
// drawn with a plain painter so that it needs no chart library. Builds bytes only; saving them is the
// caller's.

#include "teacher/ClassMatrix.h"
#include "teacher/ClassMeans.h"
#include "teacher/ClassOverview.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

namespace qd {

struct ClassReport {
    std::string className;            // the class folder's name, Windows-1252
    std::string modeTitle;            // the chosen mode; empty: all modes
    Period period = Period::All;
    QDateTime now;
    std::vector<ClassRow> rows;       // in the order shown
    std::vector<ChildLogPtr> logs;    // the child of each row; null for one not read
    std::vector<std::string> titles;  // the titles of all modes, which fix each mode's colour
    // The class as a whole (AddClassPicture): the matrix in the order shown, the weekly class means of
    // the chosen mode and period. Without them the report has neither.
    std::vector<MatrixRow> matrix;
    MatrixOrder matrixOrder = MatrixOrder::Help;
    std::vector<ModeWeeks> means;
};

// Fills the matrix (in the given order) and the weekly class means from the report's logs, rows,
// mode, period and day.
void AddClassPicture(ClassReport& report, MatrixOrder order);

// How many of a child's last series its page lists.
inline constexpr int ReportSeries = 12;

QByteArray ClassReportPdf(const ClassReport& report);
// The same pages printed ("Drucken…"): A4 as the PDF lays it out. False when the printer could not
// be started or failed.
bool PrintReport(QPrinter& printer, const ClassReport& report);
// The page of one child alone (the row's index in report.rows), for a parents' evening: its numbers,
// chart and last series of the chosen mode and period. Empty for no such row.
QByteArray ChildReportPdf(const ClassReport& report, size_t row);

// The percentage right of the selected series over time, one line per mode in its colour, with the
// scale 0-100 % and the dates of the first and last series; "Keine Übungsreihen im gewählten
// Zeitraum." when there are none.
void PaintProgressChart(QPainter& painter, const QRectF& area, const std::vector<SeriesEntry>& selected,
                        const std::vector<std::string>& titles, const QDateTime& now);

// The trend as every window and printout of the class shows it: a mark and the words of TrendText,
// "↑ steigt", "↓ fällt", "→ gleichbleibend", and for no trend "kein Trend" without a mark.
QString TrendShown(Trend trend);

// What the report shows, in one line: "Übung: Alle Übungen · Zeitraum: Letzte 30 Tage · Stand: 07.12.2026".
QString ChoiceText(const ClassReport& report);

// The name offered for a saved report or table, without suffix: the class, the mode, the period and
// the day, e.g. "Klassenübersicht 5a – Winkel schätzen – Letzte 30 Tage – 2026-12-07".
QString ExportName(const ClassReport& report);
// The same for one child's page: "Anna – Winkel schätzen – Letzte 30 Tage – 2026-12-07".
QString ChildExportName(const ClassReport& report, size_t row);

} // namespace qd

#pragma once
// The class overview as a printed report: a PDF of A4 pages in German, first the class page (the
// table of the overview and a short legend of its hints, continued on further pages for a large
// class), then one page per child with its progress chart and its last series. Also the chart alone,
// drawn with a plain painter so that it needs no chart library. Builds bytes only; saving them is the
// caller's.

#include "teacher/ClassOverview.h"

#include <QByteArray>
#include <QDateTime>
#include <QRectF>
#include <string>
#include <vector>

class QPainter;

namespace qd {

struct ClassReport {
    std::string className;            // the class folder's name, Windows-1252
    std::string modeTitle;            // the chosen mode; empty: all modes
    Period period = Period::All;
    QDateTime now;
    std::vector<ClassRow> rows;       // in the order shown
    std::vector<ChildLogPtr> logs;    // the child of each row; null for one not read
    std::vector<std::string> titles;  // the titles of all modes, which fix each mode's colour
};

// How many of a child's last series its page lists.
inline constexpr int ReportSeries = 12;

QByteArray ClassReportPdf(const ClassReport& report);

// The percentage right of the selected series over time, one line per mode in its colour, with the
// scale 0-100 % and the dates of the first and last series; "Keine Übungsreihen im gewählten
// Zeitraum." when there are none.
void PaintProgressChart(QPainter& painter, const QRectF& area, const std::vector<SeriesEntry>& selected,
                        const std::vector<std::string>& titles, const QDateTime& now);

// The colour of a mode by its place among all titles, told apart also in grey print.
QColor ReportModeColour(int index);

} // namespace qd

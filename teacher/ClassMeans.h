#pragma once
// The class as a whole: the class mean ("Klassenmittel") of the percentage right per week, one line
// per mode, and how many children have each grade. A week's class mean is the mean of the children's
// own means of that week, so that a child who practised forty series that week counts as much as one
// who practised two. Plain functions, and the chart drawn with a plain painter (for the window and the
// PDF alike). Titles are Windows-1252.

#include "teacher/ClassOverview.h"

#include <QDate>
#include <QRectF>
#include <array>
#include <string>
#include <vector>

class QPainter;

namespace qd {

struct WeekMean {
    QDate monday;        // the week's first day
    double percent = 0;  // the class mean
    int children = 0;    // who practised the mode that week
};
struct ModeWeeks {
    std::string title;
    std::vector<WeekMean> weeks;   // ascending; only weeks in which someone practised the mode
};

// The weekly class means of the series of one mode (empty title: of each mode) within the period
// before `now`; modes in the order of MatrixTitles, only those with series.
std::vector<ModeWeeks> WeeklyClassMeans(const std::vector<ChildLogPtr>& logs, const std::string& title, Period period,
                                        const QDateTime& now);

// How many of the rows have each grade, 1 to 6 (the digit of the grade; "2+" and "2-" are 2).
std::array<int, 6> GradeCounts(const std::vector<ClassRow>& rows);

// The chart in words, for screen readers: "Klassenmittel je Woche: Winkel schätzen: 4 Wochen, zuerst
// 62 %, zuletzt 81 % (Woche ab 30.11.2026). Noten: 1: 2 Kinder, 2: 0 Kinder, …" and without series
// "Keine Übungsreihen im gewählten Zeitraum."
std::string DescribeClassMeans(const std::vector<ModeWeeks>& means);
std::string DescribeGrades(const std::array<int, 6>& counts);

// The weekly class means as lines over the weeks (0-100 %), each mode in its colour, with a legend.
void PaintClassMeans(QPainter& painter, const QRectF& area, const std::vector<ModeWeeks>& means);
// The grade distribution as six bars, each in its grade's colour, with the count above it.
void PaintGradeBars(QPainter& painter, const QRectF& area, const std::array<int, 6>& counts);

} // namespace qd

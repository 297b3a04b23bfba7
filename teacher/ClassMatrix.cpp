#include "teacher/ClassMatrix.h"

#include "log/Ansi.h"
#include "log/ExerciseModes.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

namespace qd {

const std::vector<std::string>& MatrixTitles()
{
    static const std::vector<std::string> titles = [] {
        ProgressLog all;
        for (const ModeInfo& m : Modes) {
            SeriesEntry e;
            e.title = m.title;
            all.entries.push_back(e);
        }
        return ModeTitles(all);
    }();
    return titles;
}

MatrixRow MakeMatrixRow(const ChildLog& child, Period period, const QDateTime& now)
{
    MatrixRow row;
    row.name = child.name;
    row.folder = child.folder;
    row.readable = child.readable;
    row.cells.resize(MatrixTitles().size());
    if (!child.readable)
        return row;
    // A pause counts over all modes: a child who finished one mode and practises another is not away.
    const ClassRow all = MakeRow(child, std::string(), period, now);
    row.awayDays = all.awayDays;
    row.need = all.hints & HintAway;
    for (size_t c = 0; c < row.cells.size(); ++c) {
        const std::string& title = MatrixTitles()[c];
        const ClassRow mode = MakeRow(child, title, period, now);
        MatrixCell& cell = row.cells[c];
        cell.series = mode.series;
        cell.recentPercent = mode.recentPercent;
        cell.grade = mode.grade;
        cell.trend = mode.trend;
        if (mode.hints & HintFalling)
            row.falling.push_back(title);
        if (mode.hints & HintLow)
            row.low.push_back(title);
        if (mode.recentPercent >= 0 && (row.weakest < 0 || mode.recentPercent < row.weakest))
            row.weakest = mode.recentPercent;
    }
    if (!row.falling.empty())
        row.need |= HintFalling;
    if (!row.low.empty())
        row.need |= HintLow;
    return row;
}

MatrixRow UnreadMatrixRow(const ClassRow& r)
{
    MatrixRow row;
    row.name = r.name;
    row.folder = r.folder;
    row.read = r.read;
    row.readable = r.readable;
    row.cells.resize(MatrixTitles().size());
    return row;
}

std::string NeedText(const MatrixRow& row)
{
    std::string text;
    auto add = [&text](const std::string& part) { text += (text.empty() ? "" : "; ") + part; };
    auto modes = [](const std::vector<std::string>& titles) {
        std::string list;
        for (const std::string& t : titles)
            list += (list.empty() ? "" : ", ") + t;
        return list;
    };
    if (row.need & HintLow)
        add("im Mittel unter " + std::to_string(LowPercent) + " %: " + modes(row.low));
    if (row.need & HintFalling)
        add("Trend f\xE4llt: " + modes(row.falling));
    if (row.need & HintAway)
        add("seit " + std::to_string(row.awayDays) + " Tagen nicht ge\xFC" "bt");
    return text;
}

std::string WhyText(const MatrixRow& row)
{
    return !row.read ? "nicht gelesen" : !row.readable ? "nicht lesbar" : NeedText(row);
}

const char* MatrixOrderTitle(MatrixOrder order)
{
    return order == MatrixOrder::Name ? "Name" : "Wer braucht Hilfe?";
}

namespace {

int Urgency(const MatrixRow& r)
{
    return (r.need & HintLow ? 4 : 0) + (r.need & HintFalling ? 2 : 0) + (r.need & HintAway ? 1 : 0);
}

} // namespace

void SortMatrix(std::vector<MatrixRow>& rows, MatrixOrder order, const QCollator& collator)
{
    std::vector<QString> names;
    names.reserve(rows.size());
    for (const MatrixRow& r : rows)
        names.push_back(FromAnsi(r.name));
    std::vector<size_t> at(rows.size());
    std::iota(at.begin(), at.end(), size_t(0));
    auto byName = [&](size_t a, size_t b) {
        const int c = collator.compare(names[a], names[b]);
        return c != 0 ? c < 0 : rows[a].name < rows[b].name;
    };
    std::sort(at.begin(), at.end(), [&](size_t a, size_t b) {
        if (order == MatrixOrder::Help) {
            const MatrixRow &ra = rows[a], &rb = rows[b];
            if (Urgency(ra) != Urgency(rb))
                return Urgency(ra) > Urgency(rb);
            const size_t modesA = ra.low.size() + ra.falling.size(), modesB = rb.low.size() + rb.falling.size();
            if (modesA != modesB)
                return modesA > modesB;
            if ((ra.weakest < 0) != (rb.weakest < 0))
                return rb.weakest < 0;
            if (ra.weakest != rb.weakest)
                return ra.weakest < rb.weakest;
        }
        return byName(a, b);
    });
    std::vector<MatrixRow> sorted;
    sorted.reserve(rows.size());
    for (size_t i : at)
        sorted.push_back(std::move(rows[i]));
    rows.swap(sorted);
}

std::string CellName(const MatrixRow& row, size_t column)
{
    std::string name = row.name + ", " + (column < MatrixTitles().size() ? MatrixTitles()[column] : std::string()) + ", ";
    if (!row.read)
        return name + "nicht gelesen";
    if (!row.readable)
        return name + "nicht lesbar";
    const MatrixCell* cell = column < row.cells.size() ? &row.cells[column] : nullptr;
    if (!cell || cell->series == 0)
        return name + "nicht ge\xFC" "bt";
    return name + "Note " + cell->grade + ", " + std::to_string(cell->series) + (cell->series == 1 ? " Reihe" : " Reihen");
}

namespace {

// ColorBrewer's "RdYlBu" of six steps, from the best grade to the worst.
const QColor kGradeColours[6] = {QColor(0x45, 0x75, 0xb4), QColor(0x91, 0xbf, 0xdb), QColor(0xe0, 0xf3, 0xf8),
                                 QColor(0xfe, 0xe0, 0x90), QColor(0xfc, 0x8d, 0x59), QColor(0xd7, 0x30, 0x27)};

int GradeStep(const std::string& grade)
{
    return !grade.empty() && grade[0] >= '1' && grade[0] <= '6' ? grade[0] - '1' : -1;
}

} // namespace

QColor GradeColour(const std::string& grade)
{
    const int step = GradeStep(grade);
    return step < 0 ? QColor() : kGradeColours[step];
}

QColor GradeInk(const std::string& grade)
{
    const int step = GradeStep(grade);
    return step == 0 || step == 5 ? QColor(Qt::white) : QColor(Qt::black);
}

} // namespace qd

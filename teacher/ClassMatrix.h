#pragma once
// The class as a matrix of children and exercise modes, and who needs help first. Each cell is the
// grade a child's row of the overview gives for that one mode (MakeRow: the mean of its last up to 5
// series within the period), so that the matrix and the overview never disagree. "Wer braucht
// Hilfe?" puts first the children whose trend falls or whose mean is low in some mode, or who stay
// away, and says why in words; the state of the log (damaged lines, a folder that cannot be read) is
// no reason about the child. Plain functions; the window, the workbook and the PDF draw them.
// Names and titles are Windows-1252.

#include "teacher/ClassOverview.h"

#include <QColor>
#include <string>
#include <vector>

class QCollator;

namespace qd {

// The program's seven modes in the order the overview lists them: the matrix's columns.
const std::vector<std::string>& MatrixTitles();

struct MatrixCell {
    int series = 0;             // series of the mode within the period; 0: the cell stays empty
    int recentPercent = -1;     // the mean the grade comes from
    std::string grade;          // without a trailing blank; empty: no series in the period
    Trend trend = Trend::None;
};

// The reasons for help, as the hints of the overview that count for them.
inline constexpr unsigned kNeedHints = HintFalling | HintLow | HintAway;

struct MatrixRow {
    std::string name;                 // Windows-1252
    std::string folder;               // ending with "/"
    bool read = true;
    bool readable = true;
    std::vector<MatrixCell> cells;    // one per MatrixTitles
    unsigned need = 0;                // of kNeedHints
    int awayDays = 0;                 // days since the last series of any mode
    std::vector<std::string> falling; // the modes whose trend falls
    std::vector<std::string> low;     // the modes whose mean is below LowPercent
    int weakest = -1;                 // the lowest mean of any mode; -1: none
};

// A child's row of the matrix for the period before `now`.
MatrixRow MakeMatrixRow(const ChildLog& child, Period period, const QDateTime& now);
// The row of a child not (yet) read, from its overview row.
MatrixRow UnreadMatrixRow(const ClassRow& row);

// Why the child needs help, in words, most telling first, "; " between reasons: "im Mittel unter 50 %:
// Winkel schätzen; Trend fällt: Griechische Buchstaben; seit 20 Tagen nicht geübt". Empty: no reason.
std::string NeedText(const MatrixRow& row);
// What the matrix says in its "Warum?" column: NeedText, or for a log not read "nicht gelesen", for
// one that could not be read "nicht lesbar".
std::string WhyText(const MatrixRow& row);

// The matrix's orders: by name, or "Wer braucht Hilfe?": children with a low mean first, then those
// with a falling trend, then those who stay away (the more reasons, the earlier), then the rest; within
// each, the lowest mean of any mode first; children without any grade (never practised, not read) last;
// ties by name.
enum class MatrixOrder { Help, Name };
const char* MatrixOrderTitle(MatrixOrder order);   // "Wer braucht Hilfe?", "Name"
void SortMatrix(std::vector<MatrixRow>& rows, MatrixOrder order, const QCollator& collator);

// What a cell says to a screen reader: "Anna, Winkel schätzen, Note 2-, 5 Reihen", and for an empty
// cell "Anna, Winkel schätzen, nicht geübt".
std::string CellName(const MatrixRow& row, size_t column);

// The colours of a grade's cell: six steps from dark blue (1) through pale to dark red (6), a scale
// that people who do not see red and green tell apart too (blue against orange and red, not red
// against green); the grade stands in every cell, so that grey print says it as well. The ink is
// white on the dark ends. Invalid for an empty grade.
QColor GradeColour(const std::string& grade);
QColor GradeInk(const std::string& grade);

} // namespace qd

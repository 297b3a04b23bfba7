#pragma once
// The order of the log viewer's lines: by mode title (padded with blanks to the longest title), then
// by the date as year, month, day, then by the whole record, under the user locale's collator and
// without regard to case; lines that compare equal are kept once, the first in the file. Plain
// functions over the log's lines (Windows-1252); the viewer builds its table from the order.
//
// The order is found by a guess that the collator checks, and only when the check fails by a sort
// key for every line.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class QCollator;

namespace qd {

// The 0-based column where a series record's mode title begins.
inline constexpr size_t LogTitleColumn = 52;

// The mode title of a log line: what follows the record's fixed fields (nothing for a shorter line).
std::string_view LogLineTitle(std::string_view line);

// The indices of `lines` in the viewer's order, lines that compare equal once. The titles are padded
// to titleWidth. guessFirst = false always takes the sort keys (the plain way, which tests hold the
// guess to). Sorting is n log n.
std::vector<uint32_t> OrderLogLines(const std::vector<std::string_view>& lines, size_t titleWidth,
                                    const QCollator& collator, bool guessFirst = true);

} // namespace qd

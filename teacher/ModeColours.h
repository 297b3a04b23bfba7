#pragma once
// One colour per exercise mode, the same in every window and export of the teacher (the progress
// window, the PDF report, the workbooks' charts): the program's seven modes each have their own, by
// their title, whichever of them a log or a class holds. Any other title (the logs' readers make no
// records of one, but exports take entries from anywhere) gets one of the remaining colours by its
// place among the titles shown. Told apart also in grey print.

#include <QColor>
#include <string>
#include <vector>

namespace qd {

// The colour of a mode; `titles` (all titles shown together) place a title the program never wrote.
QColor ModeColour(const std::string& title, const std::vector<std::string>& titles);

} // namespace qd

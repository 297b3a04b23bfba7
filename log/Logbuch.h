#pragma once
// TLogbuch, the log viewer: a sizeable window that shows the practice log as a table, grouped by
// exercise mode, each group in date order, the groups parted by an empty line, the time of day left
// out and a school grade added after the percentage. It only reads the log and never writes it back;
// typing into the text area is discarded. The log is read off the window's thread (ReadLogQuietly),
// so that a stalled file server cannot freeze the window; what the reading comes to (the lines, the
// message of a missing log, the failure) is taken on the window's thread when it arrives. It is created once and reused: each
// ShowLogFile replaces the contents, the caller then shows it modally, closing only hides it.
//
// The table itself is built by LogDisplayLines, a plain function that needs no window.

#include "log/OffThread.h"
#include "log/PracticeLog.h"

#include <QAbstractListModel>
#include <QDialog>
#include <functional>
#include <QSize>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QCollator;
class QListView;
class QPushButton;

namespace qd {

// The school grade for a percentage field written right-aligned in 3 characters (longer input is
// cut to 3): "1+" for "100", "1 " from " 94", ... "5-" from " 30", "6" (one character) below, and
// "  " for three blanks. Fields are compared as bytes.
std::string GradeForPercent(const std::string& field);

// A log line longer than this cannot be a series record; only its first MaxViewLineLength
// characters are sorted and shown, so that one damaged line of megabytes neither pads every other
// line to its width nor stalls the text area.
inline constexpr size_t MaxViewLineLength = 255;

// The viewer's lines for the log's lines (in file order, Windows-1252): sorted by the title from
// column 53 (padded with blanks to the longest title), then the date as year, month, day, then the
// whole line, under the collator's order; lines that compare equal are shown once; an empty line
// between blocks of different titles; the time of day (columns 10-17) removed and " Note: " plus
// the grade inserted at column 33. Lines shorter than 53 characters have a blank title and so form
// one block of their own, before all others. Sorting is n log n.
std::vector<std::string> LogDisplayLines(const std::vector<std::string>& logLines, const QCollator& collator);

// The same lines written one after the other into `text`, line i being text[starts[i], starts[i+1]);
// `starts` gets one entry more than there are lines. No allocation per line. The order comes from
// OrderLogLines (log/LogOrder.h); guessFirst = false always takes its sort keys.
void LogDisplayText(const std::vector<std::string>& logLines, const QCollator& collator, std::string& text,
                    std::vector<uint32_t>& starts, bool guessFirst = true);

// The viewer's lines as a list for the text area. They are kept as one Windows-1252 text; a line
// becomes a QString only when the view asks for it, which it does for the lines in sight. Every row
// reports the size of the widest line, so that the view lays out nothing and scrolls the whole width.
class LogLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // Takes the lines (as LogDisplayText gives them) and the size each row is drawn in.
    void SetLines(std::string text, std::vector<uint32_t> starts, QSize rowSize);
    std::string_view Line(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    std::string text;
    std::vector<uint32_t> starts{0};
    QSize rowSize;
};

class TLogbuch : public QDialog {
    Q_OBJECT
public:
    explicit TLogbuch(QWidget* parent = nullptr);

    // The text area: a read-only list of the lines, one row each, drawn in a fixed-pitch font.
    QListView* Memo1;
    QPushButton* Button1;

    // Starts filling the window with the log of that name in the configured log folder and returns at
    // once; does not show it. Until the log is read the text area is empty.
    void ShowLogFile(const std::string& fileName);
    // The same for a log in the given folder (a path ending with "/").
    void ShowLogFile(const std::string& folder, const std::string& fileName);
    bool Reading() const { return reading; }
    // How the log is read (ReadLogQuietly; tests stop it). Called on a thread of its own.
    LogReader Reader;

    // What the text area shows, line by line, as program text.
    std::vector<std::string> ShownLines() const;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormResize();
    void PlaceAsDesigned();
    void Button1Click();
    bool Memo1KeyDown(int key);
    bool Memo1KeyPress(const QString& text, int key);

    void Fill(const std::vector<std::string>& logLines);

    LogLinesModel* rows;
    bool reading = false;
    unsigned generation = 0;
    OffThreadMail mail{this};
    bool placed = false;   // shown and closed once: its place and size are the child's from now on
};

} // namespace qd

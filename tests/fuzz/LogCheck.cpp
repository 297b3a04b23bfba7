// Fuzzing the practice log's reader, the viewer's table and the writer's append on arbitrary files.
// The file lives in a folder of its own (in memory where the system offers it, as every append
// syncs the file to disk).
#include "FuzzChecks.h"
#include "Scratch.h"

#include "base/Platform.h"
#include "log/Ansi.h"
#include "log/Logbuch.h"
#include "log/PracticeLog.h"
#include "log/ExerciseModes.h"
#include "teacher/ClassOverview.h"
#include "teacher/Progress.h"
#include "exercise/SeriesRecord.h"

#include <QApplication>
#include <QCollator>
#include <QLocale>
#include <QStringDecoder>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace qd::fuzz {
namespace {

const std::string kRecord = "07.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Winkel sch\xE4tzen";

// The log is written read-only, as the program leaves it between two records.
bool WriteFile(const std::string& path, std::string_view bytes)
{
    return WriteWholeFile(path, bytes, 0644) && ::chmod(path.c_str(), 0444) == 0;
}

std::string ReadFile(const std::string& path) { return ReadWholeFile(path, "<missing>"); }

// The lines of the file as described: CR, LF or CR LF end a line, each line unscrambled.
std::vector<std::string> LiteralLines(std::string_view bytes)
{
    std::vector<std::string> lines;
    std::string current;
    bool open = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(ScrambleLogText(current));
            current.clear();
            open = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            current += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(ScrambleLogText(current));
    return lines;
}

// A record's display form as described: columns 10-17 (the time of day) removed, then " Note: " and
// the grade of columns 29-31 inserted at column 33 when more than 2 characters remain.
std::string DisplayForm(std::string s)
{
    if (s.size() > 9)
        s.erase(9, 8);
    if (s.size() > 2) {
        const std::string grade = GradeForPercent(s.size() > 28 ? s.substr(28, 3) : std::string());
        s.insert(std::min<size_t>(32, s.size()), " Note: " + grade);
    }
    return s;
}

std::string CheckDisplay(const std::vector<std::string>& lines)
{
    QCollator collator{QLocale(QLocale::German, QLocale::Germany)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::vector<std::string> shown = LogDisplayLines(lines, collator);
    if (LogDisplayLines(lines, collator) != shown)
        return "the viewer's lines differ from one call to the next";
    std::vector<std::string> forms;
    for (const std::string& l : lines)
        forms.push_back(DisplayForm(l.substr(0, MaxViewLineLength)));
    std::sort(forms.begin(), forms.end());
    const bool emptyRecord = !forms.empty() && forms.front().empty();
    size_t records = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const std::string& s = shown[i];
        if (s.empty() && !emptyRecord) {   // an empty log line shows as an empty line too
            if (i == 0 || i + 1 == shown.size() || shown[i - 1].empty())
                return "a separator line that parts no two blocks, at line " + std::to_string(i);
            continue;
        }
        if (s.empty())
            continue;   // an empty log line or a separator: not told apart
        ++records;
        if (!std::binary_search(forms.begin(), forms.end(), s))
            return "display line " + std::to_string(i) + " is no record's display form";
    }
    if (records > lines.size() || (records == 0 && !lines.empty() && !emptyRecord))
        return std::to_string(records) + " display lines for " + std::to_string(lines.size()) + " log lines";
    return {};
}

// What the viewer window shows for the log: exactly the display lines, one text line each (control
// bytes of a damaged log shown as "?", so that they cannot break a line). Needs the application
// object, which the fuzz target makes at its start and the test program has.
std::string CheckViewer(const std::string& folder, const std::vector<std::string>& lines)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return {};
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::string> expected = LogDisplayLines(lines, collator);
    auto plain = [](std::string s) {
        for (char& c : s) {
            if (static_cast<unsigned char>(c) < 0x20)
                c = '?';
            else if (static_cast<unsigned char>(c) == 0xA0)
                c = ' ';   // the text area gives a no-break space back as a blank
        }
        return ToAnsi(FromAnsi(s));
    };
    for (std::string& e : expected)
        e = plain(e);
    // One viewer for every input, as the program keeps one: each ShowLogFile must replace all that
    // the last one showed. What it posts to itself is delivered, as the program's event loop does.
    // (Never deleted: it may outlive the application object.)
    static TLogbuch* const viewer = new TLogbuch;
    viewer->ShowLogFile(folder, "qd.log");
    // The log is read on a thread of its own; its lines are posted back.
    for (int i = 0; viewer->Reading() && i < 10000; ++i) {
        QCoreApplication::sendPostedEvents();
        if (viewer->Reading())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    QCoreApplication::sendPostedEvents();
    std::vector<std::string> shown = viewer->ShownLines();
    for (std::string& e : shown)
        e = plain(e);
    if (expected == std::vector<std::string>{""} && shown.empty())
        return {};
    if (shown != expected)
        return "the viewer shows " + std::to_string(shown.size()) + " lines for " + std::to_string(expected.size())
            + " display lines, or other text";
    return {};
}

// The progress chart's reading of the log: every line is a record or counted as damaged; every
// record is exactly what the summary writes for its numbers; the chart's lines keep to their point
// budget; the table has one row per record and is UTF-8.
std::string CheckProgress(const std::vector<std::string>& lines)
{
    const ProgressLog log = ReadProgress(lines);
    if (log.entries.size() + size_t(log.damaged) != lines.size())
        return "records and damaged lines do not add up to the log's lines";
    size_t matched = 0;
    for (const std::string& l : lines) {
        SeriesEntry e;
        if (!ParseSeriesRecord(l, e) || !IsModeTitle(e.title))
            continue;
        ++matched;
        const char separator = l.size() > 43 ? l[43] : ',';
        if (SeriesRecord(QDateTime(e.date, e.time), e.right, e.wrong, e.Seconds(), e.title, separator) != l)
            return "a record read back is not what the summary writes for its numbers";
    }
    if (matched != log.entries.size())
        return "reading the log and reading its lines one by one disagree";
    const QDateTime now(QDate(2026, 12, 7), QTime(12, 0));
    const ChartData chart = BuildChart(log.entries, ModeTitles(log), 40, now);
    for (const ModeLine& m : chart.lines)
        if (m.percent.size() > 42 || m.seconds.size() > 42)
            return "a chart line holds more points than its budget";
    if (chart.lastMs - chart.firstMs < qint64(MinAxisDays) * 86400000)
        return "the time axis is narrower than its least width";
    const std::string table = ProgressTable(log.entries);
    size_t rows = 0;
    for (size_t at = table.find("\r\n"); at != std::string::npos; at = table.find("\r\n", at + 2))
        ++rows;
    if (rows != log.entries.size() + 1)
        return "the table's rows are not the records and the header";
    QStringDecoder utf8(QStringDecoder::Utf8);
    utf8(QByteArrayView(table.data(), qsizetype(table.size())));
    if (utf8.hasError() || !table.starts_with("\xEF\xBB\xBF"))
        return "the table is no UTF-8 with its byte-order mark";
    return {};
}

// The class overview's reading of the same bytes as a child's log in a class folder: the bytes up to
// the last line end, read straight from the buffer, give what the lines read one by one give; the
// child is listed, and its rows for every mode count exactly the records of that mode.
std::string CheckClassOverview(const std::string& classFolder, std::string_view bytes)
{
    if (ChildFolders(classFolder) != std::vector<std::string>{"Kind"})
        return "the child's folder is not listed alone";
    const ChildLog child = ReadChild(classFolder, "Kind");
    const size_t end = bytes.find_last_of("\r\n");
    const ProgressLog literal = ReadProgress(LiteralLines(bytes.substr(0, end == std::string_view::npos ? 0 : end + 1)));
    if (!child.readable)
        return "a regular log of the child's was not read";
    if (child.entries != literal.entries || child.damaged != literal.damaged)
        return "the overview's reading differs from reading the whole lines one by one";
    const QDateTime now(QDate(2026, 12, 7), QTime(12, 0));
    std::vector<std::string> titles = ClassModeTitles({std::make_shared<const ChildLog>(child)});
    if (titles.size() > Modes.size())
        return "a log brought more modes than the program has";
    titles.push_back({});
    for (const std::string& title : titles) {
        const ClassRow row = MakeRow(child, title, Period::All, now);
        if (size_t(row.series) != SelectEntries(child.entries, title, Period::All, now).size())
            return "a row does not count the records of its mode";
        if (row.grade.empty() != (row.recentPercent < 0))
            return "a row's grade and its percentage disagree";
    }
    return {};
}

} // namespace

std::string CheckLogInput(const uint8_t* data, size_t size)
{
    static const ScratchFolder scratch("qd-fuzz-log", true);
    if (scratch.path.empty())
        return {};
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string log = scratch.path + "qd.log", old = scratch.path + "Oldqd.log";
    ::unlink(log.c_str());
    ::unlink(old.c_str());
    if (!WriteFile(log, bytes))
        return {};
    std::vector<std::string> messages;
    SetMessageHandler([&](const MessageBoxRequest& r) { messages.push_back(ToAnsi(r.text)); });
    struct Restore {
        ~Restore() { SetMessageHandler({}); }
    } restore;

    // Reading.
    std::vector<std::string> lines = {"left from before"};
    if (!ReadLogLines(scratch.path, "qd.log", lines))
        return "an existing log was not read";
    if (lines != LiteralLines(bytes))
        return "the lines read back are not the file's lines";
    if (std::string why = CheckDisplay(lines); !why.empty())
        return why;
    if (std::string why = CheckViewer(scratch.path, lines); !why.empty())
        return why;
    if (std::string why = CheckProgress(lines); !why.empty())
        return why;
    static const ScratchFolder classFolder("qd-fuzz-class");
    if (!classFolder.path.empty()) {
        ::mkdir((classFolder.path + "Kind").c_str(), 0755);
        ::unlink((classFolder.path + "Kind/qd.log").c_str());
        if (!WriteFile(classFolder.path + "Kind/qd.log", bytes))
            return {};
        if (std::string why = CheckClassOverview(classFolder.path, bytes); !why.empty())
            return why;
    }
    if (!messages.empty())
        return "reading showed \"" + messages.front() + "\"";

    // Appending to it.
    AppendLogLine(scratch.path, "qd.log", kRecord);
    if (!messages.empty())
        return "appending showed \"" + messages.front() + "\"";
    const std::string after = ReadFile(log);
    const bool oldFormat = bytes.size() >= 3 && bytes[0] != '\r' && bytes[0] != '\n' && bytes[1] != '\r'
        && bytes[1] != '\n' && bytes[2] == '.';
    const std::string line = ScrambleLogText(kRecord) + "\r\n";
    if (oldFormat) {
        if (ReadFile(old) != bytes)
            return "the old plain log was not moved aside whole";
        if (after != line)
            return "the new log after an old one is not the record alone";
    } else {
        const std::string join = bytes.empty() || bytes.back() == '\n' ? "" : bytes.back() == '\r' ? "\n" : "\r\n";
        if (after != bytes + join + line)
            return "appending changed the bytes that were there, or wrote something else";
        std::vector<std::string> again;
        ReadLogLines(scratch.path, "qd.log", again);
        lines.push_back(kRecord);
        if (again != lines)
            return "after the append the log does not read back as its lines and the record";
    }
    struct stat st;
    if (::stat(log.c_str(), &st) != 0 || (st.st_mode & 0222) != 0)
        return "the log is not read-only after the append";
    return {};
}

} // namespace qd::fuzz

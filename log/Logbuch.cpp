#include "log/Logbuch.h"

#include "base/WindowFrame.h"
#include "base/ProgramIcon.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/LogOrder.h"
#include "log/MyTools.h"
#include "log/PracticeLog.h"

#include <QCollator>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <cerrno>
#include <algorithm>
#include <cstring>
#include <string_view>

namespace qd {
namespace {

constexpr int kDesignWidth = 595;    // outer size, frame and title bar included
constexpr int kDesignHeight = 334;

// Both titles padded with blanks to the same width compare equal.
bool SamePaddedTitle(std::string_view a, std::string_view b)
{
    if (a.size() > b.size())
        std::swap(a, b);
    if (b.substr(0, a.size()) != a)
        return false;
    return b.find_first_not_of(' ', a.size()) == std::string_view::npos;
}

// A field of at most 3 bytes as one number that orders as the bytes do, unsigned, a proper beginning
// being the smaller: each byte plus one in 9 bits, nothing for a missing one.
constexpr uint32_t FieldNumber(std::string_view field)
{
    uint32_t number = 0;
    for (size_t i = 0; i < 3; ++i)
        number = number << 9 | (i < field.size() ? uint32_t(static_cast<unsigned char>(field[i])) + 1 : 0);
    return number;
}

// GradeForPercent without copying: the grade for the first 3 characters of `field`. The field is
// compared with the bounds as one number, as the table is built for every record of the log.
std::string_view GradeText(std::string_view field)
{
    const uint32_t number = FieldNumber(field.substr(0, 3));
    if (number == FieldNumber("   "))
        return "  ";
    if (number == FieldNumber("100"))
        return "1+";
    static constexpr struct { uint32_t from; std::string_view grade; } rules[] = {
        {FieldNumber(" 94"), "1 "}, {FieldNumber(" 90"), "2+"}, {FieldNumber(" 87"), "2 "}, {FieldNumber(" 84"), "2-"},
        {FieldNumber(" 79"), "3+"}, {FieldNumber(" 75"), "3 "}, {FieldNumber(" 68"), "3-"}, {FieldNumber(" 64"), "4+"},
        {FieldNumber(" 58"), "4 "}, {FieldNumber(" 50"), "4-"}, {FieldNumber(" 44"), "5+"}, {FieldNumber(" 40"), "5 "},
        {FieldNumber(" 30"), "5-"},
    };
    for (const auto& rule : rules)
        if (number >= rule.from)
            return rule.grade;
    return "6";
}

// What the display form of a record adds to it at most: " Note: " and a grade of two characters.
constexpr size_t kDisplayExtra = 9;

// Writes the display form of a record at `to` and gives its end: without the time of day (the 8
// characters from column 10), with " Note: " and the grade inserted at column 33 (or at the end of a
// shorter line). The record minus its time of day is read in place, as two pieces of the record.
char* WriteDisplayForm(char* to, std::string_view record)
{
    const size_t cut = record.size() > 9 ? std::min<size_t>(8, record.size() - 9) : 0;
    const std::string_view head = record.substr(0, std::min<size_t>(9, record.size()));
    const std::string_view tail = record.substr(head.size() + cut);
    const size_t length = head.size() + tail.size();
    auto write = [&to](std::string_view bytes) {
        std::memcpy(to, bytes.data(), bytes.size());
        to += bytes.size();
    };
    // The part [from, end) of the record without its time of day.
    auto piece = [&](size_t from, size_t end) {
        if (from < head.size())
            write(head.substr(from, std::min(end, head.size()) - from));
        if (end > head.size()) {
            const size_t at = std::max(from, head.size()) - head.size();
            write(tail.substr(at, end - head.size() - at));
        }
    };
    if (length <= 2) {
        piece(0, length);
        return to;
    }
    char field[3];
    size_t fieldLength = 0;
    for (size_t i = 28; i < std::min<size_t>(31, length); ++i)
        field[fieldLength++] = i < head.size() ? head[i] : tail[i - head.size()];
    const size_t at = std::min<size_t>(32, length);
    piece(0, at);
    write(" Note: ");
    write(GradeText(std::string_view(field, fieldLength)));
    piece(at, length);
    return to;
}

} // namespace

std::string GradeForPercent(const std::string& fieldText)
{
    return std::string(GradeText(fieldText));
}

void LogDisplayText(const std::vector<std::string>& logLines, const QCollator& collator, std::string& text,
                    std::vector<uint32_t>& starts, bool guessFirst)
{
    const size_t n = logLines.size();
    std::vector<std::string_view> lines;
    lines.reserve(n);
    size_t longest = 0;
    for (const std::string& l : logLines) {
        lines.push_back(std::string_view(l).substr(0, MaxViewLineLength));
        longest = std::max(longest, lines.back().size());
    }
    const size_t titleWidth = longest > LogTitleColumn ? longest - LogTitleColumn : 0;
    const std::vector<uint32_t> order = OrderLogLines(lines, titleWidth, collator, guessFirst);

    // The text is made as large as it can become and written in place, then cut to what it holds.
    size_t most = 0;
    for (uint32_t i : order)
        most += lines[i].size() + kDisplayExtra;
    text.clear();
    text.resize(most);
    char* const begin = text.data();
    char* to = begin;
    starts.clear();
    starts.reserve(order.size() + 8);
    for (size_t k = 0; k < order.size(); ++k) {
        const std::string_view line = lines[order[k]];
        if (k > 0 && !SamePaddedTitle(LogLineTitle(lines[order[k - 1]]), LogLineTitle(line)))
            starts.push_back(uint32_t(to - begin));   // the separator: W blanks, whose removal leaves nothing
        starts.push_back(uint32_t(to - begin));
        to = WriteDisplayForm(to, line);
    }
    text.resize(size_t(to - begin));
    starts.push_back(uint32_t(text.size()));
}

std::vector<std::string> LogDisplayLines(const std::vector<std::string>& logLines, const QCollator& collator)
{
    std::string text;
    std::vector<uint32_t> starts;
    LogDisplayText(logLines, collator, text, starts);
    std::vector<std::string> out;
    out.reserve(starts.size() - 1);
    for (size_t i = 0; i + 1 < starts.size(); ++i)
        out.emplace_back(text, starts[i], starts[i + 1] - starts[i]);
    return out;
}

void LogLinesModel::SetLines(std::string newText, std::vector<uint32_t> newStarts, QSize newRowSize)
{
    beginResetModel();
    text = std::move(newText);
    starts = newStarts.empty() ? std::vector<uint32_t>{0} : std::move(newStarts);
    rowSize = newRowSize;
    endResetModel();
}

std::string_view LogLinesModel::Line(int row) const
{
    return std::string_view(text).substr(starts[size_t(row)], starts[size_t(row) + 1] - starts[size_t(row)]);
}

int LogLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(starts.size() - 1);
}

QVariant LogLinesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: {
        QString line;
        FromAnsiInto(line, Line(index.row()));
        return line;
    }
    case Qt::SizeHintRole:
        return rowSize.isValid() ? QVariant(rowSize) : QVariant();
    default:
        return {};
    }
}

TLogbuch::TLogbuch(QWidget* parent) : QDialog(parent)
{
    setObjectName("Logbuch");
    setWindowTitle("Protokoll");
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    QFont font("MS Sans Serif");
    font.setPixelSize(10);
    setFont(font);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // The designed place and size are the outer ones, frame included. Until the window manager has
    // framed this window, its frame is taken to be the one of the window it is opened from; the
    // place and size are set again once its own frame is known.
    move(192, 116);
    resize(ClientSizeFor({kDesignWidth, kDesignHeight}, KnownFrame(parent)));
    TrackFrame(this, [this] { PlaceAsDesigned(); });
    Reader = [](const std::string& folder, const std::string& fileName) { return ReadLogQuietly(folder, fileName); };

    Memo1 = new QListView(this);
    Memo1->setObjectName("Memo1");
    rows = new LogLinesModel(this);
    Memo1->setModel(rows);
    Memo1->setGeometry(7, 7, 462, 208);
    Memo1->setAccessibleName(FromAnsi("\xDC" "bungsprotokoll"));
    Button1 = new QPushButton(FromAnsi("Schlie\xDF" "en"), this);
    Button1->setObjectName("Button1");
    Button1->setGeometry(202, 221, 65, 20);
    setTabOrder(Memo1, Button1);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    FormCreate();
    FormResize();
}

void TLogbuch::FormCreate()
{
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono("Courier New");   // "Liberation Mono" through the program's font substitution
    mono.setStyleHint(QFont::TypeWriter);
    mono.setPixelSize(11);       // 8 points
    Memo1->setFont(mono);
    // One row a line, never wrapped nor shortened; all rows alike, so that only the rows in sight are
    // laid out and drawn, however long the log.
    Memo1->setUniformItemSizes(true);
    Memo1->setWordWrap(false);
    Memo1->setTextElideMode(Qt::ElideNone);
    Memo1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Memo1->setSelectionMode(QAbstractItemView::SingleSelection);
    Memo1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    Memo1->installEventFilter(this);

    const QSize outer = frameGeometry().size();
    Button1->move((outer.width() - Button1->width()) / 2, outer.height() - 60);
    Button1->setDefault(true);
}

void TLogbuch::FormResize()
{
    // Sizes of the window are outer sizes. The text area follows both edges; the button keeps its
    // distance from the bottom and its centre in the middle of the width.
    const QSize outer = frameGeometry().size();
    Memo1->resize(outer.width() - 2 * Memo1->x(), outer.height() - 77);
    Button1->move((outer.width() - Button1->width()) / 2, outer.height() - 60);
}

void TLogbuch::FormActivate() { Button1->setFocus(Qt::ActiveWindowFocusReason); }

void TLogbuch::Button1Click() { close(); }

bool TLogbuch::Memo1KeyDown(int key)
{
    if (key != Qt::Key_Escape)
        return false;
    close();
    return true;
}

bool TLogbuch::Memo1KeyPress(const QString& text, int key)
{
    // Characters (Enter and Backspace included) go nowhere; moving and copying keys still work.
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace)
        return true;
    // Left and right move the view across the lines, as in a text.
    if (key == Qt::Key_Left || key == Qt::Key_Right) {
        Memo1->horizontalScrollBar()->triggerAction(key == Qt::Key_Left ? QAbstractSlider::SliderSingleStepSub
                                                                        : QAbstractSlider::SliderSingleStepAdd);
        return true;
    }
    return !text.isEmpty() && text.at(0) >= QChar(' ');
}

void TLogbuch::ShowLogFile(const std::string& fileName) { ShowLogFile(LogFolder, fileName); }

void TLogbuch::ShowLogFile(const std::string& folder, const std::string& fileName)
{
    setWindowTitle(FromAnsi(fileName));
    const unsigned asked = ++generation;
    reading = true;
    Fill({});
    auto read = Reader;
    mail.Run<LogReading>(
        [read, folder, fileName] { return ReadLogCaught(read, folder, fileName); },
        [this, asked](LogReading got) {
            if (asked != generation)
                return;
            reading = false;
            std::vector<std::string> logLines;
            // The message of a missing log and the failure of a read come here, as they did from a
            // reading on this thread.
            if (TakeLogReading(got, logLines))
                Fill(logLines);
        });
}

void TLogbuch::Fill(const std::vector<std::string>& logLines)
{
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::string text;
    std::vector<uint32_t> starts;
    LogDisplayText(logLines, collator, text, starts);
    // Control bytes (only in a damaged log) are shown as "?". The text holds the whole log, so eight
    // bytes are looked at together: the test gives zero exactly when none of them is below 0x20
    // (no borrow without one, and bytes from 0x80 up are masked off); only eight that hold one are
    // gone through one by one.
    constexpr uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
    size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        uint64_t eight;
        std::memcpy(&eight, text.data() + at, 8);
        if (((eight - 0x20 * ones) & ~eight & highs) == 0)
            continue;   // no byte below 0x20
        for (size_t i = at; i < at + 8; ++i)
            if (static_cast<unsigned char>(text[i]) < 0x20)
                text[i] = '?';
    }
    for (; at < text.size(); ++at)
        if (static_cast<unsigned char>(text[at]) < 0x20)
            text[at] = '?';

    // Every row is as wide as the longest line, so the view can scroll to the end of any line.
    size_t longest = 0;
    for (size_t i = 0; i + 1 < starts.size(); ++i)
        if (starts[i + 1] - starts[i] > starts[longest + 1] - starts[longest])
            longest = i;
    QSize rowSize;
    if (starts.size() > 1) {
        QString widest;
        FromAnsiInto(widest, std::string_view(text).substr(starts[longest], starts[longest + 1] - starts[longest]));
        const QFontMetrics metrics(Memo1->font());
        const int margin = Memo1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, Memo1) + 1;
        rowSize = QSize(metrics.horizontalAdvance(widest) + 2 * margin + 1, metrics.height() + 2);
    }
    rows->SetLines(std::move(text), std::move(starts), rowSize);
}

std::vector<std::string> TLogbuch::ShownLines() const
{
    std::vector<std::string> shown;
    shown.reserve(size_t(rows->rowCount()));
    for (int row = 0; row < rows->rowCount(); ++row)
        shown.push_back(ToAnsi(rows->data(rows->index(row), Qt::DisplayRole).toString()));
    return shown;
}

bool TLogbuch::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

bool TLogbuch::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Memo1 && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (Memo1KeyDown(key->key()))
            return true;
        if (Memo1KeyPress(key->text(), key->key()))
            return true;
    }
    return QDialog::eventFilter(watched, e);
}

void TLogbuch::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    FormResize();
}

void TLogbuch::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    placed = true;
}

void TLogbuch::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TLogbuch::PlaceAsDesigned()
{
    // While the window is up for the first time, whenever its frame is known or changes: from the
    // first closing on, the child's own moving and sizing stay.
    if (placed || !SeenFrame(this))
        return;
    resize(ClientSizeFor({kDesignWidth, kDesignHeight}, KnownFrame(this)));
    MoveFrameTo(this, {192, 116});
}

} // namespace qd

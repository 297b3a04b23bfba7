#include "log/Logbuch.h"

#include "base/ProgramIcon.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/MyTools.h"
#include "log/PracticeLog.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <string_view>

namespace qd {
namespace {

constexpr int kDesignWidth = 595;    // outer size, frame and title bar included
constexpr int kDesignHeight = 334;
constexpr size_t kTitleColumn = 52;  // 0-based start of the mode title in a record

std::string_view Title(std::string_view line)
{
    return line.size() > kTitleColumn ? line.substr(kTitleColumn) : std::string_view();
}

// Both titles padded with blanks to the same width compare equal.
bool SamePaddedTitle(std::string_view a, std::string_view b)
{
    if (a.size() > b.size())
        std::swap(a, b);
    if (b.substr(0, a.size()) != a)
        return false;
    return b.find_first_not_of(' ', a.size()) == std::string_view::npos;
}

// Year, month, day of "dd.mm.yy" and a blank; missing characters of a short line are blanks, so
// the key always has its 7 characters.
void AppendDateKey(std::string& out, std::string_view line)
{
    for (size_t col : {6, 7, 3, 4, 0, 1})
        out += col < line.size() ? line[col] : ' ';
    out += ' ';
}

// FromAnsi for many short texts: the decoder is set up once, not for every line, and `out` is
// reused, so that converting a line allocates nothing once `out` has grown to the longest line.
void FromAnsiInto(QString& out, std::string_view text)
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t;
        for (int b = 0; b < 256; ++b) {
            const QString one = FromAnsi(std::string(1, char(b)));
            t[size_t(b)] = one.size() == 1 ? one.at(0) : QChar(QChar::ReplacementCharacter);
        }
        return t;
    }();
    out.resize(qsizetype(text.size()));
    QChar* to = out.data();
    for (char c : text)
        *to++ = table[static_cast<unsigned char>(c)];
}

// GradeForPercent without copying: the grade for the first 3 characters of `field`.
std::string_view GradeText(std::string_view field)
{
    field = field.substr(0, 3);
    if (field == "   ")
        return "  ";
    if (field == "100")
        return "1+";
    static constexpr struct { std::string_view from, grade; } rules[] = {
        {" 94", "1 "}, {" 90", "2+"}, {" 87", "2 "}, {" 84", "2-"}, {" 79", "3+"}, {" 75", "3 "},
        {" 68", "3-"}, {" 64", "4+"}, {" 58", "4 "}, {" 50", "4-"}, {" 44", "5+"}, {" 40", "5 "},
        {" 30", "5-"},
    };
    // Bytes compare as unsigned values, a proper beginning being the smaller.
    for (const auto& rule : rules)
        if (field.compare(rule.from) >= 0)
            return rule.grade;
    return "6";
}

// Appends the display form of a record: without the time of day (the 8 characters from column 10),
// with " Note: " and the grade inserted at column 33 (or at the end of a shorter line). The record
// minus its time of day is read in place, as two pieces of the record.
void AppendDisplayForm(std::string& out, std::string_view record)
{
    const size_t cut = record.size() > 9 ? std::min<size_t>(8, record.size() - 9) : 0;
    const std::string_view head = record.substr(0, std::min<size_t>(9, record.size()));
    const std::string_view tail = record.substr(head.size() + cut);
    const size_t length = head.size() + tail.size();
    // The part [from, to) of the record without its time of day.
    auto piece = [&](size_t from, size_t to) {
        if (from < head.size())
            out.append(head.substr(from, std::min(to, head.size()) - from));
        if (to > head.size()) {
            const size_t at = std::max(from, head.size()) - head.size();
            out.append(tail.substr(at, to - head.size() - at));
        }
    };
    if (length <= 2) {
        piece(0, length);
        return;
    }
    char field[3];
    size_t fieldLength = 0;
    for (size_t i = 28; i < std::min<size_t>(31, length); ++i)
        field[fieldLength++] = i < head.size() ? head[i] : tail[i - head.size()];
    const size_t at = std::min<size_t>(32, length);
    piece(0, at);
    out += " Note: ";
    out += GradeText(std::string_view(field, fieldLength));
    piece(at, length);
}

} // namespace

std::string GradeForPercent(const std::string& fieldText)
{
    return std::string(GradeText(fieldText));
}

namespace {

// The viewer's comparison of sort lines: the collator's, which the viewer sets to disregard case.
// Qt's collator for the "C" locale (no LANG, or C.UTF-8) compares without regard to case when told
// so, but makes its sort keys from the text's bytes, case and all; there the keys are made from the
// text with its case folded, and comparisons go through the keys, so that both ways of ordering agree.
class LineCollation {
public:
    explicit LineCollation(const QCollator& collator)
        : collator(collator),
          byKeys(collator.locale().language() == QLocale::C),
          foldCase(byKeys && collator.caseSensitivity() == Qt::CaseInsensitive)
    {
    }

    QCollatorSortKey Key(const QString& text) const
    {
        return collator.sortKey(foldCase ? text.toCaseFolded() : text);
    }

    int Compare(const QString& a, const QString& b) const
    {
        return byKeys ? Key(a).compare(Key(b)) : collator.compare(a, b);
    }

private:
    const QCollator& collator;
    const bool byKeys;
    const bool foldCase;
};

// The sort line of a log line: its title padded with blanks to the title width, the date key, the
// whole line.
void AppendSortLine(std::string& out, std::string_view line, size_t titleWidth)
{
    const std::string_view title = Title(line);
    out.append(title);
    out.append(titleWidth - std::min(titleWidth, title.size()), ' ');
    AppendDateKey(out, line);
    out.append(line);
}

// The order of the lines (file indices) as a stable sort by the collator's sort keys gives it, with
// the later of equal neighbours dropped: what inserting the lines one by one in file order into a
// sorted list without duplicates gives. One sort key per line.
std::vector<uint32_t> OrderByKeys(const std::vector<std::string_view>& lines, size_t titleWidth,
                                  const LineCollation& collation)
{
    const size_t n = lines.size();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    std::string sortLine;
    QString sortText;
    for (std::string_view line : lines) {
        sortLine.clear();
        AppendSortLine(sortLine, line, titleWidth);
        FromAnsiInto(sortText, sortLine);
        keys.push_back(collation.Key(sortText));
    }
    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), uint32_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    order.erase(std::unique(order.begin(), order.end(),
                            [&](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) == 0; }),
                order.end());
    return order;
}

// The same order found faster for a log as the program writes it, or nothing. A guess is sorted
// without the collator: by the title (the few different titles put in the collator's order), then
// by the rest of the sort line with every byte replaced by its rank among the 256 single characters
// under the collator, then by the place in the file. Then each pair of neighbours is checked: the
// guess is taken only when every one is in order (equal ones in file order), which makes it exactly
// the order of the sort keys. A guess that fails (titles equal but for case or accents, lines whose
// order the single characters do not tell) gives nothing, and the caller sorts by keys. The check
// costs one comparison per line, and neighbours share most of their text. It compares as the sort
// keys do (LineCollation).
std::optional<std::vector<uint32_t>> OrderByCheckedGuess(const std::vector<std::string_view>& lines,
                                                         size_t titleWidth, const LineCollation& collation)
{
    const size_t n = lines.size();
    auto compare = [&](const QString& a, const QString& b) { return collation.Compare(a, b); };
    // Rank of every byte under the collator; bytes that compare equal share a rank.
    std::array<uint8_t, 256> rank{};
    {
        std::array<QString, 256> one;
        std::array<int, 256> bytes;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            FromAnsiInto(one[size_t(b)], std::string_view(&c, 1));
            bytes[size_t(b)] = b;
        }
        std::stable_sort(bytes.begin(), bytes.end(),
                         [&](int a, int b) { return compare(one[size_t(a)], one[size_t(b)]) < 0; });
        uint8_t r = 0;
        for (size_t i = 0; i < 256; ++i) {
            if (i > 0 && compare(one[size_t(bytes[i - 1])], one[size_t(bytes[i])]) != 0)
                ++r;
            rank[size_t(bytes[i])] = r;
        }
    }

    // The different titles (padded alike when equal but for trailing blanks), in the collator's order.
    auto trimmed = [](std::string_view t) { return t.substr(0, t.find_last_not_of(' ') + 1); };
    std::vector<std::string_view> titles;
    std::vector<uint32_t> group(n);
    {
        std::unordered_map<std::string_view, uint32_t> seen;
        for (size_t i = 0; i < n; ++i) {
            const auto [at, added] = seen.try_emplace(trimmed(Title(lines[i])), uint32_t(titles.size()));
            if (added)
                titles.push_back(at->first);
            group[i] = at->second;
        }
        std::vector<QString> padded(titles.size());
        std::string bytes;
        for (size_t g = 0; g < titles.size(); ++g) {
            bytes.assign(titles[g]);
            bytes.append(titleWidth - std::min(titleWidth, bytes.size()), ' ');
            FromAnsiInto(padded[g], bytes);
        }
        std::vector<uint32_t> byTitle(titles.size());
        std::iota(byTitle.begin(), byTitle.end(), uint32_t(0));
        std::stable_sort(byTitle.begin(), byTitle.end(),
                         [&](uint32_t a, uint32_t b) { return compare(padded[a], padded[b]) < 0; });
        std::vector<uint32_t> place(titles.size());
        for (size_t k = 0; k < byTitle.size(); ++k)
            place[byTitle[k]] = uint32_t(k);
        for (uint32_t& g : group)
            g = place[g];
    }

    // The rest of every sort line (date key and whole line) in ranks, one after the other.
    std::string ranked;
    std::vector<uint32_t> from(n + 1);
    for (size_t i = 0; i < n; ++i) {
        from[i] = uint32_t(ranked.size());
        AppendDateKey(ranked, lines[i]);
        ranked.append(lines[i]);
    }
    from[n] = uint32_t(ranked.size());
    for (char& c : ranked)
        c = char(rank[static_cast<unsigned char>(c)]);
    auto rest = [&](uint32_t i) { return std::string_view(ranked).substr(from[i], from[i + 1] - from[i]); };

    std::vector<uint32_t> order(n);
    std::iota(order.begin(), order.end(), uint32_t(0));
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        if (group[a] != group[b])
            return group[a] < group[b];
        return rest(a).compare(rest(b)) < 0;   // as unsigned bytes, a proper beginning being the smaller
    });

    // The word of the sort keys on every pair of neighbours; equal ones keep only the first.
    std::vector<uint32_t> kept;
    kept.reserve(n);
    std::string sortLine;
    QString previous, current;
    for (size_t k = 0; k < n; ++k) {
        sortLine.clear();
        AppendSortLine(sortLine, lines[order[k]], titleWidth);
        FromAnsiInto(current, sortLine);
        if (k > 0) {
            const int c = compare(previous, current);
            if (c > 0 || (c == 0 && order[k - 1] > order[k]))
                return std::nullopt;
            if (c == 0) {
                std::swap(previous, current);
                continue;
            }
        }
        kept.push_back(order[k]);
        std::swap(previous, current);
    }
    return kept;
}

} // namespace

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
    const size_t titleWidth = longest > kTitleColumn ? longest - kTitleColumn : 0;

    // Sort line: title padded to the title width, date key, whole line.
    const LineCollation collation(collator);
    std::optional<std::vector<uint32_t>> guessed;
    if (guessFirst)
        guessed = OrderByCheckedGuess(lines, titleWidth, collation);
    const std::vector<uint32_t> order = guessed ? std::move(*guessed) : OrderByKeys(lines, titleWidth, collation);

    text.clear();
    text.reserve(order.size() * (longest + 16));
    starts.clear();
    starts.reserve(order.size() + 8);
    for (size_t k = 0; k < order.size(); ++k) {
        const std::string_view line = lines[order[k]];
        if (k > 0 && !SamePaddedTitle(Title(lines[order[k - 1]]), Title(line)))
            starts.push_back(uint32_t(text.size()));   // the separator: W blanks, whose removal leaves nothing
        starts.push_back(uint32_t(text.size()));
        AppendDisplayForm(text, line);
    }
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
    move(192, 116);
    resize(kDesignWidth, kDesignHeight);   // corrected to the outer size once the frame is known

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
    std::vector<std::string> logLines;
    ReadLogLines(folder, fileName, logLines);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::string text;
    std::vector<uint32_t> starts;
    LogDisplayText(logLines, collator, text, starts);
    logLines = {};
    // Control bytes (only in a damaged log) are shown as "?".
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20)
            c = '?';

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

void TLogbuch::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!outerSizeSet) {
        // The designed size includes the frame, which is known only now.
        outerSizeSet = true;
        const QSize frame = frameGeometry().size() - size();
        if (frame.width() > 0 || frame.height() > 0)
            resize(kDesignWidth - frame.width(), kDesignHeight - frame.height());
    }
    FormActivate();
}

} // namespace qd

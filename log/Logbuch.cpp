#include "log/Logbuch.h"

#include "base/ProgramIcon.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/MyTools.h"
#include "log/PracticeLog.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <array>
#include <numeric>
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

// FromAnsi for many short texts: the decoder is set up once, not for every line.
QString FromAnsiFast(std::string_view text)
{
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t;
        for (int b = 0; b < 256; ++b) {
            const QString one = FromAnsi(std::string(1, char(b)));
            t[size_t(b)] = one.size() == 1 ? one.at(0) : QChar(QChar::ReplacementCharacter);
        }
        return t;
    }();
    QString out(qsizetype(text.size()), Qt::Uninitialized);
    QChar* to = out.data();
    for (char c : text)
        *to++ = table[static_cast<unsigned char>(c)];
    return out;
}

std::string DisplayForm(std::string_view record)
{
    std::string s(record);
    if (s.size() > 9)
        s.erase(9, 8);   // the time of day
    if (s.size() > 2) {
        const std::string grade = GradeForPercent(s.size() > 28 ? s.substr(28, 3) : std::string());
        s.insert(std::min<size_t>(32, s.size()), " Note: " + grade);
    }
    return s;
}

} // namespace

std::string GradeForPercent(const std::string& fieldText)
{
    const std::string field = fieldText.substr(0, 3);
    if (field == "   ")
        return "  ";
    if (field == "100")
        return "1+";
    static const struct { const char* from; const char* grade; } rules[] = {
        {" 94", "1 "}, {" 90", "2+"}, {" 87", "2 "}, {" 84", "2-"}, {" 79", "3+"}, {" 75", "3 "},
        {" 68", "3-"}, {" 64", "4+"}, {" 58", "4 "}, {" 50", "4-"}, {" 44", "5+"}, {" 40", "5 "},
        {" 30", "5-"},
    };
    // std::string compares its bytes as unsigned values, a proper beginning being the smaller.
    for (const auto& rule : rules)
        if (field.compare(rule.from) >= 0)
            return rule.grade;
    return "6";
}

std::vector<std::string> LogDisplayLines(const std::vector<std::string>& logLines, const QCollator& collator)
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

    // Sort line: title padded to the title width, date key, whole line; compared by sort keys, which
    // order exactly as the collator's comparison does, but are made once per line.
    std::vector<QCollatorSortKey> keys;
    keys.reserve(n);
    std::string sortLine;
    for (std::string_view line : lines) {
        const std::string_view title = Title(line);
        sortLine.assign(title);
        sortLine += SpaceString(static_cast<int32_t>(titleWidth - title.size()));
        AppendDateKey(sortLine, line);
        sortLine.append(line);
        keys.push_back(collator.sortKey(FromAnsiFast(sortLine)));
    }

    // A stable sort and keeping the first of equal neighbours gives what inserting the lines one by
    // one in file order into a sorted list without duplicates gives.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    order.erase(std::unique(order.begin(), order.end(),
                            [&](size_t a, size_t b) { return keys[a].compare(keys[b]) == 0; }),
                order.end());

    std::vector<std::string> out;
    out.reserve(order.size() * 2);
    for (size_t k = 0; k < order.size(); ++k) {
        const std::string_view line = lines[order[k]];
        if (k > 0 && !SamePaddedTitle(Title(lines[order[k - 1]]), Title(line)))
            out.emplace_back();   // the separator: W blanks, whose removal leaves nothing
        out.push_back(DisplayForm(line));
    }
    return out;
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

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName("Memo1");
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
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setReadOnly(true);
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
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
    return !text.isEmpty() && text.at(0) >= QChar(' ');
}

void TLogbuch::ShowLogFile(const std::string& fileName) { ShowLogFile(LogFolder, fileName); }

void TLogbuch::ShowLogFile(const std::string& folder, const std::string& fileName)
{
    setWindowTitle(FromAnsi(fileName));
    std::vector<std::string> lines;
    ReadLogLines(folder, fileName, lines);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);

    std::string text;
    const std::vector<std::string> shown = LogDisplayLines(lines, collator);
    for (size_t i = 0; i < shown.size(); ++i) {
        if (i > 0)
            text += '\n';
        // Control bytes (only in a damaged log) would break lines in the text area.
        for (char c : shown[i])
            text += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    Memo1->setPlainText(FromAnsi(text));
}

std::vector<std::string> TLogbuch::ShownLines() const
{
    std::vector<std::string> lines;
    const QString text = Memo1->toPlainText();
    if (text.isEmpty() && Memo1->document()->blockCount() <= 1)
        return lines;
    for (const QString& line : text.split(QChar('\n')))
        lines.push_back(ToAnsi(line));
    return lines;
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

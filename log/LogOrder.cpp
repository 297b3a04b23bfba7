#include "log/LogOrder.h"

#include "log/Ansi.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>

namespace qd {

std::string_view LogLineTitle(std::string_view line)
{
    return line.size() > LogTitleColumn ? line.substr(LogTitleColumn) : std::string_view();
}

namespace {

// The columns of "dd.mm.yy" in the order of the date key: year, month, day.
constexpr size_t kDateColumns[] = {6, 7, 3, 4, 0, 1};

// Year, month, day of "dd.mm.yy" and a blank; missing characters of a short line are blanks, so
// the key always has its 7 characters.
void AppendDateKey(std::string& out, std::string_view line)
{
    char key[7];
    for (size_t k = 0; k < 6; ++k)
        key[k] = kDateColumns[k] < line.size() ? line[kDateColumns[k]] : ' ';
    key[6] = ' ';
    out.append(key, sizeof key);
}

// How many bytes a and b have in common from their beginnings; eight at a time, as neighbours in
// the order share their title and mostly their date.
size_t CommonBeginning(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a.data() + i, 8);
        std::memcpy(&y, b.data() + i, 8);
        if (x != y)
            break;
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}

// The viewer's comparison of sort lines: the collator's, which the viewer sets to disregard case.
// Qt's collator for the "C" locale (no LANG, or C.UTF-8) compares without regard to case when told
// so, but makes its sort keys from the text's bytes, case and all; there the keys are made from the
// text with its case folded, and comparisons go by what the keys would say, so that both ways of
// ordering agree.
//
// Under "C" the key of a text is its case-folded characters in UTF-8, and keys compare as C strings
// (up to the first zero byte). Every Windows-1252 byte is one character and folds to one character,
// and UTF-8 keeps the order of code points; so two keys compare as the folded code points of the
// texts' bytes do, one by one, a zero character ending the text. Comparing so goes straight over the
// bytes: folding and encoding a whole line for every pair of neighbours cost several times as much
// as all the rest of the viewer's ordering.
class LineCollation {
public:
    explicit LineCollation(const QCollator& collator)
        : collator(collator),
          byKeys(collator.locale().language() == QLocale::C),
          foldCase(byKeys && collator.caseSensitivity() == Qt::CaseInsensitive)
    {
        if (!byKeys)
            return;
        QString one;
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            FromAnsiInto(one, std::string_view(&c, 1));
            const QString keyed = foldCase ? one.toCaseFolded() : one;
            // Never more than one character; should a fold ever give more, the bytes go through
            // the keys themselves.
            if (keyed.size() != 1 || keyed.at(0).isSurrogate())
                bytewise = false;
            else
                point[size_t(b)] = keyed.at(0).unicode();
        }
        // The zero character, where a key ends, is expected from the zero byte alone.
        for (size_t b = 1; b < 256; ++b)
            if (point[b] == 0)
                bytewise = false;
    }

    QCollatorSortKey Key(const QString& text) const
    {
        return collator.sortKey(foldCase ? text.toCaseFolded() : text);
    }

    int Compare(const QString& a, const QString& b) const
    {
        return byKeys ? Key(a).compare(Key(b)) : collator.compare(a, b);
    }

    // Whether sort lines compare as their bytes (CompareBytes), without a QString.
    bool Bytewise() const { return byKeys && bytewise; }

    // Two Windows-1252 texts compared as their keys would be; only when Bytewise().
    int CompareBytes(std::string_view a, std::string_view b) const
    {
        size_t i = CommonBeginning(a, b);
        // Equal bytes are equal characters; a zero one among them ends both keys alike.
        if (point[0] == 0 && i > 0 && std::memchr(a.data(), 0, i))
            return 0;
        for (const size_t common = std::min(a.size(), b.size()); i < common; ++i) {
            const char16_t x = point[static_cast<unsigned char>(a[i])];
            const char16_t y = point[static_cast<unsigned char>(b[i])];
            if (x != y)
                return x < y ? -1 : 1;
            if (x == 0)
                return 0;
        }
        // The longer text is the larger unless it goes on with a zero character, where its key ends.
        const bool aLonger = i < a.size() && point[static_cast<unsigned char>(a[i])] != 0;
        const bool bLonger = i < b.size() && point[static_cast<unsigned char>(b[i])] != 0;
        return int(aLonger) - int(bLonger);
    }

private:
    const QCollator& collator;
    const bool byKeys;
    const bool foldCase;
    bool bytewise = true;
    std::array<char16_t, 256> point{};   // the code point each byte's character folds to
};

// The sort line of a log line: its title padded with blanks to the title width, the date key, the
// whole line.
void AppendSortLine(std::string& out, std::string_view line, size_t titleWidth)
{
    const std::string_view title = LogLineTitle(line);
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
    const bool bytewise = collation.Bytewise();
    // Compares texts as the collation does; `texts` holds them as QStrings unless they compare as bytes.
    auto comparer = [&](const std::vector<std::string>& bytes, const std::vector<QString>& texts) {
        return [&collation, bytewise, bytes = &bytes, texts = &texts](size_t a, size_t b) {
            return bytewise ? collation.CompareBytes((*bytes)[a], (*bytes)[b])
                            : collation.Compare((*texts)[a], (*texts)[b]);
        };
    };
    auto asTexts = [&](const std::vector<std::string>& bytes) {
        std::vector<QString> texts(bytewise ? 0 : bytes.size());
        for (size_t i = 0; i < texts.size(); ++i)
            FromAnsiInto(texts[i], bytes[i]);
        return texts;
    };
    // Rank of every byte under the collator; bytes that compare equal share a rank.
    std::array<uint8_t, 256> rank{};
    {
        std::vector<std::string> one(256);
        std::array<int, 256> bytes;
        for (int b = 0; b < 256; ++b) {
            one[size_t(b)].assign(1, char(b));
            bytes[size_t(b)] = b;
        }
        const std::vector<QString> oneText = asTexts(one);
        const auto compare = comparer(one, oneText);
        std::stable_sort(bytes.begin(), bytes.end(),
                         [&](int a, int b) { return compare(size_t(a), size_t(b)) < 0; });
        uint8_t r = 0;
        for (size_t i = 0; i < 256; ++i) {
            if (i > 0 && compare(size_t(bytes[i - 1]), size_t(bytes[i])) != 0)
                ++r;
            rank[size_t(bytes[i])] = r;
        }
    }

    // The different titles (padded alike when equal but for trailing blanks), in the collator's order.
    auto trimmed = [](std::string_view t) { return t.substr(0, t.find_last_not_of(' ') + 1); };
    std::vector<std::string_view> titles;
    std::vector<uint32_t> group(n);
    std::vector<std::string> titleBytes;   // the padded titles in their order, where compared as bytes
    std::vector<QString> titleText;        // the same as QStrings, elsewhere
    {
        // A log holds a handful of titles: the first few are looked through before the map is asked.
        constexpr size_t kFew = 16;
        std::unordered_map<std::string_view, uint32_t> seen;
        for (size_t i = 0; i < n; ++i) {
            const std::string_view title = trimmed(LogLineTitle(lines[i]));
            const size_t few = std::min(titles.size(), kFew);
            group[i] = uint32_t(std::find(titles.begin(), titles.begin() + ptrdiff_t(few), title) - titles.begin());
            if (group[i] < few)
                continue;
            const auto [at, added] = seen.try_emplace(title, uint32_t(titles.size()));
            if (added)
                titles.push_back(at->first);
            group[i] = at->second;
        }
        std::vector<std::string> padded(titles.size());
        for (size_t g = 0; g < titles.size(); ++g) {
            padded[g].assign(titles[g]);
            padded[g].append(titleWidth - std::min(titleWidth, padded[g].size()), ' ');
        }
        const std::vector<QString> paddedText = asTexts(padded);
        const auto compare = comparer(padded, paddedText);
        std::vector<uint32_t> byTitle(titles.size());
        std::iota(byTitle.begin(), byTitle.end(), uint32_t(0));
        std::stable_sort(byTitle.begin(), byTitle.end(), [&](uint32_t a, uint32_t b) { return compare(a, b) < 0; });
        std::vector<uint32_t> place(titles.size());
        for (size_t k = 0; k < byTitle.size(); ++k)
            place[byTitle[k]] = uint32_t(k);
        for (uint32_t& g : group)
            g = place[g];
        for (uint32_t g : byTitle) {
            if (bytewise)
                titleBytes.push_back(std::move(padded[g]));
            else
                titleText.push_back(paddedText[g]);
        }
    }

    // The lines in ranks: by title, then the date key (its first six characters; the seventh is
    // always a blank), then the line itself, then the place in the file. Title and date are sorted by
    // their bytes, least significant first, each pass keeping the order of the last, which costs a
    // few passes over the indices instead of n log n comparisons; the few lines alike in both are
    // then sorted among themselves.
    std::vector<uint64_t> date(n);
    for (size_t i = 0; i < n; ++i) {
        const std::string_view line = lines[i];
        for (size_t col : kDateColumns)
            date[i] = date[i] << 8 | rank[static_cast<unsigned char>(col < line.size() ? line[col] : ' ')];
    }
    std::vector<uint32_t> order(n), moved(n);
    std::iota(order.begin(), order.end(), uint32_t(0));
    auto sortByByte = [&](auto byteOf) {
        std::array<uint32_t, 257> at{};
        for (uint32_t i : order)
            ++at[size_t(byteOf(i)) + 1];
        if (std::find(at.begin(), at.end(), uint32_t(n)) != at.end())
            return;   // all alike
        std::partial_sum(at.begin(), at.end(), at.begin());
        for (uint32_t i : order)
            moved[at[byteOf(i)]++] = i;
        order.swap(moved);
    };
    for (int shift = 0; shift < 48; shift += 8)
        sortByByte([&, shift](uint32_t i) { return uint8_t(date[i] >> shift); });
    for (int shift = 0; shift < 32; shift += 8)
        sortByByte([&, shift](uint32_t i) { return uint8_t(group[i] >> shift); });
    moved = {};
    // As unsigned bytes of ranks, a proper beginning being the smaller; then by the place in the file.
    auto lessInRanks = [&](uint32_t a, uint32_t b) {
        const std::string_view x = lines[a], y = lines[b];
        for (size_t i = CommonBeginning(x, y), common = std::min(x.size(), y.size()); i < common; ++i) {
            const uint8_t rx = rank[static_cast<unsigned char>(x[i])];
            const uint8_t ry = rank[static_cast<unsigned char>(y[i])];
            if (rx != ry)
                return rx < ry;
        }
        return x.size() != y.size() ? x.size() < y.size() : a < b;
    };
    for (size_t from = 0, to; from < n; from = to) {
        to = from + 1;
        while (to < n && group[order[to]] == group[order[from]] && date[order[to]] == date[order[from]])
            ++to;
        std::sort(order.begin() + ptrdiff_t(from), order.begin() + ptrdiff_t(to), lessInRanks);
    }
    date = {};

    // The word of the sort keys on every pair of neighbours; equal ones keep only the first. A sort
    // line is put together from its padded title, converted once for all lines of the title where
    // the collator compares QStrings, and the line's fixed fields; the title at the end of the line
    // is the same but for fewer blanks, if any.
    std::vector<uint32_t> kept;
    kept.reserve(n);
    std::string previous, current;
    QString previousText, currentText, lineText, blankText;
    FromAnsiInto(blankText, " ");
    const QChar blank = blankText.front();
    for (size_t k = 0; k < n; ++k) {
        const std::string_view line = lines[order[k]];
        const size_t fields = std::min(line.size(), LogTitleColumn);
        if (LogLineTitle(line).size() > titleWidth) {
            current.clear();   // a title longer than the others are padded to: as it stands
            AppendSortLine(current, line, titleWidth);
            if (!bytewise)
                FromAnsiInto(currentText, current);
        } else if (bytewise) {
            const std::string& title = titleBytes[group[order[k]]];
            current.resize(title.size() + 7 + line.size());
            char* to = std::copy(title.begin(), title.end(), current.data());
            for (size_t col : kDateColumns)
                *to++ = col < fields ? line[col] : ' ';
            *to++ = ' ';
            to = std::copy(line.begin(), line.begin() + ptrdiff_t(fields), to);
            std::copy(title.begin(), title.begin() + ptrdiff_t(line.size() - fields), to);
        } else {
            const QString& title = titleText[group[order[k]]];
            FromAnsiInto(lineText, line.substr(0, fields));
            currentText.resize(title.size() + 7 + qsizetype(line.size()));
            QChar* to = std::copy(title.cbegin(), title.cend(), currentText.data());
            for (size_t col : kDateColumns)
                *to++ = col < fields ? lineText.at(qsizetype(col)) : blank;
            *to++ = blank;
            to = std::copy(lineText.cbegin(), lineText.cend(), to);
            std::copy(title.cbegin(), title.cbegin() + qsizetype(line.size() - fields), to);
        }
        if (k > 0) {
            const int c = bytewise ? collation.CompareBytes(previous, current)
                                   : collation.Compare(previousText, currentText);
            if (c > 0 || (c == 0 && order[k - 1] > order[k]))
                return std::nullopt;
            if (c == 0) {
                std::swap(previous, current);
                std::swap(previousText, currentText);
                continue;
            }
        }
        kept.push_back(order[k]);
        std::swap(previous, current);
        std::swap(previousText, currentText);
    }
    return kept;
}

} // namespace

std::vector<uint32_t> OrderLogLines(const std::vector<std::string_view>& lines, size_t titleWidth,
                                    const QCollator& collator, bool guessFirst)
{
    const LineCollation collation(collator);
    std::optional<std::vector<uint32_t>> guessed;
    if (guessFirst)
        guessed = OrderByCheckedGuess(lines, titleWidth, collation);
    return guessed ? std::move(*guessed) : OrderByKeys(lines, titleWidth, collation);
}

} // namespace qd

#include "log/LogOrder.h"

#include "log/Ansi.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <algorithm>
#include <array>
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

// Year, month, day of "dd.mm.yy" and a blank; missing characters of a short line are blanks, so
// the key always has its 7 characters.
void AppendDateKey(std::string& out, std::string_view line)
{
    for (size_t col : {6, 7, 3, 4, 0, 1})
        out += col < line.size() ? line[col] : ' ';
    out += ' ';
}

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
            const auto [at, added] = seen.try_emplace(trimmed(LogLineTitle(lines[i])), uint32_t(titles.size()));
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

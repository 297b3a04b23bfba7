#pragma once
// A small practice log for the progress tests: five records of two modes, not in time order, and one
// line of every kind of damage a log can hold. Written scrambled, as the program writes it, except the
// line of the old plain format, which a scrambled log can only hold as garbage.

#include "log/PracticeLog.h"

#include <QFile>
#include <string>
#include <vector>

namespace qd::test {

struct FixtureLine {
    const char* why;     // what the line shows
    std::string text;    // plain record text, Windows-1252
    bool scrambled;      // stored as the program stores records
};

inline const std::vector<FixtureLine>& ProgressFixtureLines()
{
    static const std::vector<FixtureLine> lines = {
        {"a record", "03.12.26 09:00:00 10 ok   5 falsch   66%  4,50 sec  Winkel sch\xE4tzen", true},
        {"an earlier record later in the file", "01.12.26 17:05:41 12 ok   3 falsch   80%  4,57 sec  Griechische Buchstaben", true},
        {"torn", "06.12.26 11:11:11 10 ok   2 fal", true},
        {"the decimal point of another system", "05.12.26 08:15:00 20 ok   0 falsch  100%  2.05 sec  Griechische Buchstaben", true},
        {"foreign bytes", std::string("\x01\xFE\x80\x00zz\x90\xAA", 8) + std::string(60, '\xC3'), true},
        {"old plain format", "04.12.26 10:00:00  9 ok   1 falsch   90%  3,00 sec  Winkel sch\xE4tzen", false},
        {"no such date", "31.02.26 10:00:00  9 ok   1 falsch   90%  3,00 sec  Winkel sch\xE4tzen", true},
        {"percentage that does not follow from the counts", "02.12.26 12:00:00 10 ok   5 falsch   90%  4,50 sec  Winkel sch\xE4tzen", true},
        {"control byte in the title", "02.12.26 12:00:00 10 ok   5 falsch   66%  4,50 sec  Winkel\x1Fsch\xE4tzen", true},
        {"no title", "02.12.26 12:00:00 10 ok   5 falsch   66%  4,50 sec  ", true},
        {"empty line", "", true},
        {"all wrong, the longest time", "07.12.26 10:00:00  0 ok  25 falsch    0% 99,99 sec  Winkel sch\xE4tzen", true},
        {"the same moment, after it in the file", "07.12.26 10:00:00 50 ok   1 falsch   98%  1,00 sec  Winkel sch\xE4tzen", true},
    };
    return lines;
}

inline constexpr int kFixtureDamaged = 8;

inline std::vector<std::string> ProgressFixtureAsRead()
{
    std::vector<std::string> out;
    for (const FixtureLine& l : ProgressFixtureLines())
        out.push_back(l.scrambled ? l.text : ScrambleLogText(l.text));
    return out;
}

// Writes the fixture as "qd.log" into folder (ending with "/").
inline bool WriteProgressFixture(const std::string& folder)
{
    std::string bytes;
    for (const FixtureLine& l : ProgressFixtureLines())
        bytes += (l.scrambled ? ScrambleLogText(l.text) : l.text) + "\r\n";
    QFile f(QFile::decodeName(QByteArray::fromStdString(folder + "qd.log")));
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
}

} // namespace qd::test

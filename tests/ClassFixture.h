#pragma once
// A class folder of six children for the class overview's tests, seen on Sunday 7 December 2026 at
// noon (the clock seam is the caller's):
//   Anna    14 series, rising: 2 "Griechische Buchstaben" in November, then 12 "Winkel schätzen" up to
//           yesterday from 50 % to 100 %
//   Ben     10 "Winkel schätzen" up to yesterday, falling from about 90 % to about 60 %
//   Clara   an empty log
//   David   4 "Winkel schätzen" of 80 %, 3 damaged lines among them, and a record still being written
//   Emil    3 "Griechische Buchstaben" from 40 % to 50 %, the last on 1 November
//   Frieda  a log in a folder that cannot be read (the test makes it so)
// and beside them what is no child: a hidden folder with a log, a file. (A folder without a log is a
// child who has not practised yet; tests that want one make it.)
// The logs are written as the program stores them (scrambled, CR LF, read-only).

#include "exercise/SeriesRecord.h"
#include "log/PracticeLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qd::test {

inline const std::string kEstimate = "Winkel sch\xE4tzen";
inline const std::string kGreek = "Griechische Buchstaben";
inline const QDateTime kClassNow(QDate(2026, 12, 7), QTime(12, 0));

// A record of 20 exercises with this percentage right.
inline std::string ClassRecord(const QDate& date, int hour, int percent, double seconds, const std::string& title)
{
    return SeriesRecord(QDateTime(date, QTime(hour, 0)), percent / 5, 20 - percent / 5, seconds, title, ',');
}

// The log as the program stores it; `tail` is appended as it stands (a record being written).
inline void WriteClassLog(const std::string& folder, const std::vector<std::string>& lines, const std::string& tail = "")
{
    QDir().mkpath(QString::fromStdString(folder));
    std::string bytes;
    for (const std::string& l : lines)
        bytes += ScrambleLogText(l) + "\r\n";
    bytes += tail;
    const std::string path = folder + "qd.log";
    QFile f(QString::fromStdString(path));
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes.data(), qint64(bytes.size()));
    f.close();
    ::chmod(path.c_str(), 0444);
}

struct ClassFixture {
    QTemporaryDir dir;
    std::string folder;   // the class folder, ending with "/"

    ClassFixture()
    {
        folder = QFile::encodeName(dir.path()).toStdString() + "/Klasse 5a/";
        const QDate d(2026, 11, 25);

        std::vector<std::string> anna{ClassRecord(QDate(2026, 11, 20), 10, 100, 2, kGreek),
                                      ClassRecord(QDate(2026, 11, 21), 10, 100, 2, kGreek)};
        const int annaPercents[] = {50, 55, 60, 65, 70, 70, 75, 80, 85, 90, 95, 100};
        for (int i = 0; i < 12; ++i)
            anna.push_back(ClassRecord(d.addDays(i), 10, annaPercents[i], 3, kEstimate));
        WriteClassLog(folder + "Anna/", anna);

        std::vector<std::string> ben;
        const int benPercents[] = {90, 90, 85, 90, 90, 65, 60, 60, 55, 60};
        for (int i = 0; i < 10; ++i)
            ben.push_back(ClassRecord(QDate(2026, 11, 27).addDays(i), 11, benPercents[i], 5.5, kEstimate));
        WriteClassLog(folder + "Ben/", ben);

        WriteClassLog(folder + "Clara/", {});

        const std::string written = ClassRecord(QDate(2026, 12, 6), 9, 80, 4, kEstimate);
        WriteClassLog(folder + "David/",
                      {ClassRecord(QDate(2026, 12, 3), 9, 80, 4, kEstimate), "Hallo, das ist kein Eintrag",
                       ClassRecord(QDate(2026, 12, 4), 9, 80, 4, kEstimate),
                       written.substr(0, 30),                                    // cut off by a crash
                       ClassRecord(QDate(2026, 12, 5), 9, 80, 4, kEstimate),
                       "31.02.26 09:00:00" + written.substr(17),                 // no such day
                       written},
                      ScrambleLogText(written.substr(0, 40)));                   // still being written

        WriteClassLog(folder + "Emil/", {ClassRecord(QDate(2026, 10, 20), 15, 40, 7, kGreek),
                                         ClassRecord(QDate(2026, 10, 25), 15, 45, 7, kGreek),
                                         ClassRecord(QDate(2026, 11, 1), 15, 50, 7, kGreek)});

        WriteClassLog(folder + "Frieda/", {ClassRecord(QDate(2026, 12, 1), 8, 100, 1, kGreek)});

        WriteClassLog(folder + ".versteckt/", {ClassRecord(QDate(2026, 12, 1), 8, 100, 1, kGreek)});
        QFile list(QString::fromStdString(folder + "liste.txt"));
        list.open(QIODevice::WriteOnly);
        list.write("Anna\nBen\n");
        list.close();
        // Others (a child's account, "nobody") must reach the class folder.
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    }

    std::string Child(const char* name) const { return folder + name + "/"; }
    // Frieda's folder shut for everyone but root.
    void ShutFrieda() const { ::chmod(Child("Frieda").c_str(), 0); }
    ~ClassFixture() { ::chmod(Child("Frieda").c_str(), 0755); }
};

} // namespace qd::test

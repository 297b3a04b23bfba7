// Writes the progress window's two tables, Verlauf.csv and Verlauf.xlsx, for a sample log of the seven
// modes (umlauts, thinking times such as 2,675 and 19,8 s, percentages 0 and 100), with the very
// functions the window saves them with. For tools/lo-import-check.sh; run by hand.
//
//   make_sample_exports FOLDER [N]     (FOLDER must exist; N sample series and three more, default 140)

#include "exercise/SeriesRecord.h"
#include "teacher/Progress.h"
#include "teacher/Workbook.h"
#include "tools/SampleLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || argc > 3 || (argc == 3 && std::atoi(argv[2]) < 0)) {
        std::fprintf(stderr, "usage: %s FOLDER [N]\n", argv[0]);
        return 2;
    }
    std::vector<std::string> lines = qd::sample::SampleRecords(argc == 3 ? std::atoi(argv[2]) : 140);
    const QDateTime day(QDate(2026, 12, 7), QTime(17, 5, 41));
    lines.push_back(qd::SeriesRecord(day, 12, 3, 2.675, "Winkel sch\xE4tzen", ','));
    lines.push_back(qd::SeriesRecord(day.addSecs(600), 0, 25, 19.8, "Winkelarten (gemischt)", ','));
    lines.push_back(qd::SeriesRecord(day.addSecs(1200), 50, 0, 0.5, "Griechische Buchstaben", ','));
    const std::vector<qd::SeriesEntry> entries = qd::ReadProgress(lines).entries;

    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const std::string csv = qd::ProgressTable(entries);
    QFile table(folder.filePath("Verlauf.csv"));
    if (!table.open(QIODevice::WriteOnly) || table.write(csv.data(), qint64(csv.size())) != qint64(csv.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(table.fileName()));
        return 1;
    }
    if (!qd::SaveProgressWorkbook(folder.filePath("Verlauf.xlsx"), entries)) {
        std::fprintf(stderr, "cannot write the workbook\n");
        return 1;
    }
    std::printf("%zu series\n", entries.size());
    return 0;
}

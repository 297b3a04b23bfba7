// Writes the progress window's two tables, Verlauf.csv and Verlauf.xlsx, for a sample log of the seven
// modes (umlauts, thinking times such as 2,675 and 19,8 s, percentages 0 and 100), and the class
// overview's, Klassenuebersicht.csv and Klassenuebersicht.xlsx, for a class of children rising,
// falling, weak and idle (umlauts and a space in names, grades such as 3+, 5- and 6, a log that cannot
// be read), with the very functions the windows save them with. For tools/lo-import-check.sh; run by
// hand.
//
//   make_sample_exports FOLDER [N]     (FOLDER must exist; N sample series and three more, default 140)

#include "exercise/SeriesRecord.h"
#include "teacher/ClassOverview.h"
#include "teacher/ClassReport.h"
#include "teacher/ClassWorkbook.h"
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

    // The class: each child's percentages, one series a day up to the day before.
    const struct { const char* name; std::vector<int> percents; } children[] = {
        {"Anna", {50, 55, 60, 65, 70, 70, 75, 80, 85, 90, 95, 100}},
        {"Ben Ole", {90, 90, 85, 90, 90, 65, 60, 60, 55, 60}},
        {"J\xFCrgen", {80, 80, 81, 79, 80, 80, 81, 80, 79, 80}},
        {"Mira", {30, 35, 32, 38, 34}},
        {"\xD6zlem", {86, 85, 84}},
        {"Paul", {20}},
        {"Zoe", {}},
    };
    qd::ClassReport report;
    report.className = "Klasse 5a";
    report.now = day;
    std::vector<qd::ChildLogPtr> logs;
    for (const auto& child : children) {
        qd::ChildLog log{child.name, std::string("/klasse/") + child.name + "/", true, 0, {}};
        std::vector<std::string> records;
        for (size_t i = 0; i < child.percents.size(); ++i)
            records.push_back(qd::SeriesRecord(day.addDays(-int(child.percents.size() - i)), child.percents[i] / 5,
                                               20 - child.percents[i] / 5, 3.5 + i, "Winkel sch\xE4tzen", ','));
        log.entries = qd::ReadProgress(records).entries;
        logs.push_back(std::make_shared<const qd::ChildLog>(log));
    }
    logs.push_back(std::make_shared<const qd::ChildLog>(qd::ChildLog{"Xaver", "/klasse/Xaver/", false, 0, {}}));
    report.titles = qd::ClassModeTitles(logs);
    for (const qd::ChildLogPtr& log : logs) {
        report.rows.push_back(qd::MakeRow(*log, report.modeTitle, report.period, report.now));
        report.logs.push_back(log);
    }
    const std::string overview = qd::OverviewTable(report.rows);
    QFile classTable(folder.filePath("Klassenuebersicht.csv"));
    if (!classTable.open(QIODevice::WriteOnly)
        || classTable.write(overview.data(), qint64(overview.size())) != qint64(overview.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(classTable.fileName()));
        return 1;
    }
    const QByteArray book = qd::ClassWorkbookBytes(report);
    QFile classBook(folder.filePath("Klassenuebersicht.xlsx"));
    if (book.isEmpty() || !classBook.open(QIODevice::WriteOnly) || classBook.write(book) != book.size()) {
        std::fprintf(stderr, "cannot write the class workbook\n");
        return 1;
    }
    std::printf("%zu children\n", report.rows.size());
    return 0;
}

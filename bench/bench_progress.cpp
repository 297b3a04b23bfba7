// The progress window opening a practice log of 100,000 records of the seven modes over five years,
// in no order (tools/SampleLog.h): reading the file, reading the records, the lines per mode thinned
// out to the window's width, the window shown and its charts drawn once. Also the plain part (records,
// choice, chart data) alone, and the table of all records.
#include "base/Platform.h"
#include "log/PracticeLog.h"
#include "teacher/Progress.h"
#include "teacher/Verlauf.h"
#include "tools/SampleLog.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const std::vector<std::string>& HundredThousandRecords()
{
    static const std::vector<std::string> records = qd::sample::SampleRecords(100000);
    return records;
}

// The records as the program stores them, in a folder of their own.
const std::string& LogFolder100k()
{
    static QTemporaryDir dir;
    static const std::string folder = [] {
        std::string bytes;
        for (const std::string& r : HundredThousandRecords())
            bytes += qd::ScrambleLogText(r) + "\r\n";
        QFile f(dir.filePath("qd.log"));
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            std::abort();
        return QFile::encodeName(dir.path()).toStdString() + "/";
    }();
    return folder;
}

void BM_ProgressWindowOpens100k(benchmark::State& state)
{
    const std::string& folder = LogFolder100k();
    qd::SetNowSource([] { return QDateTime(QDate(2025, 10, 1), QTime(12, 0)); });
    for (auto _ : state) {
        qd::TVerlauf w;
        w.ShowLogFile(folder, "qd.log");
        w.show();
        QApplication::processEvents();
        const QImage drawn = w.grab().toImage();
        benchmark::DoNotOptimize(drawn.constBits());
        state.counters["records"] = double(w.Selected().size());
    }
    qd::SetNowSource({});
}
BENCHMARK(BM_ProgressWindowOpens100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProgressChartData100k(benchmark::State& state)
{
    const auto& lines = HundredThousandRecords();
    const QDateTime now(QDate(2025, 10, 1), QTime(12, 0));
    for (auto _ : state) {
        const qd::ProgressLog log = qd::ReadProgress(lines);
        const auto titles = qd::ModeTitles(log);
        const auto chart = qd::BuildChart(qd::SelectEntries(log.entries, "", qd::Period::All, now), titles, 740, now);
        benchmark::DoNotOptimize(chart.lines.data());
    }
}
BENCHMARK(BM_ProgressChartData100k)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProgressTable100k(benchmark::State& state)
{
    const qd::ProgressLog log = qd::ReadProgress(HundredThousandRecords());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string table = qd::ProgressTable(log.entries);
        bytes = table.size();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_ProgressTable100k)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// The log viewer's table for a log of 100,000 records of the seven modes: reading order, sorting
// under the locale's collation, duplicates, blocks and grades. Arg 0: German collation, 1: the
// system's locale.
#include "exercise/SeriesRecord.h"
#include "log/Logbuch.h"

#include <QCollator>
#include <benchmark/benchmark.h>

namespace {

const std::vector<std::string>& HundredThousandRecords()
{
    static const std::vector<std::string> log = [] {
        const char* titles[] = {"Griechische Buchstaben", "Winkelarten (grafisch)", "Winkelarten (numerisch)",
                                "Winkelarten (gemischt)", "Winkel mit dem Geodreieck ablesen",
                                "falsche Winkelarten", "Winkel sch\xE4tzen"};
        std::vector<std::string> records;
        for (int i = 0; i < 100000; ++i) {
            const int k = i / 7;
            const QDateTime when(QDate(2020, 1, 1).addDays((k * 7919) % 2000), QTime(8, 0).addSecs(k % 36000));
            records.push_back(qd::SeriesRecord(when, k % 51, k % 26, (k % 900) / 10.0, titles[(i * 3) % 7], ','));
        }
        return records;
    }();
    return log;
}

void BM_LogDisplayLines100k(benchmark::State& state)
{
    const auto& log = HundredThousandRecords();
    QCollator collator(state.range(0) == 0 ? QLocale(QLocale::German, QLocale::Germany) : QLocale::system());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    size_t lines = 0;
    for (auto _ : state) {
        const auto shown = qd::LogDisplayLines(log, collator);
        lines = shown.size();
        benchmark::DoNotOptimize(shown.data());
    }
    state.counters["lines"] = double(lines);
}
BENCHMARK(BM_LogDisplayLines100k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

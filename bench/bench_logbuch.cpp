// The log viewer on large logs of the seven modes. The table alone (reading order, sorting under the
// locale's collation, duplicates, blocks and grades; arg 0: German collation, 1: the system's
// locale), and the whole filling of the window from the file as the menu item does it, for 100 and
// for 100,000 records, alone and with the window shown and drawn: the difference of the two is
// what a large log costs the child; and a page of scrolling through 100,000 records.
#include "log/Logbuch.h"
#include "log/PracticeLog.h"
#include "tools/SampleLog.h"

#include <QApplication>
#include <QCollator>
#include <QListView>
#include <QScrollBar>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

const std::vector<std::string>& HundredThousandRecords()
{
    static const std::vector<std::string> log = qd::sample::SampleRecords(100000);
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

// The log file as the writer leaves it: every record scrambled, CR LF after each.
void WriteSampleLog(const QTemporaryDir& dir, int records)
{
    std::string bytes;
    for (const std::string& r : qd::sample::SampleRecords(records))
        bytes += qd::ScrambleLogText(r) + "\r\n";
    QFile f(dir.filePath("qd.log"));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        std::abort();
}

void BM_ShowLogFile(benchmark::State& state)
{
    QTemporaryDir dir;
    WriteSampleLog(dir, int(state.range(0)));
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    qd::TLogbuch viewer;
    for (auto _ : state)
        viewer.ShowLogFile(folder, "qd.log");
}
BENCHMARK(BM_ShowLogFile)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The viewer as the menu item opens it, in process: a new window filled from the file, shown and
// its rows in sight drawn, then closed; what tools/perf-viewer.sh times through the X server.
void BM_OpenLogViewer(benchmark::State& state)
{
    QTemporaryDir dir;
    WriteSampleLog(dir, int(state.range(0)));
    const std::string folder = QFile::encodeName(dir.path()).toStdString() + "/";
    for (auto _ : state) {
        qd::TLogbuch viewer;
        viewer.ShowLogFile(folder, "qd.log");
        viewer.show();
        QApplication::processEvents();
        viewer.Memo1->viewport()->repaint();
        viewer.hide();
    }
}
BENCHMARK(BM_OpenLogViewer)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

namespace {

// One page down in the viewer showing 100,000 records, drawn at once: what each step of scrolling
// costs (a frame is 16 ms).
void BM_ScrollLogViewer100k(benchmark::State& state)
{
    QTemporaryDir dir;
    WriteSampleLog(dir, 100000);
    qd::TLogbuch viewer;
    viewer.ShowLogFile(QFile::encodeName(dir.path()).toStdString() + "/", "qd.log");
    viewer.show();
    QApplication::processEvents();
    QScrollBar* bar = viewer.Memo1->verticalScrollBar();
    for (auto _ : state) {
        bar->setValue(bar->value() + bar->pageStep() >= bar->maximum() ? 0 : bar->value() + bar->pageStep());
        viewer.Memo1->viewport()->repaint();
    }
    state.counters["rows"] = double(viewer.Memo1->model()->rowCount());
}
BENCHMARK(BM_ScrollLogViewer100k)->Unit(benchmark::kMillisecond);

} // namespace

// A class folder into which pupils have put logs made to hurt the teacher's program, beside ordinary
// children: one child's log of 200,000 records each with a title of its own (12 MB), one of 64 MiB of
// nothing but line ends (as large as a log may be). Measured: the class overview opened and read
// whole, its workbook saved, its PDF saved, each with the process's peak memory (VmHWM) while it ran.
#include "base/Platform.h"
#include "exercise/SeriesRecord.h"
#include "log/PracticeLog.h"
#include "teacher/ClassOverview.h"
#include "teacher/Klassenuebersicht.h"
#include "tools/SampleLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

namespace {

constexpr int kOrdinaryChildren = 24;
constexpr int kOrdinaryRecords = 2000;
constexpr int kOwnTitles = 200000;

void WriteOrDie(const QString& path, const std::string& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        std::abort();
}

const std::string& PupilClassFolder()
{
    static QTemporaryDir dir(QDir::tempPath() + "/qd-pupils-XXXXXX");
    static const std::string folder = [] {
        const QString root = dir.path() + "/";
        std::string ordinary;
        for (const std::string& record : qd::sample::SampleRecords(kOrdinaryRecords))
            ordinary += qd::ScrambleLogText(record) + "\r\n";
        for (int i = 1; i <= kOrdinaryChildren; ++i) {
            const QString child = root + QString("Kind %1").arg(i, 2, 10, QChar('0'));
            QDir().mkpath(child);
            WriteOrDie(child + "/qd.log", ordinary);
        }
        std::string titles;
        const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
        for (int i = 0; i < kOwnTitles; ++i) {
            char title[32];
            std::snprintf(title, sizeof title, "Titel %06d", i);
            titles += qd::ScrambleLogText(qd::SeriesRecord(start.addSecs(i * 60), 10, 2, 3.5, title, ',')) + "\r\n";
        }
        QDir().mkpath(root + "Titel");
        WriteOrDie(root + "Titel/qd.log", titles);
        QDir().mkpath(root + "Zeilen");
        WriteOrDie(root + "Zeilen/qd.log", std::string(size_t(qd::kMaxChildLogBytes), '\n'));
        return QFile::encodeName(root).toStdString();
    }();
    return folder;
}

// The peak of resident memory is set back to what is resident now, so that VmHWM afterwards is the
// peak of what ran in between.
void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_PupilLogsClassFolder(benchmark::State& state)
{
    const std::string& folder = PupilClassFolder();
    qd::SetNowSource([] { return QDateTime(QDate(2025, 10, 1), QTime(12, 0)); });
    QTemporaryDir out;
    QString answer;
    qd::SetSaveFileHandler([&answer](qd::SaveFileRequest&) { return answer; });
    qd::SetMessageHandler([](const qd::MessageBoxRequest&) { std::abort(); });
    for (auto _ : state) {
        ResetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        qd::TKlassenuebersicht w;
        w.ShowClassFolder(folder);
        w.show();
        while (w.Reading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QApplication::processEvents();
        state.counters["open_s"] = clock.nsecsElapsed() / 1e9;
        state.counters["open_peak_MB"] = PeakMegabytes();

        ResetPeakMemory();
        answer = out.filePath("klasse.xlsx");
        clock.restart();
        if (!w.SaveTable())
            std::abort();
        state.counters["workbook_s"] = clock.nsecsElapsed() / 1e9;
        state.counters["workbook_peak_MB"] = PeakMegabytes();

        ResetPeakMemory();
        answer = out.filePath("klasse.pdf");
        clock.restart();
        if (!w.SavePdf())
            std::abort();
        state.counters["pdf_s"] = clock.nsecsElapsed() / 1e9;
        state.counters["pdf_peak_MB"] = PeakMegabytes();
        state.counters["children"] = double(w.Rows().size());
    }
    qd::SetMessageHandler({});
    qd::SetSaveFileHandler({});
    qd::SetNowSource({});
}
// Each of the two pupils' logs read alone, on this thread.
void BM_PupilLogRead(benchmark::State& state)
{
    const std::string& folder = PupilClassFolder();
    const char* name = state.range(0) == 0 ? "Titel" : "Zeilen";
    for (auto _ : state) {
        ResetPeakMemory();
        const qd::ChildLog child = qd::ReadChild(folder, name);
        state.counters["peak_MB"] = PeakMegabytes();
        state.counters["damaged"] = child.damaged;
    }
    state.SetLabel(name);
}
BENCHMARK(BM_PupilLogRead)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK(BM_PupilLogsClassFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

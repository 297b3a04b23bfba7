// The class overview over a class of 30 children with 10,000 series records each (the sample records
// of tools/SampleLog.h, written through the program's own log writer): the window opened, every log
// read in parallel, the table and the matrix of children and modes filled and drawn once (also with
// the matrix the view shown). Also the logs read one after the other on one
// thread, and the rows made again for another choice of mode (what a change of the choice costs).
#include "base/Platform.h"
#include "teacher/ClassMatrix.h"
#include "teacher/ClassMeans.h"
#include "teacher/ClassOverview.h"
#include "teacher/Klassenuebersicht.h"
#include "log/PracticeLog.h"
#include "tools/SampleLog.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTabWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kChildren = 30;
constexpr int kRecords = 10000;

// The class folder, made once: the first child's log appended record by record by the log writer
// (on a memory file system where there is one, as each append syncs), the others copies of it.
const std::string& ClassFolder()
{
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? "/dev/shm/qd-class-XXXXXX" : QDir::tempPath() + "/qd-class-XXXXXX");
    static const std::string folder = [] {
        const std::string root = QFile::encodeName(dir.path()).toStdString() + "/";
        const std::string first = root + "Kind 01/";
        QDir().mkpath(QString::fromStdString(first));
        qd::SetMessageHandler([](const qd::MessageBoxRequest&) { std::abort(); });
        for (const std::string& record : qd::sample::SampleRecords(kRecords))
            qd::AppendLogLine(first, "qd.log", record);
        qd::SetMessageHandler({});
        for (int i = 2; i <= kChildren; ++i) {
            const QString child = QString::fromStdString(root) + QString("Kind %1").arg(i, 2, 10, QChar('0'));
            QDir().mkpath(child);
            if (!QFile::copy(QString::fromStdString(first + "qd.log"), child + "/qd.log"))
                std::abort();
        }
        return root;
    }();
    return folder;
}

void BM_ClassOverviewOpens30x10k(benchmark::State& state)
{
    const std::string& folder = ClassFolder();
    qd::SetNowSource([] { return QDateTime(QDate(2025, 10, 1), QTime(12, 0)); });
    for (auto _ : state) {
        qd::TKlassenuebersicht w;
        w.ShowClassFolder(folder);
        w.show();
        while (w.Reading())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const QImage drawn = w.grab().toImage();
        benchmark::DoNotOptimize(drawn.constBits());
        w.Views->setCurrentIndex(1);
        const QImage matrix = w.grab().toImage();
        benchmark::DoNotOptimize(matrix.constBits());
        state.counters["children"] = double(w.Rows().size());
        state.counters["matrix rows"] = double(w.MatrixRows().size());
        state.counters["series"] = double(w.Rows().empty() ? 0 : w.Rows().front().series);
    }
    qd::SetNowSource({});
}
BENCHMARK(BM_ClassOverviewOpens30x10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_ClassOverviewReadOneByOne30x10k(benchmark::State& state)
{
    const std::string& folder = ClassFolder();
    for (auto _ : state) {
        size_t entries = 0;
        for (const std::string& name : qd::ChildFolders(folder))
            entries += qd::ReadChild(folder, name).entries.size();
        state.counters["records"] = double(entries);
    }
}
BENCHMARK(BM_ClassOverviewReadOneByOne30x10k)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ClassOverviewRowsForAMode30x10k(benchmark::State& state)
{
    const std::string& folder = ClassFolder();
    std::vector<qd::ChildLog> logs;
    for (const std::string& name : qd::ChildFolders(folder))
        logs.push_back(qd::ReadChild(folder, name));
    const QDateTime now(QDate(2025, 10, 1), QTime(12, 0));
    for (auto _ : state) {
        std::vector<qd::ClassRow> rows;
        for (const qd::ChildLog& log : logs)
            rows.push_back(qd::MakeRow(log, "Winkel sch\xE4tzen", qd::Period::Last30Days, now));
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_ClassOverviewRowsForAMode30x10k)->Unit(benchmark::kMillisecond)->Iterations(20);

// What the class as a whole costs when its view is shown: the matrix's rows and the weekly class means.
void BM_ClassMatrixAndWeeklyMeans30x10k(benchmark::State& state)
{
    const std::string& folder = ClassFolder();
    std::vector<qd::ChildLogPtr> logs;
    for (const std::string& name : qd::ChildFolders(folder))
        logs.push_back(std::make_shared<const qd::ChildLog>(qd::ReadChild(folder, name)));
    const QDateTime now(QDate(2025, 10, 1), QTime(12, 0));
    for (auto _ : state) {
        std::vector<qd::MatrixRow> rows;
        for (const qd::ChildLogPtr& log : logs)
            rows.push_back(qd::MakeMatrixRow(*log, qd::Period::All, now));
        const auto means = qd::WeeklyClassMeans(logs, "", qd::Period::All, now);
        benchmark::DoNotOptimize(rows.data());
        state.counters["weeks"] = double(means.empty() ? 0 : means.front().weeks.size());
    }
}
BENCHMARK(BM_ClassMatrixAndWeeklyMeans30x10k)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

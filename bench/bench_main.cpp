// Benchmark entry: a QApplication on Qt's offscreen platform (text drawing needs fonts), then
// every benchmark of the bench/ files. The benchmark files themselves define no main().
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The records that the log writer keeps until they stand in the log go to a folder of the run's
    // own, not into the home of whoever measures; in memory where there is such a file system, as
    // each record kept is synced.
    QTemporaryDir state(QDir("/dev/shm").exists() ? "/dev/shm/qd-state-XXXXXX" : QDir::tempPath() + "/qd-state-XXXXXX");
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Reading the configuration file when it is large: many lines after a long value (the value is
// cleaned after each line) and one huge line before a huge value. The tests only check that these
// grow linearly; the times themselves are here.
#include "log/MyTools.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

std::string WriteConfig(const QTemporaryDir& dir, const std::string& bytes)
{
    const QString path = dir.filePath("bench.cfg");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return {};
    return QFile::encodeName(path).toStdString();
}

// range(0) lines after a value of as many bytes.
void BM_ReadConfigManyLines(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::string text = "LogFilePath=" + std::string(n, 'a') + "\r\n";
    for (int i = 0; i < n; ++i)
        text += "Key" + std::to_string(i) + " = value (" + std::to_string(i) + ")\r\n";
    text += "MinimumLog=0012\r\n";
    QTemporaryDir dir;
    const std::string path = WriteConfig(dir, text);
    for (auto _ : state)
        benchmark::DoNotOptimize(qd::ReadConfigValue(path, "LogFilePath"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadConfigManyLines)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A line of range(0) bytes without "=", then a value of as many bytes.
void BM_ReadConfigHugeLines(benchmark::State& state)
{
    const size_t n = size_t(state.range(0));
    const std::string text = std::string(n, 'k') + "\nLogFilePath=" + std::string(n, 'v') + "\n";
    QTemporaryDir dir;
    const std::string path = WriteConfig(dir, text);
    for (auto _ : state)
        benchmark::DoNotOptimize(qd::ReadConfigValue(path, "LogFilePath"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadConfigHugeLines)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

} // namespace

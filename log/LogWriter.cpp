#include "log/LogWriter.h"

#include "base/Platform.h"
#include "log/Ansi.h"
#include "log/PracticeLog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace qd {
namespace {

// How often the window's thread looks whether an append has ended.
constexpr int kLookIntervalMs = 20;

// What the append's thread and the window's thread share; each holds it as long as it needs it.
struct Shared {
    std::atomic<bool> abandoned{false};
    std::atomic<bool> done{false};
    LogAppendResult result;   // written by the thread before `done`, read after it
};

std::atomic<int> writersRunning{0};
int unreported = 0;   // the window's thread only
bool ending = false;   // ... and the program is ending: nobody answers any more
std::function<bool()>& Answering()   // the window's thread only
{
    static std::function<bool()> answering;
    return answering;
}

void Report(const LogAppendResult& result)
{
    MessageBoxRequest r;
    r.caption = QCoreApplication::applicationName();
    if (result.kind == LogAppendResult::Failed) {
        // as the program reports an unexpected error
        r.text = QString::fromLocal8Bit(std::system_error(result.error, std::generic_category(), result.path).what());
        r.icon = QMessageBox::Critical;
    } else
        r.text = FromAnsi("Fehler beim Schreiben der Logdatei!");
    ShowMessageBox(r);
}

} // namespace

void AppendLogLineInBackground(const std::string& folder, const std::string& fileName, const std::string& record)
{
    if (!QCoreApplication::instance()) {   // no event loop to report to: a tool's single append
        AppendLogLine(folder, fileName, record);
        return;
    }
    auto shared = std::make_shared<Shared>();
    std::shared_ptr<LogFileSteps> steps = CurrentLogFileSteps();
    ++writersRunning;
    std::thread([shared, steps, folder, fileName, record] {
        shared->result = WriteLogLine(*steps, folder, fileName, record, &shared->abandoned);
        shared->done = true;
        --writersRunning;
    }).detach();

    ++unreported;
    const uint32_t started = TickCount();
    auto* look = new QTimer(QCoreApplication::instance());
    look->setInterval(kLookIntervalMs);
    std::optional<LogAppendResult> outcome;
    QObject::connect(look, &QTimer::timeout, look, [look, shared, started, outcome]() mutable {
        if (!outcome) {
            const bool done = shared->done;
            if (!done && TickCount() - started < kLogPatienceMs)
                return;
            if (!done)
                shared->abandoned = true;   // whatever it ends with is not reported again
            outcome = done ? shared->result : LogAppendResult{};
        }
        // The message waits while the child answers: a box over an exercise would take the Enter
        // typed for the answer, and its time would count as thinking time.
        if (outcome->kind != LogAppendResult::Written && !ending && Answering() && Answering()())
            return;
        look->stop();
        look->deleteLater();
        --unreported;
        if (outcome->kind != LogAppendResult::Written)
            Report(*outcome);
    });
    look->start();
}

void WriteKeptLogLinesInBackground(const std::string& folder, const std::string& fileName)
{
    std::shared_ptr<LogFileSteps> steps = CurrentLogFileSteps();
    ++writersRunning;
    std::thread([steps, folder, fileName] {
        WriteKeptLogLines(*steps, folder, fileName);
        --writersRunning;
    }).detach();
}

void SetChildAnswering(std::function<bool()> answering) { Answering() = std::move(answering); }

int LogAppendsUnreported() { return unreported; }

void ReportLogAppendsBeforeEnd()
{
    if (unreported == 0 || !QCoreApplication::instance())
        return;
    ending = true;   // an exercise window left open as the event loop ended holds back no message
    // The appends' own looks report them; each gives up after the patience at the latest.
    QEventLoop loop;
    QTimer check;
    check.setInterval(kLookIntervalMs);
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop] {
        if (unreported == 0)
            loop.quit();
    });
    check.start();
    loop.exec();
    ending = false;
}

int LogWritersRunning() { return writersRunning; }

void EndProgramIfLogWriterStuck(int code)
{
    // A record that is just being written gets a moment to be finished whole.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (writersRunning > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (writersRunning == 0)
        return;
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace qd

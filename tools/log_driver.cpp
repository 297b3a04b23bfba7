// Plays series through the program's own exercise window and log writer, for
// tools/fileserver-check.sh, which puts the log folder on a file server (sshfs or SMB on loopback), and
// says what became of every record and how long the window ever stood still.
//
//   qd_log_driver CONFIG SERIES WRONG [--before-end CMD] [--end-program]
//
// CONFIG is a configuration file as a teacher writes it (read as with "cfg=CONFIG"). Each series of
// "Griechische Buchstaben" gets (its number modulo 49) + 1 right answers and WRONG wrong ones, so
// that its record can be told from the others by its counts; "&Ende" ends it. CMD runs (sh -c)
// just before each "&Ende". Prints one line per series,
//   series N right R wrong W outcome written|message|other after_ms T
// (T: from "&Ende" to the outcome), then "freeze_ms F end_freeze_ms E messages M": the longest time
// the window's event loop did not run once the first exercise was on screen, and the same counted
// only from each "&Ende" to its outcome (the summary and the log's part). As the program does, it
// first writes the records kept from an earlier run (a run is a "start" of the program on this
// machine: $XDG_STATE_HOME says where its kept records are). With --end-program it then ends as the
// program does after its event loop, leaving a stuck append behind; without, it waits up to 30 s for
// the log's threads, as a program that runs on would give them that time.

#include "base/Platform.h"
#include "exercise/Aufgabe.h"
#include "exercise/SeriesRecord.h"
#include "exercise/aufgaben.h"
#include "log/Ansi.h"
#include "log/LogFile.h"
#include "log/LogWriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

using namespace qd;

namespace {

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

int ButtonFor(TForm2& form, bool right)
{
    for (int i = 1; i <= form.S.ButtonCount; ++i)
        if ((Aufgabe.Answer == GreekKeys[i - 1]) == right)
            return i;
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s CONFIG SERIES WRONG [--before-end CMD] [--end-program]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int seriesCount = std::atoi(argv[2]);
    const int wrong = std::clamp(std::atoi(argv[3]), 0, 24);
    std::string beforeEnd;
    bool endProgram = false;
    for (int i = 4; i < argc; ++i) {
        if (std::strcmp(argv[i], "--before-end") == 0 && i + 1 < argc)
            beforeEnd = argv[++i];
        else if (std::strcmp(argv[i], "--end-program") == 0)
            endProgram = true;
    }
    LoadConfiguration({std::string("cfg=") + argv[1]}, argv[0]);
    MinimumLog = 0;

    QApplication app(argc, argv);
    app.setApplicationName("Quindaro");
    int messages = 0, otherBoxes = 0;
    SetMessageHandler([&](const MessageBoxRequest& r) {
        if (ToAnsi(r.text) == "Fehler beim Schreiben der Logdatei!")
            ++messages;
        else if (!r.text.contains("falsch"))   // the wrong-answer boxes are part of the play
            ++otherBoxes, std::printf("box: %s\n", r.text.toLocal8Bit().constData());
    });

    // The heartbeat: the longest gap between two of its beats is the longest freeze.
    QElapsedTimer clock;
    clock.start();
    // longestAtEnd counts only from each "&Ende" to its outcome: the log's part.
    qint64 lastBeat = 0, longest = 0, longestAtEnd = 0;
    bool atEnd = false;
    QTimer beat;
    beat.setInterval(5);
    QObject::connect(&beat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - lastBeat);
        if (atEnd)
            longestAtEnd = std::max(longestAtEnd, now - lastBeat);
        lastBeat = now;
    });
    beat.start();

    if (LogEnabled)
        WriteKeptLogLinesInBackground(LogFolder, "qd.log");

    QWidget title;
    TForm2 form(&title);
    form.SeriesEnded = WriteSeriesRecord;
    for (int n = 0; n < seriesCount; ++n) {
        Aufgabe.Mode = ModeGreek;
        form.WindowInit();
        form.SetCaption(ModeTitle(ModeGreek));
        form.show();
        WaitFor([&] { return form.PaintCount() > 0 && !form.S.NextPending; }, 10000);
        if (n == 0) {   // the program's own start (fonts, pictures) is no freeze of the log's making
            longest = 0;
            lastBeat = clock.elapsed();
        }
        const int right = n % 49 + 1;
        // Events are handled between the clicks, as between a child's clicks.
        auto answer = [&](bool isRight) {
            form.AnswerButton(ButtonFor(form, isRight))->click();
            QCoreApplication::processEvents();
        };
        for (int k = 0; k < right; ++k)
            answer(true);
        // A wrong answer counts once per exercise; the right one after it brings the next exercise.
        for (int k = 0; k < wrong; ++k) {
            answer(false);
            answer(true);
        }
        if (!beforeEnd.empty()) {
            std::fflush(stdout);
            if (std::system(beforeEnd.c_str()) != 0)
                std::printf("note: the command before the end failed\n");
            lastBeat = clock.elapsed();   // the command's own time is no freeze of the window
        }
        const int messagesBefore = messages, othersBefore = otherBoxes;
        const qint64 ended = clock.elapsed();
        lastBeat = ended;   // the click's own time counts
        atEnd = true;
        form.BEnde->click();
        WaitFor([] { return LogAppendsUnreported() == 0; }, 60000);
        const qint64 after = clock.elapsed() - ended;
        QCoreApplication::processEvents();
        atEnd = false;
        const char* outcome = messages > messagesBefore ? "message" : otherBoxes > othersBefore ? "other" : "written";
        if (LogAppendsUnreported() != 0)
            outcome = "unreported";
        std::printf("series %d right %d wrong %d outcome %s after_ms %lld\n", n + 1, right, wrong, outcome,
                    static_cast<long long>(after));
        std::fflush(stdout);
        form.BilanzOk->click();
        WaitFor([&] { return !form.isVisible(); }, 5000);
    }
    QCoreApplication::processEvents();
    std::printf("freeze_ms %lld end_freeze_ms %lld messages %d writers_running %d\n", static_cast<long long>(longest),
                static_cast<long long>(longestAtEnd), messages, LogWritersRunning());
    std::fflush(stdout);
    if (endProgram)
        EndProgramIfLogWriterStuck(0);
    else
        WaitFor([] { return LogWritersRunning() == 0; }, 30000);
    return 0;
}

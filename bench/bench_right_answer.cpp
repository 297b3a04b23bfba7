// A right answer in the exercise window, as the child's click sets it off: judging, the praise word
// in a random readable font, the start of the reward animation, and the next exercise drawn and
// painted. One frame is 16 ms. The counter "families" says how many fonts for Latin writing are
// installed (tools/bench-fonts.sh runs it with a desktop's fonts and with few).
#include "base/Platform.h"
#include "exercise/Aufgabe.h"
#include "exercise/aufgaben.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPushButton>
#include <benchmark/benchmark.h>

namespace {

void BM_RightAnswerStep(benchmark::State& state)
{
    using namespace qd;
    SetScreenSize({800, 600});
    SetMessageHandler([](const MessageBoxRequest&) {});
    QWidget title;
    TForm2 form(&title);
    auto open = [&] {
        Aufgabe.Mode = ModeKindsDrawn;
        form.WindowInit();
        form.SetCaption(ModeTitle(ModeKindsDrawn));
        form.show();
        while (form.PaintCount() == 0 || form.S.NextPending)
            QApplication::processEvents();
    };
    open();
    for (auto _ : state) {
        if (form.S.RightCount == 49) {   // the 50th would end the series
            state.PauseTiming();
            form.close();
            open();
            state.ResumeTiming();
        }
        form.AnswerButton(std::stoi(Aufgabe.Answer))->click();
        QApplication::processEvents();   // the window shows the new exercise
    }
    form.close();
    state.counters["families"] = double(QFontDatabase::families(QFontDatabase::Latin).size());
    SetMessageHandler({});
    SetScreenSize({});
}
BENCHMARK(BM_RightAnswerStep)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

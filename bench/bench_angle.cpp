// Time of one angle picture, and of an angle with an estimate over it, on the drawing area of the
// small layout (413 x 316). Both run inside a click or key handler, so they must stay far below
// one frame (16 ms).
#include "exercise/AngleDrawing.h"

#include <benchmark/benchmark.h>

#include <QImage>

namespace {

QImage DrawingArea()
{
    QImage img(413, 316, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

void BM_ZeichneWinkel(benchmark::State& state)
{
    QImage img = DrawingArea();
    qd::Canvas c(img);
    int angle = 5, turn = 1;
    for (auto _ : state) {
        qd::ZeichneWinkelOn(c, 413, 316, angle, turn, "a");
        benchmark::DoNotOptimize(img.constBits());
        angle = angle % 360 + 7;
        turn = turn % 8 + 1;
    }
}
BENCHMARK(BM_ZeichneWinkel)->Unit(benchmark::kMicrosecond);

void BM_ZeichneWinkelMitSchaetzung(benchmark::State& state)
{
    QImage img = DrawingArea();
    qd::Canvas c(img);
    int angle = 5, turn = 1, estimate = 0;
    for (auto _ : state) {
        qd::ZeichneWinkelOn(c, 413, 316, angle, turn, "a");
        qd::ZeichneSchaetzungOn(c, 413, 316, turn, std::to_string(estimate));
        benchmark::DoNotOptimize(img.constBits());
        angle = angle % 360 + 7;
        turn = turn % 8 + 1;
        estimate = (estimate + 37) % 400;
    }
}
BENCHMARK(BM_ZeichneWinkelMitSchaetzung)->Unit(benchmark::kMicrosecond);

} // namespace

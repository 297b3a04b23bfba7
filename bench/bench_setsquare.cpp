// Timing of the set square view: a whole DrawGeoOn at 471 x 330 for a band picture (variant 1) and a
// square one (variant 6), and the loading of one picture.
#include "exercise/SetSquare.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

void BM_DrawGeoOn(benchmark::State& state)
{
    const int variant = int(state.range(0));
    QImage img(471, 330, QImage::Format_RGB32);
    qd::Canvas c(img);
    qd::GeoPicture((variant + 1) / 2);   // the pictures are loaded once; time the drawing only
    for (auto _ : state) {
        img.fill(QColor(192, 192, 192));
        qd::DrawGeoOn(c, 471, 330, variant, 35);
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_DrawGeoOn)->Arg(1)->Arg(6)->Unit(benchmark::kMicrosecond);

void BM_LoadGeoPicture(benchmark::State& state)
{
    QFile f(":/geo/Geo3.wmf");
    f.open(QIODevice::ReadOnly);
    const QByteArray data = f.readAll();
    qd::PlaceableMetafile mf;
    for (auto _ : state)
        benchmark::DoNotOptimize(mf.Load(data));
}
BENCHMARK(BM_LoadGeoPicture)->Unit(benchmark::kMicrosecond);

} // namespace

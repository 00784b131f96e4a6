// zarvo-editor-bench: the limiter's editor drawn headless, at 1× and at 2× (the argument is the
// display scale in hundredths). One full draw pass of the whole picture, the redraw of one
// changed knob (its area only), the window timer's idle step when nothing changed, a step that
// moves the reduction meter, the pictures made for a display scale the first time an editor
// draws at it; the full draw at sizes the user dragged the window to (1.6× and 3×) and one step
// of such a drag (a new size, its pictures made, the whole picture drawn).
#include "editor/IGraphics.h"
#include "plugin/ZarvoLimiter.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
// The plug-in object with its editor at a display scale, released at the end of a benchmark.
struct Limiter
{
    explicit Limiter(const benchmark::State& state)
        : plug(new ZarvoLimiter()), editor(*dynamic_cast<IGraphics*>(plug->Editor()))
    {
        editor.SetScaleFactor(state.range(0) / 100.0);
    }
    ~Limiter() { plug->release(); }
    ZarvoLimiter* plug;
    IGraphics& editor;
};

const IRectangle kAll(0, 0, 369, 100);

void FullRedraw(benchmark::State& state)
{
    Limiter limiter(state);
    limiter.editor.DrawArea(kAll); // fonts found, glyphs cached
    for (auto _ : state)
        benchmark::DoNotOptimize(limiter.editor.DrawArea(kAll));
}
BENCHMARK(FullRedraw)->Arg(100)->Arg(200);

void KnobRedraw(benchmark::State& state)
{
    Limiter limiter(state);
    limiter.editor.DrawArea(kAll);
    double x = 0.0;
    for (auto _ : state)
    {
        // A new Threshold value from the host, then the timer step that draws it.
        x = x < 1.0 ? x + 0.01 : 0.0;
        limiter.editor.SetControlsFromParam(ZarvoLimiter::kThreshold, x, true);
        IRectangle area;
        if (limiter.editor.CollectDirtyArea(area))
            limiter.editor.DrawArea(area);
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(KnobRedraw)->Arg(100)->Arg(200);

void IdleTick(benchmark::State& state)
{
    Limiter limiter(state);
    for (int pass = 0; pass < 2; ++pass)
        limiter.editor.DrawArea(kAll);
    double now = 0.0;
    for (auto _ : state)
    {
        // The meter takes its (empty) reading and stays at rest; nothing is dirty.
        limiter.editor.TimerTick(now += 0.04);
        IRectangle area;
        benchmark::DoNotOptimize(limiter.editor.CollectDirtyArea(area));
    }
}
BENCHMARK(IdleTick)->Arg(100)->Arg(200);

// A tick while audio keeps the meter moving: the reading taken, the ballistics, the redraw of
// the meter's area alone.
void MeterTick(benchmark::State& state)
{
    Limiter limiter(state);
    limiter.editor.DrawArea(kAll);
    double now = 0.0;
    long tick = 0;
    for (auto _ : state)
    {
        // 3 to 11 dB of reduction, as 1 − gain.
        const double db = 3.0 + static_cast<double>(tick++ % 9);
        limiter.plug->ReductionMeter()->Publish(static_cast<float>(1.0 - std::pow(10.0, -db / 20)));
        limiter.editor.TimerTick(now += 0.04);
        IRectangle area;
        if (limiter.editor.CollectDirtyArea(area))
            limiter.editor.DrawArea(area);
        benchmark::DoNotOptimize(area);
    }
}
BENCHMARK(MeterTick)->Arg(100)->Arg(200);

// The first draw at a scale between the drawn sizes: the background and the knob strip reduced
// from the next larger pictures (those stay loaded, as in a host that opened an editor before),
// then let go again. At 125 and 250 hundredths.
void PicturesForANewScale(benchmark::State& state)
{
    Limiter limiter(state);
    IGraphics& editor = limiter.editor;
    editor.DrawArea(kAll);
    for (auto _ : state)
    {
        editor.ReleaseScaledPictures();
        editor.DrawArea(kAll);
    }
}
BENCHMARK(PicturesForANewScale)->Arg(125)->Arg(250)->Unit(benchmark::kMillisecond);

// The full draw pass at a size the user dragged the window to (the argument is the window's
// width: 590 is 1.6×, 1107 is 3×).
void FullRedrawAtUserSize(benchmark::State& state)
{
    Limiter limiter(state);
    const int width = static_cast<int>(state.range(0));
    limiter.editor.SetUserSize(width, static_cast<int>(std::lround(width * 100.0 / 369.0)));
    limiter.editor.DrawArea(kAll);
    for (auto _ : state)
        benchmark::DoNotOptimize(limiter.editor.DrawArea(kAll));
}
BENCHMARK(FullRedrawAtUserSize)->Arg(590)->Arg(1107);

// One step of a drag of the window's edge: the editor takes a size it has not drawn at (the
// argument's width and the 99 above it, each once in 100 steps, so its pictures are made anew
// from the drawn ones), then the whole picture is drawn at it. From 1.36×, 2.71× and 3.79×.
void ResizeToANewSize(benchmark::State& state)
{
    Limiter limiter(state);
    limiter.editor.SetScaleFactor(1.0);
    limiter.editor.DrawArea(kAll);
    int step = 0;
    for (auto _ : state)
    {
        const int width = static_cast<int>(state.range(0)) + step++ % 100;
        limiter.editor.SetUserSize(width, static_cast<int>(std::lround(width * 100.0 / 369.0)));
        benchmark::DoNotOptimize(limiter.editor.DrawArea(kAll));
    }
}
BENCHMARK(ResizeToANewSize)->Arg(502)->Arg(1000)->Arg(1376)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IGraphics::ReleaseCaches();
    return 0;
}

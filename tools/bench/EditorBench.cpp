// zarvo-editor-bench: the limiter's editor drawn headless. One full draw pass of the whole
// 369 x 100 picture, the redraw of one changed knob (its area only), and the window timer's
// idle step when nothing changed.
#include "editor/IGraphics.h"
#include "plugin/ZarvoLimiter.h"

#include <benchmark/benchmark.h>

namespace
{
// The plug-in object with its editor, released at the end of a benchmark.
struct Limiter
{
    Limiter() : plug(new ZarvoLimiter()), editor(*dynamic_cast<IGraphics*>(plug->Editor())) {}
    ~Limiter() { plug->release(); }
    ZarvoLimiter* plug;
    IGraphics& editor;
};

void FullRedraw(benchmark::State& state)
{
    Limiter limiter;
    const IRectangle all(0, 0, 369, 100);
    limiter.editor.DrawArea(all); // fonts found, glyphs cached
    for (auto _ : state)
        benchmark::DoNotOptimize(limiter.editor.DrawArea(all));
}
BENCHMARK(FullRedraw);

void KnobRedraw(benchmark::State& state)
{
    Limiter limiter;
    limiter.editor.DrawArea(IRectangle(0, 0, 369, 100));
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
BENCHMARK(KnobRedraw);

void IdleTick(benchmark::State& state)
{
    Limiter limiter;
    for (int pass = 0; pass < 2; ++pass)
        limiter.editor.DrawArea(IRectangle(0, 0, 369, 100));
    for (auto _ : state)
    {
        IRectangle area;
        benchmark::DoNotOptimize(limiter.editor.CollectDirtyArea(area));
    }
}
BENCHMARK(IdleTick);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    IGraphics::ReleaseCaches();
    return 0;
}

// lice-bench: what one full redraw of the editor costs the kit. The background copied, five knob
// frames blended by alpha and four value texts drawn, onto a 369 × 100 system bitmap; and each
// part alone. Native only; neither installed nor a test.
#include "editor/lice/LICE.h"

#include <benchmark/benchmark.h>

namespace
{
struct Editor
{
    std::unique_ptr<LICE_MemBitmap> background = LICE_LoadPNGFromResource(nullptr, 101);
    std::unique_ptr<LICE_MemBitmap> knob = LICE_LoadPNGFromResource(nullptr, 102);
    LICE_SysBitmap surface{369, 100};
    LICE_CachedFont font;

    Editor()
    {
        font.SetFromHFont(LICE_CreateSystemFont(10, 0, 0, 700, false, 0, "Verdana"), 0x600);
        font.SetTextColor(0xff000000);
    }
    void Background() { LICE_Blit(&surface, background.get(), 0, 0, {0, 0, 369, 100}, 1.0f, 0); }
    void Knobs()
    {
        for (int i = 0; i < 5; ++i)
            LICE_Blit(&surface, knob.get(), 25 + 69 * i, 26, {0, 43 * 13, 43, 43 * 14}, 1.0f,
                      LICE_BLIT_USE_ALPHA);
    }
    void Texts()
    {
        const int columns[] = {25, 94, 163, 301};
        for (int x : columns)
        {
            LICE_Rect box{x, 70, x + 43, 90};
            font.DrawText(&surface, "10.0 ms", -1, &box, LICE_DT_NOCLIP | LICE_DT_CENTER);
        }
    }
    void Full()
    {
        Background();
        Knobs();
        Texts();
    }
};

// One part of the redraw, or all of it, again and again onto the same surface.
void Redraw(benchmark::State& state, void (Editor::*part)())
{
    Editor editor;
    for (auto _ : state)
    {
        (editor.*part)();
        benchmark::DoNotOptimize(editor.surface.Bits()[0]);
    }
}
BENCHMARK_CAPTURE(Redraw, FullRedraw, &Editor::Full);
BENCHMARK_CAPTURE(Redraw, BackgroundCopy, &Editor::Background);
BENCHMARK_CAPTURE(Redraw, FiveKnobsByAlpha, &Editor::Knobs);
BENCHMARK_CAPTURE(Redraw, FourValueTexts, &Editor::Texts);
} // namespace

BENCHMARK_MAIN();

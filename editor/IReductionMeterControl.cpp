/*
 * Turns readings from a shared source into a decaying bar and a held peak mark. OnTimerTick and
 * ShowReading both set level and peak, keeping peak at or above level, then call Update, which
 * marks the control dirty if the rounded pixel positions changed. Draw only paints the current
 * state.
 */
#include "editor/IReductionMeterControl.h"

#include "editor/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The lit bar: the accent amber, a lighter top line; the peak mark in a pale amber.
constexpr IColorArgb kBar{255, 242, 154, 46};
constexpr IColorArgb kBarTop{255, 250, 196, 120};
constexpr IColorArgb kMark{255, 255, 236, 200};
// The mark is this wide, in layout pixels, centred on its reduction.
constexpr double kMarkWidth = 1.0;
} // namespace

IReductionMeterControl::IReductionMeterControl(IPlugBase* plug,
                                               std::shared_ptr<IPeakMeterValue> source)
    : IControl(plug, IReductionMeterScale::Area()), meter(std::move(source))
{
}

bool IReductionMeterControl::Draw(IGraphics& graphics)
{
    const IRectangle groove = IReductionMeterScale::Groove();
    if (level > 0.0)
    {
        const double end = IReductionMeterScale::Position(level);
        graphics.FillArea(groove.left, groove.top, end, groove.bottom, kBar);
        graphics.FillArea(groove.left, groove.top, end, groove.top + 0.5, kBarTop);
    }
    if (peak > 0.0)
    {
        // The centre stops half a mark short of the groove's right edge, so a full-scale peak
        // isn't drawn past it.
        const double x =
            std::min(IReductionMeterScale::Position(peak), groove.right - kMarkWidth / 2.0);
        graphics.FillArea(x - kMarkWidth / 2.0, groove.top, x + kMarkWidth / 2.0, groove.bottom,
                          kMark);
    }
    return true;
}

bool IReductionMeterControl::HitTest(int, int) const
{
    return false;
}

void IReductionMeterControl::OnTimerTick(double seconds)
{
    // The first tick has no predecessor and a clock stepping back gives a negative difference;
    // both count as 0, so the fall can't raise the bar.
    const double elapsed = ticked ? std::max(0.0, seconds - lastTick) : 0.0;
    lastTick = seconds;
    ticked = true;
    // The reading is 1 − the block's lowest gain: 0 none, toward 1 the deepest reductions.
    const double taken = meter != nullptr ? meter->Take() : 0.0;
    // A reading of 0.5 gives about 6.02 dB. The 1e-10 floor keeps the logarithm finite and caps
    // the result at 200 dB.
    const double reading = taken > 0.0 ? -20.0 * std::log10(std::max(1.0 - taken, 1e-10)) : 0.0;
    const double fall = kFallDbPerSecond * elapsed;
    level = std::max(level - fall, std::isfinite(reading) ? reading : 0.0);
    if (level < kRestDb)
        level = 0.0;
    // Equality also restarts the hold, so it runs from the last tick on which the bar reached the
    // peak.
    if (level >= peak)
    {
        peak = level;
        peakSince = seconds;
    }
    else if (seconds - peakSince > kPeakHoldSeconds)
    {
        peak = std::max(level, peak - fall);
    }
    if (peak < kRestDb)
        peak = 0.0;
    Update();
}

void IReductionMeterControl::ShowReading(double db, double peakDb)
{
    level = db >= kRestDb ? db : 0.0;
    peak = std::max(level, peakDb >= kRestDb ? peakDb : 0.0);
    // Uses the tick clock, since OnTimerTick measures the hold against its own seconds.
    peakSince = lastTick;
    Update();
}

IReductionMeterControl::Shown IReductionMeterControl::ShownNow() const
{
    Shown shown;
    const IGraphics* graphics = Editor();
    const double scale = graphics != nullptr ? graphics->ScaleFactor() : 1.0;
    // At scale 2, position 10.3 becomes pixel 21.
    const auto pixel = [scale](double x) { return static_cast<int>(std::lround(x * scale)); };
    if (level > 0.0)
        shown.barEnd = pixel(IReductionMeterScale::Position(level));
    if (peak > 0.0)
        shown.mark = pixel(IReductionMeterScale::Position(peak));
    return shown;
}

void IReductionMeterControl::Update()
{
    const Shown now = ShownNow();
    if (now == drawn)
        return;
    drawn = now;
    MarkDirty(false);
}

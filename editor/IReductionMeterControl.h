#pragma once
#include "editor/IControl.h"
#include "editor/IReductionMeterScale.h"
#include "framework/IPeakMeterValue.h"

#include <memory>

// The gain-reduction meter in the header band (IReductionMeterScale): a lit bar along the groove
// up to the reduction shown, and a thin peak mark. The background picture holds the empty
// groove and its marks, so a meter at rest draws nothing and the editor looks as it would
// without one. It takes no mouse input.
//
// Ballistics, on each timer tick (TimerTick):
// 1. the reading the audio thread published since the last tick is taken (1 − the lowest gain
//    of those blocks, shown as −20·log10(1 − reading) dB); the bar rises to it at once,
//    otherwise falls by kFallDbPerSecond for the time since the last tick;
// 2. the peak mark jumps to any higher bar and holds for kPeakHoldSeconds, then falls at the
//    same rate, never below the bar;
// 3. below kRestDb a reading is at rest (0): nothing is drawn;
// 4. the control is marked for redraw only when the bar's end or the mark moves by a window
//    pixel, so an idle editor draws nothing.
// Without any audio the ticks still let the bar fall back to rest.
class IReductionMeterControl : public IControl
{
public:
    static constexpr double kFallDbPerSecond = 15.0;
    static constexpr double kPeakHoldSeconds = 1.5;
    static constexpr double kRestDb = 0.05;

    // source: the plug-in's reading (1 − the lowest gain), shared; may be null (the meter then
    // only shows what ShowReading sets).
    IReductionMeterControl(IPlugBase* plugin, std::shared_ptr<IPeakMeterValue> source);

    bool Draw(IGraphics& graphics) override;
    bool HitTest(int x, int y) const override;
    // [UI thread] One tick of the editor's timer at `seconds` (any steady clock).
    void OnTimerTick(double seconds) override;

    // [UI thread] Shows a reduction of db with the peak mark at peakDb (at least db), as if the
    // audio had just brought them: for pictures of the editor at work.
    void ShowReading(double db, double peakDb);
    // The bar's and the mark's reductions in dB; 0 at rest.
    double Level() const { return level; }
    double Peak() const { return peak; }

private:
    // What the next draw shows, in window pixels; redraw when it changes.
    struct Shown
    {
        int barEnd = 0;
        int mark = -1;
        bool operator==(const Shown& o) const { return barEnd == o.barEnd && mark == o.mark; }
    };
    Shown ShownNow() const;
    void Update();

    std::shared_ptr<IPeakMeterValue> meter;
    double level = 0.0;
    double peak = 0.0;
    double peakSince = 0.0;
    double lastTick = 0.0;
    bool ticked = false;
    Shown drawn;
};

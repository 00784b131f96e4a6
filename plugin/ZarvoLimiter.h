#pragma once
#include "dsp/ApplyGainFilter.h"
#include "dsp/AttackReleaseFilter.h"
#include "dsp/GainLimiterFilter.h"
#include "dsp/HostInFilter.h"
#include "dsp/HostOutFilter.h"
#include "dsp/PowerFilter.h"
#include "dsp/VolumeFilter.h"
#include "framework/IPeakMeterValue.h"
#include "vst3/IPlugVST3.h"

#include <memory>

class IGraphics;

// The class the limiter derives from: the plug-in base bound to a VST3 host.
using ZarvoLimiterBase = IPlugVST3;

// The mono peak limiter. Per sample, with x the input:
// 1. p = x² (power follower without memory);
// 2. g = the gain-table entry for p ÷ threshold (the static curve with its soft knee);
// 3. h = (1 − k) × g + k × h_previous, k the smoother's release_factor while the gain falls
//    (g < h_previous), its attack_factor while it recovers;
// 4. output = x × h × makeup volume.
// It reads input channel 0 and writes output channel 0.
//
// While an editor window is open, each block publishes its largest gain reduction, as 1 − min h
// (the meter shows −20·log10(1 − reading) dB), to the editor's meter (ReductionMeter): the
// smoothed gain before the makeup volume, so makeup is no reduction, and a bypassed block (which
// runs no chain) none. Right after a reset h fades in from 0; until it has come within 0.01 dB
// of the static gain g the block publishes 1 − min g instead, so the fade-in itself never shows
// as limiting.
//
// The binding supplies the host services; the object is reference counted (see IPlugVST3).
class ZarvoLimiter : public ZarvoLimiterBase
{
public:
    // Parameter indices.
    enum
    {
        kAttack = 0,     // ms, 0..100
        kRelease = 1,    // ms, 0..100
        kThreshold = 2,  // dB of power, −40..0
        kSoftness = 3,   // decimal exponent of the knee width, −4..0
        kMakeupGain = 4, // dB, 0..40
        kNumParams = 5,
    };
    static constexpr int kNumPresets = 2;
    // The editor: one picture with five knobs.
    static constexpr int kEditorWidth = 369;
    static constexpr int kEditorHeight = 100;

    // Defines the parameters and presets, wires the chain, tunes it for the base's sample rate
    // (44100 until the host sets one) and attaches the editor, which lives as long as the object.
    ZarvoLimiter();
    ~ZarvoLimiter() override;

    // [main thread, not processing; takes the lock] Sets every filter to the sample rate
    // truncated to whole hertz (which clears every history: the output fades in again over about
    // the Release time) and recomputes the smoother factors.
    void ResetProcessing() override;
    // [any thread; takes the lock] Applies the current value of parameter paramIdx to its filter.
    // Other indices change nothing.
    void ParameterChanged(int paramIdx) override;
    // [audio thread, lock held] Limits input channel 0 into output channel 0. The whole input
    // block is read before any output is written, so the two may be the same memory.
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override;
    // [audio thread, lock held] The same on the host's 32-bit buffers, converted inside the
    // chain's input and output filters: the samples of ProcessBlock on the widened input,
    // narrowed. Always handles the block.
    bool ProcessBlockFloat(float** inputs, float** outputs, int nFrames) override;
    // [main thread] An editor window opened or closed: the meter listens while one is open.
    void EditorOpened() override;
    void EditorClosed() override;

    // The gain-reduction reading the editor's meter shows, shared with its control.
    const std::shared_ptr<IPeakMeterValue>& ReductionMeter() const { return reductionMeter; }

protected:
    // Builds the editor: the background, the knob strip, the four text knobs (Attack, Release,
    // Threshold, Makeup Gain), the plain Softness knob and the reduction meter, in drawing order.
    std::unique_ptr<IGraphics> MakeEditor();
    // One block of either sample type through the chain, whose pointer filters take both.
    template <typename Sample> void RenderChain(const Sample* in, Sample* out, int nFrames);
    // [audio thread] The block's largest reduction to the meter (see above).
    void PublishReduction(int nFrames);

    // Made before the editor, which shares it.
    std::shared_ptr<IPeakMeterValue> reductionMeter = std::make_shared<IPeakMeterValue>();
    bool gainSettling = true; // the smoothed gain still fades in after a reset

    Zarvo::HostInFilter in_filter;
    Zarvo::PowerFilter<double> power_filter;
    Zarvo::AttackReleaseFilter<double> attack_release_filter;
    Zarvo::GainLimiterFilter<double> gain_limiter_filter;
    Zarvo::ApplyGainFilter<double> apply_gain_filter;
    Zarvo::VolumeFilter<double> volume_filter;
    Zarvo::HostOutFilter out_filter;
};

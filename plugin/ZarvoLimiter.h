#pragma once
#include "dsp/ApplyGainFilter.h"
#include "dsp/AttackReleaseFilter.h"
#include "dsp/CeilingLimiter.h"
#include "dsp/GainLimiterFilter.h"
#include "dsp/HostInFilter.h"
#include "dsp/HostOutFilter.h"
#include "dsp/PowerFilter.h"
#include "dsp/VolumeFilter.h"
#include "framework/IPeakMeterValue.h"
#include "plugin/LimiterParams.h"
#include "vst3/IPlugVST3.h"

#include <memory>
#include <vector>

class IGraphics;

// The mono peak limiter, on the binding of a plug-in format (`Binding` derives from IPlugBase
// and supplies the host services). Per sample, with x the input:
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
// The ceiling (kCeilingMode "Sample peak" or "True peak") follows the makeup volume: a lookahead
// stage (Zarvo::CeilingLimiter) that keeps every output sample, or every intersample peak, at or
// under kCeiling. It delays the output by its lookahead, which the plug-in reports as its latency
// (0 while the ceiling is off; the bypass delay line follows). While it is off the block goes
// straight from the chain to the host's buffer, as if the stage did not exist. The meter and
// the "Gain Reduction" reading (sent to the host after every block) show the total reduction:
// the chain's before makeup plus the ceiling's.
//
// The member definitions are in ZarvoLimiterImpl.h; each format's module instantiates the class
// for its binding once (the VST3 one in ZarvoLimiter.cpp).
template <class Binding> class ZarvoLimiterOn : public Binding
{
public:
    // Parameter indices: the five knobs, which the state chunk and presets hold, then the
    // ceiling's settings and the reduction reading.
    enum
    {
        kAttack = LimiterParams::kAttack,
        kRelease = LimiterParams::kRelease,
        kThreshold = LimiterParams::kThreshold,
        kSoftness = LimiterParams::kSoftness,
        kMakeupGain = LimiterParams::kMakeupGain,
        kCeilingMode = LimiterParams::kCeilingMode,
        kCeiling = LimiterParams::kCeiling,
        kGainReduction = LimiterParams::kGainReduction,
        kNumStoredParams = LimiterParams::kNumStoredParams,
        kNumParams = LimiterParams::kNumParams,
    };
    static constexpr int kNumPresets = 2;
    // The editor: one picture with five knobs.
    static constexpr int kEditorWidth = 369;
    static constexpr int kEditorHeight = 100;

    // Defines the parameters and presets, wires the chain, tunes it for the base's sample rate
    // (44100 until the host sets one) and attaches the editor, which lives as long as the object.
    ZarvoLimiterOn();
    ~ZarvoLimiterOn() override;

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
    // The ceiling's settings after the state chunk, as the record "ceil" (mode, level in dB).
    void WriteStateRecords(IStateRecords& records) override;
    void ReadStateRecords(const IStateRecords& records) override;
    bool ParamAffectsLatency(int paramIdx) const override { return paramIdx == kCeilingMode; }
    // [audio thread, lock held] The "Gain Reduction" reading from the last block's reduction.
    void UpdateReadings() override;

    // The gain-reduction reading the editor's meter shows, shared with its control.
    const std::shared_ptr<IPeakMeterValue>& ReductionMeter() const { return reductionMeter; }

protected:
    // Builds the editor: the background, the knob strip, the four text knobs (Attack, Release,
    // Threshold, Makeup Gain), the plain Softness knob and the reduction meter, in drawing order.
    std::unique_ptr<IGraphics> MakeEditor();
    // One block of either sample type through the chain, whose pointer filters take both.
    template <typename Sample> void RenderChain(const Sample* in, Sample* out, int nFrames);
    // [audio thread] The block's lowest gain before makeup (see above); 1 for no reduction.
    double LowestGain(int nFrames);
    // [audio thread] A reduction, as the lowest gain of the block, to the meter (when it
    // listens) and the reading.
    void PublishReduction(double lowestGain);
    // [audio thread] The chain, then the ceiling, in pieces that fit ceilingInput.
    template <typename Sample> void RenderWithCeiling(const Sample* in, Sample* out, int nFrames);
    // [lock held] The ceiling's mode from the parameter; the latency follows.
    void ApplyCeilingMode();

    // The chain's output for the ceiling, one piece at a time: sized once, at construction.
    static constexpr int kCeilingPiece = 1024;
    std::vector<double> ceilingInput = std::vector<double>(kCeilingPiece, 0.0);
    Zarvo::CeilingLimiter ceiling;

    // Made before the editor, which shares it.
    std::shared_ptr<IPeakMeterValue> reductionMeter = std::make_shared<IPeakMeterValue>();
    bool gainSettling = true; // the smoothed gain still fades in after a reset
    double blockGain = 1.0;   // the lowest gain of the last block, chain and ceiling together
    double readingGain = 1.0; // the lowest gain the "Gain Reduction" reading last showed

    Zarvo::HostInFilter in_filter;
    Zarvo::PowerFilter<double> power_filter;
    Zarvo::AttackReleaseFilter<double> attack_release_filter;
    Zarvo::GainLimiterFilter<double> gain_limiter_filter;
    Zarvo::ApplyGainFilter<double> apply_gain_filter;
    Zarvo::VolumeFilter<double> volume_filter;
    Zarvo::HostOutFilter out_filter;
};

extern template class ZarvoLimiterOn<IPlugVST3>;

// The limiter the VST3 module offers.
using ZarvoLimiter = ZarvoLimiterOn<IPlugVST3>;

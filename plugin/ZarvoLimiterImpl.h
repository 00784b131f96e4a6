#pragma once
// The limiter's member definitions, included once by each format's instantiation.
#include "ZarvoVersion.h"
#include "dsp/ElementwiseLoops.h"
#include "editor/IBitmapControl.h"
#include "editor/ICeilingControl.h"
#include "editor/IGraphicsPlatform.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/IReductionMeterControl.h"
#include "editor/IResizeGripControl.h"
#include "framework/FourCharCode.h"
#include "framework/ModuleHandle.h"
#include "plugin/ZarvoLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

template <class Binding> std::unique_ptr<IGraphics> ZarvoLimiterOn<Binding>::MakeEditor()
{
    auto graphics = std::make_unique<IGraphicsPlatform>(*this, kEditorWidth, kEditorHeight, 25);
    graphics->SetModuleInstance(PublishedModuleHandle());
    graphics->AddBackground(101, "resources/img/Background.png");
    const IBitmapStrip background = graphics->LoadBitmapStrip(101, "resources/img/Background.png");
    const IBitmapStrip knob = graphics->LoadBitmapStrip(102, "resources/img/KNB02uni43.png", 43);
    const ITextStyle valueText("Verdana", 10, IColorArgb::Black(), ITextStyle::kStyleBold,
                               ITextStyle::kAlignCenter, 0, ITextStyle::kQualityDefault,
                               IColorArgb::White(), IColorArgb::Black());
    // Knob columns 69 pixels apart; a text knob's value sits in the bottom 20 of its 64 pixels.
    graphics->AddControl(std::make_unique<IKnobMultiControlText>(this, IRectangle(25, 26, 68, 90),
                                                                 kAttack, knob, valueText, "ms"));
    graphics->AddControl(std::make_unique<IKnobMultiControlText>(this, IRectangle(94, 26, 137, 90),
                                                                 kRelease, knob, valueText, "ms"));
    graphics->AddControl(std::make_unique<IKnobMultiControlText>(
        this, IRectangle(163, 26, 206, 90), kThreshold, knob, valueText, "dB"));
    graphics->AddControl(std::make_unique<IKnobMultiControl>(this, 232, 26, kSoftness, knob));
    graphics->AddControl(std::make_unique<IKnobMultiControlText>(
        this, IRectangle(301, 26, 344, 90), kMakeupGain, knob, valueText, "dB"));
    // The reduction meter in the header band, over the groove the background draws.
    graphics->AddControl(std::make_unique<IReductionMeterControl>(this, reductionMeter));
    // The resize grip in the bottom-right corner, over the ridges the background draws.
    graphics->AddControl(std::make_unique<IResizeGripControl>(this));
    // The output ceiling right of the meter, and the handle over its level.
    auto ceilingControl =
        std::make_unique<ICeilingControl>(this, kCeilingMode, kCeiling, background);
    auto level = std::make_unique<ICeilingLevelControl>(this, kCeiling, *ceilingControl);
    graphics->AddControl(std::move(ceilingControl));
    graphics->AddControl(std::move(level));
    return graphics;
}

template <class Binding>
ZarvoLimiterOn<Binding>::ZarvoLimiterOn()
    : Binding(kNumParams, "1-1", kNumPresets, "ZarvoLimiter", "", "Vostrel", ZARVO_VERSION_PACKED,
              FourCharCode("q82g"), FourCharCode("VosR"), 1),
      power_filter(1), attack_release_filter(1), gain_limiter_filter(1), apply_gain_filter(1),
      volume_filter(1)
{
    LimiterParams::Define(*this);

    // Every knob takes its parameter's value, which is also the knob's default.
    this->AttachEditor(MakeEditor());

    // Values in parameter order: Attack, Release, Threshold, Softness, Makeup Gain.
    this->AddPreset("Custom", 10.0, 10.0, 0.0, -2.0, 0.0);
    this->AddPreset("Brick wall limiter", 0.0, 10.0, -0.1, -2.0, 0.0);

    // Side chain: input → power → static gain → smoothed gain; main path: input × smoothed gain
    // × makeup volume. All rates are still 0, so the rate checks of the connections pass.
    power_filter.connect_input(0, &in_filter, 0);
    gain_limiter_filter.connect_input(0, &power_filter, 0);
    attack_release_filter.connect_input(0, &gain_limiter_filter, 0);
    apply_gain_filter.connect_input(0, &attack_release_filter, 0); // the gain
    apply_gain_filter.connect_input(1, &in_filter, 0);             // the signal
    volume_filter.connect_input(0, &apply_gain_filter, 0);
    out_filter.connect_input(0, &volume_filter, 0);

    ResetProcessing();
}

template <class Binding> ZarvoLimiterOn<Binding>::~ZarvoLimiterOn() = default;

template <class Binding> void ZarvoLimiterOn<Binding>::ResetProcessing()
{
    IPlugLockGuard guard(this->PluginLock());
    // The filters run at whole hertz; the time constants use the unrounded rate.
    const std::int32_t rate = LimiterParams::WholeHertz(this->SampleRate());
    Zarvo::BaseFilter* const chain[] = {
        &in_filter,           &power_filter,      &attack_release_filter,
        &gain_limiter_filter, &apply_gain_filter, &volume_filter,
        &out_filter};
    for (Zarvo::BaseFilter* filter : chain)
    {
        filter->set_input_rate(rate);
        filter->set_output_rate(rate);
    }
    power_filter.set_memory_factor(0.0);
    gainSettling = true;
    // The ceiling's lookahead is whole samples at the new rate; the bypass delay line gets room
    // for the longest one, so that a mode change never allocates.
    const double fs = this->SampleRate() > 0.0 ? this->SampleRate() : 44100.0;
    // The stage starts at the parameter's ceiling (the set-up puts it there at once), also
    // before the host ever changes it.
    ceiling.set_ceiling_db(this->Param(kCeiling)->Value());
    ceiling.setup(fs, kCeilingPiece);
    this->ReserveLatency(
        Zarvo::CeilingLimiter::latency_samples(Zarvo::CeilingLimiter::kTruePeak, fs));
    this->ChangeLatency(ceiling.latency());
    // The smoother factors depend on the rate. Called without dispatch: a reset is no parameter
    // change for a class derived from this one.
    ZarvoLimiterOn::ParameterChanged(kAttack);
    ZarvoLimiterOn::ParameterChanged(kRelease);
}

template <class Binding> void ZarvoLimiterOn<Binding>::ParameterChanged(int paramIdx)
{
    IPlugLockGuard guard(this->PluginLock());
    const IPlugParameter* param = this->Param(paramIdx);
    if (param == nullptr)
        return;
    const double v = param->Value();
    const double fs = this->SampleRate();
    switch (paramIdx)
    {
    // Crossed on purpose: the smoother works on the gain, which falls when the signal gets
    // louder. Its release_factor (used while the gain falls) sets how fast the limiter reacts,
    // so "Attack" drives it; its attack_factor (used while the gain recovers) follows "Release".
    case kAttack:
        attack_release_filter.set_release_factor(LimiterParams::SmoothingFactor(v, fs));
        break;
    case kRelease:
        attack_release_filter.set_attack_factor(LimiterParams::SmoothingFactor(v, fs));
        break;
    case kThreshold: // dB to a power ratio
        gain_limiter_filter.set_threshold_factor(std::pow(10.0, v / 10.0));
        break;
    case kSoftness:
        // Constant time under the lock: the blocks that follow bring the gain table up to date
        // slice by slice, each slice before it is first read, so that no caller (the audio
        // thread, or the editor holding the lock) waits for a whole rebuild.
        gain_limiter_filter.set_softness_factor_deferred(std::pow(10.0, v));
        break;
    case kMakeupGain:
        volume_filter.set_volume_db(v);
        break;
    case kCeilingMode:
        ApplyCeilingMode();
        break;
    case kCeiling:
        ceiling.set_ceiling_db(v);
        break;
    default:
        break;
    }
}

template <class Binding> void ZarvoLimiterOn<Binding>::ApplyCeilingMode()
{
    const double v = this->Param(kCeilingMode)->Value();
    const auto mode = v >= 1.5   ? Zarvo::CeilingLimiter::kTruePeak
                      : v >= 0.5 ? Zarvo::CeilingLimiter::kSamplePeak
                                 : Zarvo::CeilingLimiter::kOff;
    // The same mode again starts no crossfade.
    if (mode != ceiling.mode())
        ceiling.set_mode(mode);
    this->ChangeLatency(ceiling.latency());
}

template <class Binding> void ZarvoLimiterOn<Binding>::WriteStateRecords(IStateRecords& records)
{
    // At its defaults the ceiling adds nothing: the state is then byte for byte the first
    // release's.
    const double settings[2] = {this->Param(kCeilingMode)->Value(), this->Param(kCeiling)->Value()};
    if (settings[0] != LimiterParams::kCeilingOff ||
        settings[1] != LimiterParams::kDefaultCeilingDb)
        records.PutDoubles(IStateRecords::Tag("ceil"), settings, 2);
}

template <class Binding>
void ZarvoLimiterOn<Binding>::ReadStateRecords(const IStateRecords& records)
{
    // A state without the record (the first release's) leaves the ceiling off at its default.
    double stored[2] = {LimiterParams::kCeilingOff, LimiterParams::kDefaultCeilingDb};
    records.GetDoubles(IStateRecords::Tag("ceil"), stored, 2);
    const int settings[2] = {kCeilingMode, kCeiling};
    for (int i = 0; i < 2; ++i)
    {
        IPlugParameter& param = *this->Param(settings[i]);
        double v = std::isnan(stored[i]) ? param.Default() : stored[i];
        v = std::clamp(v, param.Min(), param.Max());
        if (param.Kind() == kParamList)
            v = std::floor(v + 0.5);
        param.SetValue(v);
        ParameterChanged(settings[i]);
    }
}

template <class Binding>
template <typename Sample>
void ZarvoLimiterOn<Binding>::RenderChain(const Sample* in, Sample* out, int nFrames)
{
    if (out_filter.output_rate() == 0)
    {
        // A host rate below 1 Hz: the chain can't run, and an error must not reach the host.
        std::memset(out, 0, sizeof(Sample) * static_cast<std::size_t>(nFrames));
        return;
    }
    if (ceiling.active())
    {
        RenderWithCeiling(in, out, nFrames);
        return;
    }
    in_filter.set_array(in, nFrames);
    out_filter.set_array(out, nFrames);
    out_filter.render(nFrames);
    PublishReduction(LowestGain(nFrames));
}

template <class Binding>
template <typename Sample>
void ZarvoLimiterOn<Binding>::RenderWithCeiling(const Sample* in, Sample* out, int nFrames)
{
    double lowest = 1.0;
    double ceilingReduction = 0.0;
    // A piece's input is read whole before the ceiling writes that piece's output, so in and
    // out may be the same memory.
    for (int offset = 0; offset < nFrames; offset += kCeilingPiece)
    {
        const int n = std::min(kCeilingPiece, nFrames - offset);
        in_filter.set_array(in + offset, n);
        out_filter.set_array(ceilingInput.data(), n);
        out_filter.render(n);
        lowest = std::min(lowest, LowestGain(n));
        ceiling.process(ceilingInput.data(), out + offset, n);
        ceilingReduction = std::max(ceilingReduction, ceiling.block_reduction());
    }
    // Reductions add in dB: the gains multiply.
    PublishReduction(std::clamp(lowest, 0.0, 1.0) * (1.0 - std::clamp(ceilingReduction, 0.0, 1.0)));
}

template <class Binding> double ZarvoLimiterOn<Binding>::LowestGain(int nFrames)
{
    // The gain stage keeps the block's lowest smoothed gain as it multiplies.
    if (!gainSettling)
        return apply_gain_filter.gain_minimum();
    const double* smoothed = attack_release_filter.output_block(0);
    const double* target = gain_limiter_filter.output_block(0);
    if (smoothed == nullptr || target == nullptr || nFrames < 1)
        return 1.0;
    // Settled once the last smoothed gain is within 0.01 dB of the static one.
    if (smoothed[nFrames - 1] >= target[nFrames - 1] * 0.998849)
    {
        gainSettling = false;
        return apply_gain_filter.gain_minimum();
    }
    return Zarvo::detail::lowest(target, nFrames);
}

template <class Binding> void ZarvoLimiterOn<Binding>::PublishReduction(double lowestGain)
{
    // No branch on the gain, which the block computes last (a mispredicted one would discard
    // the work begun after it): minimum and maximum instructions, and no reduction publishes 0,
    // which leaves the meter as it is.
    const double lowest = std::min(std::max(lowestGain, 0.0), 1.0);
    // The meter takes 1 − gain, which grows with the reduction; the editor turns it into dB.
    if (reductionMeter->Listening())
        reductionMeter->Publish(static_cast<float>(1.0 - lowest));
    blockGain = lowest;
}

template <class Binding> void ZarvoLimiterOn<Binding>::UpdateReadings()
{
    // The reading moves only when the reduction moves by 0.01 dB or more (its display shows
    // tenths): a steady reduction costs the block two comparisons, not a conversion.
    if (blockGain > readingGain * 1.0011519 || blockGain < readingGain * 0.9988494)
    {
        readingGain = blockGain;
        this->Param(kGainReduction)->SetValue(LimiterParams::ReductionDb(blockGain));
    }
}

template <class Binding> void ZarvoLimiterOn<Binding>::EditorOpened()
{
    reductionMeter->SetListening(true);
}

template <class Binding> void ZarvoLimiterOn<Binding>::EditorClosed()
{
    reductionMeter->SetListening(false);
}

template <class Binding>
void ZarvoLimiterOn<Binding>::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
    if (nFrames > 0 && inputs != nullptr && outputs != nullptr)
        RenderChain<double>(inputs[0], outputs[0], nFrames);
}

template <class Binding>
bool ZarvoLimiterOn<Binding>::ProcessBlockFloat(float** inputs, float** outputs, int nFrames)
{
    if (nFrames > 0)
        RenderChain<float>(inputs[0], outputs[0], nFrames);
    return true;
}

#include "plugin/ZarvoLimiter.h"

#include "ZarvoVersion.h"
#include "editor/IBitmapControl.h"
#include "editor/IGraphicsPlatform.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/IReductionMeterControl.h"
#include "editor/IResizeGripControl.h"
#include "framework/ModuleHandle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace
{
constexpr std::uint32_t FourCharCode(const char (&code)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// The one-pole weight for a time constant of ms milliseconds at fs samples per second:
// e^(−1/N) with N = ms × fs ÷ 1000 samples, formed as −1 ÷ ((ms × 0.001) × fs). 0 ms gives 0
// (also for a stored −0, where the quotient would be +∞ and the weight infinite).
double SmoothingFactor(double ms, double fs)
{
    if (ms == 0.0)
        return 0.0;
    return std::exp(-1.0 / (ms * 0.001 * fs));
}

// The sample rate in whole hertz, truncated toward zero; a rate that fits no 32-bit integer
// (or is not a number) gives 0, which the chain refuses to render.
std::int32_t WholeHertz(double fs)
{
    if (!(fs > -2147483648.0 && fs < 2147483648.0))
        return 0;
    return static_cast<std::int32_t>(fs);
}

struct ParamDefinition
{
    const char* name;
    const char* unitLabel;
    double defaultValue;
    double minimum;
    double maximum;
};

const ParamDefinition kParams[ZarvoLimiter::kNumParams] = {
    {"Attack", "ms", 10.0, 0.0, 100.0},   {"Release", "ms", 10.0, 0.0, 100.0},
    {"Threshold", "dB", 0.0, -40.0, 0.0}, {"Softness", "-", -2.0, -4.0, 0.0},
    {"Makeup Gain", "-", 0.0, 0.0, 40.0},
};
} // namespace

std::unique_ptr<IGraphics> ZarvoLimiter::MakeEditor()
{
    auto graphics = std::make_unique<IGraphicsPlatform>(*this, kEditorWidth, kEditorHeight, 25);
    graphics->SetModuleInstance(PublishedModuleHandle());
    graphics->AddBackground(101, "resources/img/Background.png");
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
    return graphics;
}

ZarvoLimiter::ZarvoLimiter()
    : ZarvoLimiterBase(kNumParams, "1-1", kNumPresets, "ZarvoLimiter", "", "Vostrel",
                       ZARVO_VERSION_PACKED, FourCharCode("q82g"), FourCharCode("VosR"), 1),
      power_filter(1), attack_release_filter(1), gain_limiter_filter(1), apply_gain_filter(1),
      volume_filter(1)
{
    for (int i = 0; i < kNumParams; ++i)
    {
        const ParamDefinition& p = kParams[i];
        Param(i)->DefineContinuous(p.name, p.defaultValue, p.minimum, p.maximum, 0.1, p.unitLabel,
                                   "");
        Param(i)->SetCurve(2.0);
    }

    // Every knob takes its parameter's value, which is also the knob's default.
    AttachEditor(MakeEditor());

    // Values in parameter order: Attack, Release, Threshold, Softness, Makeup Gain.
    AddPreset("Custom", 10.0, 10.0, 0.0, -2.0, 0.0);
    AddPreset("Brick wall limiter", 0.0, 10.0, -0.1, -2.0, 0.0);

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

ZarvoLimiter::~ZarvoLimiter() = default;

void ZarvoLimiter::ResetProcessing()
{
    IPlugLockGuard guard(PluginLock());
    // The filters run at whole hertz; the time constants use the unrounded rate.
    const std::int32_t rate = WholeHertz(SampleRate());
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
    // The smoother factors depend on the rate. Called without dispatch: a reset is no parameter
    // change for a class derived from this one.
    ZarvoLimiter::ParameterChanged(kAttack);
    ZarvoLimiter::ParameterChanged(kRelease);
}

void ZarvoLimiter::ParameterChanged(int paramIdx)
{
    IPlugLockGuard guard(PluginLock());
    const IPlugParameter* param = Param(paramIdx);
    if (param == nullptr)
        return;
    const double v = param->Value();
    switch (paramIdx)
    {
    // Crossed on purpose: the smoother works on the gain, which falls when the signal gets
    // louder. Its release_factor (used while the gain falls) sets how fast the limiter reacts,
    // so "Attack" drives it; its attack_factor (used while the gain recovers) follows "Release".
    case kAttack:
        attack_release_filter.set_release_factor(SmoothingFactor(v, SampleRate()));
        break;
    case kRelease:
        attack_release_filter.set_attack_factor(SmoothingFactor(v, SampleRate()));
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
    default:
        break;
    }
}

template <typename Sample>
void ZarvoLimiter::RenderChain(const Sample* in, Sample* out, int nFrames)
{
    if (out_filter.output_rate() == 0)
    {
        // A host rate below 1 Hz: the chain can't run, and an error must not reach the host.
        std::memset(out, 0, sizeof(Sample) * static_cast<std::size_t>(nFrames));
        return;
    }
    in_filter.set_array(in, nFrames);
    out_filter.set_array(out, nFrames);
    out_filter.render(nFrames);
    if (reductionMeter->Listening())
        PublishReduction(nFrames);
}

void ZarvoLimiter::PublishReduction(int nFrames)
{
    const double* smoothed = attack_release_filter.output_block(0);
    const double* target = gain_limiter_filter.output_block(0);
    if (smoothed == nullptr || target == nullptr || nFrames < 1)
        return;
    const double* gains = smoothed;
    if (gainSettling)
    {
        // Settled once the last smoothed gain is within 0.01 dB of the static one.
        if (smoothed[nFrames - 1] >= target[nFrames - 1] * 0.998849)
            gainSettling = false;
        else
            gains = target;
    }
    // Four running minima, so that the comparisons don't wait on each other.
    double low[4] = {gains[0], gains[0], gains[0], gains[0]};
    int i = 0;
    for (; i + 4 <= nFrames; i += 4)
    {
        for (int k = 0; k < 4; ++k)
            low[k] = gains[i + k] < low[k] ? gains[i + k] : low[k];
    }
    for (; i < nFrames; ++i)
        low[0] = gains[i] < low[0] ? gains[i] : low[0];
    const double lowest = std::min(std::min(low[0], low[1]), std::min(low[2], low[3]));
    // The meter takes 1 − gain, which grows with the reduction; the editor turns it into dB.
    if (lowest < 1.0)
        reductionMeter->Publish(static_cast<float>(1.0 - std::max(lowest, 0.0)));
}

void ZarvoLimiter::EditorOpened()
{
    reductionMeter->SetListening(true);
}

void ZarvoLimiter::EditorClosed()
{
    reductionMeter->SetListening(false);
}

void ZarvoLimiter::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
    if (nFrames > 0 && inputs != nullptr && outputs != nullptr)
        RenderChain<double>(inputs[0], outputs[0], nFrames);
}

bool ZarvoLimiter::ProcessBlockFloat(float** inputs, float** outputs, int nFrames)
{
    if (nFrames > 0)
        RenderChain<float>(inputs[0], outputs[0], nFrames);
    return true;
}

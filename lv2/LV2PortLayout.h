#pragma once
#include "framework/IPlugBase.h"

#include <algorithm>
#include <cstdint>

// The ports of a mono LV2 effect made from an IPlugBase, in index order. The DSP binding, the UI
// binding and the Turtle writer all read it, so the description and the code agree:
//   0                  audio input
//   1                  audio output
//   2 .. 2 + N − 1     one control port per parameter, in parameter order (an output reading such
//                      as Gain Reduction is a control output port, every other one an input)
//   2 + N              "Enabled": the host's bypass switch (1 = processing, 0 = bypassed)
//   3 + N              the latency in samples (an output)
// with N the plug-in's parameter count. Control ports carry plain values in the parameter's
// own units.
struct LV2PortLayout
{
    static constexpr std::uint32_t kAudioIn = 0;
    static constexpr std::uint32_t kAudioOut = 1;
    static constexpr std::uint32_t kFirstParam = 2;

    explicit LV2PortLayout(const IPlugBase& plug)
        : paramCount(static_cast<std::uint32_t>(plug.ParamCount()))
    {
    }

    std::uint32_t ParamPort(int paramIdx) const
    {
        return kFirstParam + static_cast<std::uint32_t>(paramIdx);
    }
    std::uint32_t EnabledPort() const { return kFirstParam + paramCount; }
    std::uint32_t LatencyPort() const { return kFirstParam + paramCount + 1; }
    std::uint32_t PortCount() const { return kFirstParam + paramCount + 2; }
    // The parameter a port carries, or −1 for the other ports.
    int ParamOfPort(std::uint32_t port) const
    {
        return port >= kFirstParam && port < kFirstParam + paramCount
                   ? static_cast<int>(port - kFirstParam)
                   : -1;
    }

    std::uint32_t paramCount;
};

// Stores a control port's plain value in its parameter: a continuous value as it is, within the
// range (the way through the normalised form would move -2 to -1.9999999999999996); the other
// kinds snap to their steps.
inline void TakePortValue(IPlugParameter& param, float value)
{
    if (param.Kind() == kParamContinuous)
        param.SetValue(std::clamp(static_cast<double>(value), param.Min(), param.Max()));
    else
        param.SetFromNormalized(param.NormalizeValue(value));
}

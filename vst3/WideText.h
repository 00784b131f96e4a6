#pragma once
#include "vst3/api/TextConvert.h"

// A String128 holding the widened 8-bit text (at most 127 characters), for the SDK calls that
// take a name.
struct WideText
{
    explicit WideText(const char* text) { Steinberg::Vst::widenText(text, chars); }
    Steinberg::Vst::String128 chars;
};

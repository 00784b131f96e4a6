#pragma once
#include "framework/IStateChunk.h"

// One preset: its name for the host and its parameter values in the state-chunk format.
struct IPresetSlot
{
    bool initialized = false; // holds a preset; set once, by AddPreset or the first LoadPreset
    char name[256] = "empty";
    IStateChunk chunk;
};

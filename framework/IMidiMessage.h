#pragma once
#include <cstdint>

// One short MIDI message as the binding hands it to the plug-in base: three bytes and the
// position of the event inside the current block.
struct IMidiMessage
{
    std::int32_t offset = 0; // sample offset from the start of the block
    std::uint8_t status = 0; // status byte, for example 0x90 | channel for a note-on
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

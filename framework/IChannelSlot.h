#pragma once
#include <vector>

// One input or output channel of the plug-in base and the buffer the effect sees for it in the
// current block.
struct IChannelSlot
{
    // The host supplies a buffer for this channel in the current block.
    bool connected = false;
    // This channel's entry in the base's pointer array of its direction; the binding operations
    // write it. It points at the host's buffer, or at scratch for float and disconnected channels.
    double** bufferSlot = nullptr;
    // Output slots bound as float: where the block is converted to after processing. Borrowed for
    // the block.
    float* hostFloatBuffer = nullptr;
    // Max block size doubles: conversion buffer, and what a disconnected channel reads or writes.
    std::vector<double> scratch;
};

#pragma once

// One supported combination of input and output channel counts, from a channel I/O token such
// as "1-1".
struct IChannelPairing
{
    int inputs = 0;
    int outputs = 0;
};

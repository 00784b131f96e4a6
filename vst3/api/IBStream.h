#pragma once
#include "FUnknown.h"

namespace Steinberg
{
// A host stream for state data. The content's byte order is the plug-in's choice.
class IBStream : public FUnknown
{
public:
    enum IStreamSeekMode
    {
        kIBSeekSet = 0, // from the start
        kIBSeekCur,     // from the current position
        kIBSeekEnd      // from the end
    };

    // The count pointers and `result` may be null.
    virtual tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult PLUGIN_API tell(int64* pos) = 0;

    static constexpr Uid iid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
};
} // namespace Steinberg

#pragma once
#include "HostObject.h"
#include "vst3/api/IBStream.h"

#include <cstdint>
#include <vector>

namespace vst3host
{
// A state stream in memory. Reads stop at the end of the bytes (a read at the end succeeds
// with 0 bytes, as hosts' memory streams do); writes overwrite or append, and a write after a
// seek past the end fills the gap with zeros. Seeks to negative positions are refused.
//
// For tests, SetReadFault makes every read that starts at or after a position misbehave, and a
// read that would cross it stop there: kReportFailure answers kResultFalse with 0 bytes read,
// kDeliverNothing answers kResultOk with 0 bytes read. [one thread at a time]
class HostStream : public HostObject<Steinberg::IBStream>
{
public:
    enum class ReadFault
    {
        kNone,
        kReportFailure,
        kDeliverNothing
    };

    HostStream() = default;
    explicit HostStream(std::vector<std::uint8_t> bytes);

    const std::vector<std::uint8_t>& Bytes() const { return data; }
    Steinberg::int64 Position() const { return position; }
    void Rewind() { position = 0; }
    void SetReadFault(Steinberg::int64 fromPosition, ReadFault fault);

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode,
                                       Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

private:
    std::vector<std::uint8_t> data;
    Steinberg::int64 position = 0;
    Steinberg::int64 faultPosition = 0;
    ReadFault fault = ReadFault::kNone;
};
} // namespace vst3host

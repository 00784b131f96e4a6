/*
 * Serves a byte vector as a stream, with one position shared by reads, writes and seeks. A read
 * first consults the configured fault, which can shorten it or replace its answer; writes and
 * seeks ignore the fault. Reads and writes zero the caller's byte count before any check, so a
 * refused call reports 0 bytes.
 */
#include "HostStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace Steinberg;

namespace vst3host
{
HostStream::HostStream(std::vector<std::uint8_t> bytes) : data(std::move(bytes)) {}

void HostStream::SetReadFault(int64 fromPosition, ReadFault newFault)
{
    faultPosition = fromPosition;
    fault = newFault;
}

tresult PLUGIN_API HostStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    if (numBytesRead != nullptr)
        *numBytesRead = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    int64 end = static_cast<int64>(data.size());
    if (fault != ReadFault::kNone)
    {
        if (position >= faultPosition)
            return fault == ReadFault::kReportFailure ? kResultFalse : kResultOk;
        // With 100 bytes, a fault at 40 and the position at 30, a read of 20 delivers 10 and
        // succeeds; the next read starts at 40 and meets the fault.
        end = std::min(end, faultPosition);
    }
    // After a seek past the end the difference is negative; clamped, it gives a successful read of
    // 0 bytes.
    const int64 available = std::max<int64>(0, end - position);
    const auto count = static_cast<int32>(std::min<int64>(numBytes, available));
    if (count > 0)
        std::memcpy(buffer, data.data() + position, static_cast<std::size_t>(count));
    position += count;
    if (numBytesRead != nullptr)
        *numBytesRead = count;
    return kResultOk;
}

tresult PLUGIN_API HostStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    if (numBytesWritten != nullptr)
        *numBytesWritten = 0;
    if (numBytes < 0 || (buffer == nullptr && numBytes > 0))
        return kInvalidArgument;
    const auto start = static_cast<std::size_t>(position);
    const std::size_t end = start + static_cast<std::size_t>(numBytes);
    // The vector only grows here, so bytes behind a write in the middle are kept.
    if (end > data.size())
        data.resize(end, 0);
    if (numBytes > 0)
        std::memcpy(data.data() + start, buffer, static_cast<std::size_t>(numBytes));
    position = static_cast<int64>(end);
    if (numBytesWritten != nullptr)
        *numBytesWritten = numBytes;
    return kResultOk;
}

tresult PLUGIN_API HostStream::seek(int64 pos, int32 mode, int64* result)
{
    int64 base = 0;
    switch (mode)
    {
    case kIBSeekSet:
        base = 0;
        break;
    case kIBSeekCur:
        base = position;
        break;
    case kIBSeekEnd:
        base = static_cast<int64>(data.size());
        break;
    default:
        return kInvalidArgument;
    }
    // Forward seeks are limited to the int32 maximum, tested before the sum is formed. From
    // position 10, kIBSeekCur with -10 lands on 0, while -11 is refused and leaves the position
    // unchanged.
    if ((pos < 0 && base < -pos) || (pos > 0 && base > std::numeric_limits<int32>::max() - pos))
        return kInvalidArgument;
    position = base + pos;
    if (result != nullptr)
        *result = position;
    return kResultOk;
}

tresult PLUGIN_API HostStream::tell(int64* pos)
{
    if (pos == nullptr)
        return kInvalidArgument;
    *pos = position;
    return kResultOk;
}
} // namespace vst3host

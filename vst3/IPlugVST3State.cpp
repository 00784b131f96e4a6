// The state blob IComponent and IEditController share: the base's chunk, then the bypass flag.
#include "vst3/IPlugVST3.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Writes all `size` bytes, or tells that the stream took fewer (or refused them).
bool WriteAll(IBStream& stream, void* bytes, int32 size)
{
    int32 written = size; // a stream that reports no count took them all
    return stream.write(bytes, size, &written) == kResultOk && written == size;
}

// Appends what the stream still holds to blob, up to a bound no state of ours comes near.
void ReadRest(IBStream& stream, IStateChunk& blob)
{
    constexpr int32 kPiece = 4096;
    constexpr int kMostBytes = 1 << 20;
    while (blob.Size() < kMostBytes)
    {
        const int at = blob.Size();
        if (!blob.SetSize(at + kPiece))
            return;
        int32 got = 0;
        const tresult result = stream.read(blob.Data() + at, kPiece, &got);
        got = result == kResultOk ? std::clamp<int32>(got, 0, kPiece) : 0;
        blob.SetSize(at + got);
        if (got < kPiece)
            return;
    }
}
} // namespace

tresult PLUGIN_API IPlugVST3::getState(IBStream* state)
{
    if (state == nullptr)
        return kResultFalse;
    IStateChunk blob;
    if (!SaveProjectState(blob))
        return kResultFalse;
    return WriteAll(*state, blob.Data(), blob.Size()) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3::setState(IBStream* state)
{
    if (state == nullptr)
        return kResultFalse;
    tresult result = kResultOk;
    {
        IPlugLockGuard guard(PluginLock());
        // The current state gives the length to read, and the values of bytes the stream lacks.
        IStateChunk blob;
        WriteState(blob);
        const int n = blob.Size();
        if (n <= 0)
            return kResultFalse;
        state->read(blob.Data(), n, nullptr);

        unsigned char bypass[4] = {};
        if (state->read(bypass, sizeof bypass, nullptr) != kResultOk)
        {
            ReadState(blob, 0);
            result = kResultFalse;
        }
        else
        {
            blob.SetSize(n + 4);
            std::memcpy(blob.Data() + n, bypass, sizeof bypass);
            ReadRest(*state, blob);
            LoadProjectState(blob.Data(), blob.Size());
        }
    }
    TellHostLatency();
    return result;
}

// The state blob IComponent and IEditController share: the base's chunk, then the bypass flag.
#include "vst3/IPlugVST3.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// Little-endian 32-bit integer, whatever the CPU.
void PutInt32(unsigned char (&bytes)[4], int32 value)
{
    const auto u = static_cast<uint32>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

// Writes all `size` bytes, or tells that the stream took fewer (or refused them).
bool WriteAll(IBStream& stream, void* bytes, int32 size)
{
    int32 written = size; // a stream that reports no count took them all
    return stream.write(bytes, size, &written) == kResultOk && written == size;
}

int32 GetInt32(const unsigned char (&bytes)[4])
{
    uint32 u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32>(bytes[i]) << (8 * i);
    return static_cast<int32>(u);
}
} // namespace

tresult PLUGIN_API IPlugVST3::getState(IBStream* state)
{
    if (state == nullptr)
        return kResultFalse;
    IPlugLockGuard guard(PluginLock());
    IStateChunk chunk;
    if (!WriteState(chunk))
        return kResultFalse;
    if (chunk.Size() > 0 && !WriteAll(*state, chunk.Data(), chunk.Size()))
        return kResultFalse;
    unsigned char bypass[4];
    PutInt32(bypass, Bypassed() ? 1 : 0);
    return WriteAll(*state, bypass, static_cast<int32>(sizeof bypass)) ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3::setState(IBStream* state)
{
    if (state == nullptr)
        return kResultFalse;
    IPlugLockGuard guard(PluginLock());
    // The current state gives the length to read, and the values of bytes the stream lacks.
    IStateChunk chunk;
    WriteState(chunk);
    const int n = chunk.Size();
    if (n <= 0)
        return kResultFalse;
    state->read(chunk.Data(), n, nullptr);
    ReadState(chunk, 0);

    unsigned char bypass[4] = {};
    if (state->read(bypass, sizeof bypass, nullptr) != kResultOk)
        return kResultFalse;
    SetBypassed(GetInt32(bypass) != 0);
    RefreshParamControls();
    return kResultOk;
}

/*
 * Keeps saved state as a flat run of bytes. PutDouble appends, and GetDouble returns the position
 * after what it read, so passing that result on reads the values in the order they were put.
 */
#include "framework/IStateChunk.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

bool IStateChunk::SetSize(int n)
{
    try
    {
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

bool IStateChunk::PutDouble(double v)
{
    // Subtracting from the limit avoids the int overflow that Size() + 8 could cause.
    if (Size() > std::numeric_limits<int>::max() - 8)
        return false;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    unsigned char le[8];
    for (int i = 0; i < 8; ++i)
        le[i] = static_cast<unsigned char>(bits >> (8 * i));
    try
    {
        bytes.insert(bytes.end(), le, le + 8);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

int IStateChunk::GetDouble(double& v, int startPos) const
{
    // With fewer than 8 bytes stored, Size() - 8 is negative and every start position is refused.
    if (startPos < 0 || startPos > Size() - 8)
        return -1;
    const unsigned char* le = bytes.data() + startPos;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(le[i]) << (8 * i);
    std::memcpy(&v, &bits, sizeof v);
    return startPos + 8;
}

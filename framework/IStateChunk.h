#pragma once
#include <vector>

// A growable block of bytes holding saved state. Doubles are stored as IEEE-754 binary64,
// little-endian whatever the CPU, so a chunk saved on one machine reads back on any other.
class IStateChunk
{
public:
    int Size() const { return static_cast<int>(bytes.size()); }
    // The bytes; none (nullptr) when the size is 0.
    unsigned char* Data() { return bytes.empty() ? nullptr : bytes.data(); }
    const unsigned char* Data() const { return bytes.empty() ? nullptr : bytes.data(); }
    // Resizes to n bytes, keeping the first ones; new bytes are zero. A negative n counts as 0.
    // Returns false, changing nothing, when the memory can't be had.
    bool SetSize(int n);
    // Appends the 8 bytes of v. Returns false, changing nothing, when the chunk can't grow (out of
    // memory, or the size would pass the 32-bit limit).
    bool PutDouble(double v);
    // Reads the 8 bytes at startPos into v and returns startPos + 8. When fewer than 8 bytes are
    // left there, or startPos is negative, v is left as it was and the result is −1.
    int GetDouble(double& v, int startPos) const;

private:
    std::vector<unsigned char> bytes;
};

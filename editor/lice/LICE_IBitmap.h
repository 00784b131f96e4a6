#pragma once
#include <cstdint>

// One pixel: bytes B, G, R, A in memory (A in the top byte of the 32-bit value on little-endian
// machines); colour not premultiplied by alpha.
using LICE_pixel = std::uint32_t;

// A rectangle in bitmap pixels: left and top inside, right and bottom just outside.
struct LICE_Rect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// A 32-bit bitmap with top-down rows. The kit's drawing operations take any implementation.
class LICE_IBitmap
{
public:
    virtual ~LICE_IBitmap() = default;

    // First pixel of the top row; rows follow each other RowSpan() pixels apart. nullptr for an
    // empty (0 × 0) bitmap.
    virtual LICE_pixel* Bits() = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Pixels from the start of one row to the start of the next (at least Width()).
    virtual int RowSpan() const = 0;
    // The platform drawing context that holds the bitmap (a memory HDC on Windows), for copying
    // it to a window; nullptr where there is none. Borrowed: the bitmap owns it.
    virtual void* DC() { return nullptr; }
};

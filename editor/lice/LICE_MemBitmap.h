#pragma once
#include "editor/lice/LICE_IBitmap.h"

#include <vector>

// A bitmap in ordinary heap memory, rows exactly Width() pixels long. What PNG decoding returns.
class LICE_MemBitmap : public LICE_IBitmap
{
public:
    // A width × height bitmap of transparent black; a non-positive size gives an empty bitmap.
    LICE_MemBitmap(int width, int height);

    LICE_pixel* Bits() override;
    int Width() const override { return width; }
    int Height() const override { return height; }
    int RowSpan() const override { return width; }

private:
    int width = 0;
    int height = 0;
    std::vector<LICE_pixel> pixels;
};

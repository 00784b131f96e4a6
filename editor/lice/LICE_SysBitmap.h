#pragma once
#include "editor/lice/LICE_IBitmap.h"

// The bitmap a window is painted from. Rows are top-down and RowSpan() is the width rounded up
// to a multiple of 4 pixels. On Windows it is a DIB section selected into a memory device
// context of its own, which DC() returns for BitBlt; elsewhere plain memory of the same layout
// and DC() is nullptr. Pixels start transparent black.
class LICE_SysBitmap : public LICE_IBitmap
{
public:
    // A non-positive size, or a size the system can't allocate, gives an empty bitmap.
    LICE_SysBitmap(int width, int height);
    ~LICE_SysBitmap() override;
    LICE_SysBitmap(const LICE_SysBitmap&) = delete;
    LICE_SysBitmap& operator=(const LICE_SysBitmap&) = delete;

    LICE_pixel* Bits() override { return bits; }
    int Width() const override { return width; }
    int Height() const override { return height; }
    int RowSpan() const override { return rowSpan; }
    void* DC() override;

private:
    struct Platform;
    Platform* platform = nullptr;
    LICE_pixel* bits = nullptr;
    int width = 0;
    int height = 0;
    int rowSpan = 0;
};

#pragma once
// The drawing kit: bitmaps, blits, PNG pictures from the module's resources, fonts and text.
#include "editor/lice/LICE_CachedFont.h"
#include "editor/lice/LICE_IBitmap.h"
#include "editor/lice/LICE_MemBitmap.h"
#include "editor/lice/LICE_SysBitmap.h"

#include <cstddef>
#include <memory>

// Blit modes.
enum : int
{
    LICE_BLIT_MODE_COPY = 0,        // ignores source alpha
    LICE_BLIT_USE_ALPHA = 0x10000,  // blends by source alpha × weight
    LICE_BLIT_MODE_ADD = 0x10001,   // adds the source scaled by alpha × weight, saturating
    LICE_BLIT_MODE_DODGE = 0x10002, // colour-dodges by alpha × weight
};

// DrawText flags (the Win32 values).
enum : unsigned
{
    LICE_DT_CENTER = 0x1,
    LICE_DT_RIGHT = 0x2,
    LICE_DT_NOCLIP = 0x100,
    LICE_DT_CALCRECT = 0x400,
    LICE_DT_USEFGALPHA = 0x40000000,
};

// Copies srcRect of src onto dest with its top left corner at (dstX, dstY), clipped to both
// bitmaps; weight 0 (or below) draws nothing, a weight above 1 counts as 1. With a = source
// alpha × weight (0..255): mode 0 copies (a weight w below 1 mixes src + (dst − src)·(256 −
// 256w)/256); 0x10000 sets each colour channel to src + (dst − src)·(255 − a)/256 and the alpha
// to min(255, dst + a), a source alpha of 0 leaving the pixel; 0x10001 adds src × a / 256 per
// channel, saturating at 255; 0x10002 colour-dodges by a. Any other mode acts as 0x10000.
void LICE_Blit(LICE_IBitmap* dest, LICE_IBitmap* src, int dstX, int dstY, const LICE_Rect& srcRect,
               float weight, int mode);

// Decodes a PNG held in memory. Palette, grey, 16-bit and transparency-chunk images are expanded
// to 8-bit B, G, R, A; alpha is 255 where the image has none. Truncated, corrupt or hostile data,
// or a picture over 16384 pixels on a side, gives nullptr.
std::unique_ptr<LICE_MemBitmap> LICE_LoadPNGFromMemory(const void* data, std::size_t size);
// The PNG resource id (resource type "PNG") of the module whose handle is given: on Windows an
// HMODULE; elsewhere the resources linked into this module are searched and the handle is not
// used. nullptr when there is no such resource or it is no valid PNG (see above).
std::unique_ptr<LICE_MemBitmap> LICE_LoadPNGFromResource(void* module, int resourceId);

// A strip of frameCount equal frames (stacked top to bottom, side by side when horizontal)
// resampled frame by frame to frames of frameWidth × frameHeight by area averaging: each target
// pixel is the mean of the source area it covers, each source pixel weighted by how much of it
// lies inside, colours weighted by their alpha. Frames never mix. nullptr for an empty source,
// a source smaller than its frame count or a size below 1.
std::unique_ptr<LICE_MemBitmap> LICE_ResampleFrames(LICE_IBitmap* src, int frameCount,
                                                    bool horizontal, int frameWidth,
                                                    int frameHeight);

// A system font, as Win32's CreateFontA makes it: height in pixels (a positive value is the cell
// height), escapement and orientation in tenths of a degree, weight 400 normal or 700 bold,
// quality 0 default, 3 non-antialiased, 4 antialiased, 5 ClearType. On Windows it returns an
// HFONT; elsewhere an opaque handle to a face found through fontconfig (the named face if
// installed, otherwise the closest sans face). nullptr when no font can be made. The handle is
// given to a LICE_CachedFont (which deletes it with flag 0x400) or to LICE_DeleteSystemFont.
void* LICE_CreateSystemFont(int height, int escapement, int orientation, int weight, bool italic,
                            int quality, const char* faceName);
void LICE_DeleteSystemFont(void* font);

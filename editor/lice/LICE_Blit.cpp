// LICE_Blit: clipping, then one row loop per mode. The loops work on the bytes B, G, R, A of
// each pixel with plain integer arithmetic and selects instead of branches, so the compiler can
// vectorise them.
#include "editor/lice/LICE.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
using Byte = std::uint8_t;

// The source rectangle and destination position after clipping to both bitmaps.
struct BlitArea
{
    int srcX = 0;
    int srcY = 0;
    int dstX = 0;
    int dstY = 0;
    int width = 0;
    int height = 0;
};

bool ClipBlit(const LICE_IBitmap& dest, const LICE_IBitmap& src, long long dstX, long long dstY,
              const LICE_Rect& srcRect, BlitArea& area)
{
    long long left = std::max<long long>(srcRect.left, 0);
    long long top = std::max<long long>(srcRect.top, 0);
    const long long right = std::min<long long>(srcRect.right, src.Width());
    const long long bottom = std::min<long long>(srcRect.bottom, src.Height());
    dstX += left - srcRect.left;
    dstY += top - srcRect.top;
    long long width = right - left;
    long long height = bottom - top;
    if (dstX < 0)
    {
        left -= dstX;
        width += dstX;
        dstX = 0;
    }
    if (dstY < 0)
    {
        top -= dstY;
        height += dstY;
        dstY = 0;
    }
    width = std::min<long long>(width, dest.Width() - dstX);
    height = std::min<long long>(height, dest.Height() - dstY);
    if (width <= 0 || height <= 0)
        return false;
    area = {static_cast<int>(left), static_cast<int>(top),   static_cast<int>(dstX),
            static_cast<int>(dstY), static_cast<int>(width), static_cast<int>(height)};
    return true;
}

// Mode 0 below full weight: src + (dst − src)·keep/256 on every byte, keep = 256 − 256·weight.
void MixRow(Byte* d, const Byte* s, int bytes, int keep)
{
    for (int i = 0; i < bytes; ++i)
        d[i] = static_cast<Byte>(s[i] + (((d[i] - s[i]) * keep) >> 8));
}

// Mode 0x10000: a = source alpha × weight; colour src + (dst − src)·(255 − a)/256, alpha
// min(255, dst + a); a = 0 leaves the pixel as it is.
void AlphaRow(Byte* d, const Byte* s, int pixels, int weight256)
{
    for (int p = 0; p < pixels; ++p, d += 4, s += 4)
    {
        const int a = (s[3] * weight256) >> 8;
        const int keep = 255 - a;
        for (int c = 0; c < 3; ++c)
        {
            const int mixed = s[c] + (((d[c] - s[c]) * keep) >> 8);
            d[c] = static_cast<Byte>(a ? mixed : d[c]);
        }
        d[3] = static_cast<Byte>(std::min(255, d[3] + a));
    }
}

// Mode 0x10001: dst + src·a/256 per colour, saturating; alpha min(255, dst + a).
void AddRow(Byte* d, const Byte* s, int pixels, int weight256)
{
    for (int p = 0; p < pixels; ++p, d += 4, s += 4)
    {
        const int a = (s[3] * weight256) >> 8;
        for (int c = 0; c < 3; ++c)
            d[c] = static_cast<Byte>(std::min(255, d[c] + ((s[c] * a) >> 8)));
        d[3] = static_cast<Byte>(std::min(255, d[3] + a));
    }
}

// Mode 0x10002: with the source colour scaled by a (s' = src·a/256), dst·256/(256 − s'),
// saturating; alpha min(255, dst + a).
void DodgeRow(Byte* d, const Byte* s, int pixels, int weight256)
{
    for (int p = 0; p < pixels; ++p, d += 4, s += 4)
    {
        const int a = (s[3] * weight256) >> 8;
        for (int c = 0; c < 3; ++c)
        {
            const int scaled = (s[c] * a) >> 8;
            d[c] = static_cast<Byte>(std::min(255, (d[c] << 8) / (256 - scaled)));
        }
        d[3] = static_cast<Byte>(std::min(255, d[3] + a));
    }
}
} // namespace

void LICE_Blit(LICE_IBitmap* dest, LICE_IBitmap* src, int dstX, int dstY, const LICE_Rect& srcRect,
               float weight, int mode)
{
    if (!dest || !src || !(weight > 0.0f) || !dest->Bits() || !src->Bits())
        return;
    const int weight256 = weight >= 1.0f ? 256 : static_cast<int>(weight * 256.0f);
    BlitArea area;
    if (weight256 <= 0 || !ClipBlit(*dest, *src, dstX, dstY, srcRect, area))
        return;

    const std::ptrdiff_t dstSpan = dest->RowSpan();
    const std::ptrdiff_t srcSpan = src->RowSpan();
    LICE_pixel* dstRow = dest->Bits() + area.dstY * dstSpan + area.dstX;
    const LICE_pixel* srcRow = src->Bits() + area.srcY * srcSpan + area.srcX;
    for (int y = 0; y < area.height; ++y, dstRow += dstSpan, srcRow += srcSpan)
    {
        Byte* d = reinterpret_cast<Byte*>(dstRow);
        const Byte* s = reinterpret_cast<const Byte*>(srcRow);
        switch (mode)
        {
        case LICE_BLIT_MODE_COPY:
            if (weight256 == 256)
                std::memmove(d, s, static_cast<std::size_t>(area.width) * 4);
            else
                MixRow(d, s, area.width * 4, 256 - weight256);
            break;
        case LICE_BLIT_MODE_ADD:
            AddRow(d, s, area.width, weight256);
            break;
        case LICE_BLIT_MODE_DODGE:
            DodgeRow(d, s, area.width, weight256);
            break;
        default:
            AlphaRow(d, s, area.width, weight256);
            break;
        }
    }
}

// The editor core's drawing: pictures and text onto the surface, the font cache, the dirty area
// and the draw pass.
#include "editor/IGraphics.h"
#include "editor/lice/LICE.h"
#include "framework/IPlugLock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace
{
// The process-wide font cache: a list behind a lock of its own, in static storage for the life
// of the module, emptied by ReleaseCaches. A font is found by size (window pixels), orientation,
// style and face.
struct FontEntry
{
    int size;
    int orientation;
    int style;
    char face[32];
    std::unique_ptr<LICE_CachedFont> font;
};

struct FontCache
{
    IPlugLock lock;
    std::vector<FontEntry> entries;
};

FontCache fontCache;

// The cached font for the key, or null. [font cache lock held]
LICE_CachedFont* CachedFont(int size, int orientation, int style, const char* face)
{
    for (const FontEntry& entry : fontCache.entries)
    {
        if (entry.size == size && entry.orientation == orientation && entry.style == style &&
            std::strcmp(entry.face, face) == 0)
            return entry.font.get();
    }
    return nullptr;
}

// The kit's blit mode for an editor blend method; an unknown method blends by alpha.
int BlitMode(int method)
{
    switch (method)
    {
    case IBlend::kBlendCopy:
        return LICE_BLIT_MODE_COPY;
    case IBlend::kBlendAdd:
        return LICE_BLIT_MODE_ADD;
    case IBlend::kBlendDodge:
        return LICE_BLIT_MODE_DODGE;
    default:
        return LICE_BLIT_USE_ALPHA;
    }
}

// The system font quality for a text style's quality.
int SystemFontQuality(int quality)
{
    switch (quality)
    {
    case ITextStyle::kQualityDefault:
        return 0; // DEFAULT_QUALITY
    case ITextStyle::kQualityAntiAliased:
        return 4; // ANTIALIASED_QUALITY
    case ITextStyle::kQualityClearType:
        return 5; // CLEARTYPE_QUALITY
    default:
        return 3; // NONANTIALIASED_QUALITY
    }
}
} // namespace

bool IGraphics::MeasureText(ITextStyle& style, const char* text, IRectangle& area)
{
    return DrawText(style, text, area, true);
}

bool IGraphics::DrawBitmapStrip(const IBitmapStrip& strip, const IRectangle& area, int frame,
                                const IBlend* blend)
{
    LICE_IBitmap* const picture = PictureFor(strip);
    if (picture == nullptr)
        return true;
    const int frames = strip.frameCount < 1 ? 1 : strip.frameCount;
    int srcX = 0;
    int srcY = 0;
    if (frames > 1 && frame > 1)
    {
        const int extent = strip.framesHorizontal ? picture->Width() : picture->Height();
        const int offset =
            static_cast<int>(std::trunc(static_cast<double>(extent) * (frame - 1) / frames + 0.5));
        if (strip.framesHorizontal)
            srcX = offset;
        else
            srcY = offset;
    }
    if (scale == 1.0)
        return DrawBitmap(strip, area, srcX, srcY, blend);
    const int frameWidth = strip.framesHorizontal ? picture->Width() / frames : picture->Width();
    const int frameHeight = strip.framesHorizontal ? picture->Height() : picture->Height() / frames;
    BlitPicture(picture, ToPhysical(area), srcX, srcY, frameWidth, frameHeight, blend);
    return true;
}

bool IGraphics::DrawBitmap(const IBitmapStrip& strip, const IRectangle& area, int sourceX,
                           int sourceY, const IBlend* blend)
{
    LICE_IBitmap* const picture = PictureFor(strip);
    if (picture == nullptr)
        return true;
    const IRectangle dest = ToPhysical(area);
    BlitPicture(picture, dest, ToPhysical(sourceX), ToPhysical(sourceY), dest.Width(),
                dest.Height(), blend);
    return true;
}

void IGraphics::FillArea(double left, double top, double right, double bottom,
                         const IColorArgb& colour)
{
    const auto pixel = [this](double v) { return static_cast<int>(std::lround(v * scale)); };
    IRectangle area(pixel(left), pixel(top), pixel(right), pixel(bottom));
    if (surface == nullptr || area.Width() <= 0 || area.Height() <= 0 ||
        !area.Meets(physicalDrawArea))
        return;
    area = area.Clip(physicalDrawArea).Clip(IRectangle(0, 0, surface->Width(), surface->Height()));
    const LICE_pixel packed = colour.Packed() | 0xFF000000u;
    for (int y = area.top; y < area.bottom; ++y)
    {
        LICE_pixel* row = surface->Bits() + static_cast<std::ptrdiff_t>(y) * surface->RowSpan();
        std::fill(row + area.left, row + area.right, packed);
    }
}

bool IGraphics::DrawStyledText(ITextStyle& style, const char* text, const IRectangle& area)
{
    IRectangle r = area;
    return DrawText(style, text, r, false);
}

LICE_CachedFont* IGraphics::FindFont(ITextStyle& style)
{
    const int fontHeight = ToPhysical(style.size);
    LICE_CachedFont* found = nullptr;
    {
        IPlugLockGuard guard(fontCache.lock);
        found = CachedFont(fontHeight, style.orientation, style.style, style.face);
    }
    if (found == nullptr)
    {
        // Made outside the lock; a font another editor cached meanwhile for the same key wins,
        // and this one goes.
        void* systemFont = LICE_CreateSystemFont(
            fontHeight, style.orientation * 10, style.orientation * 10,
            style.style == ITextStyle::kStyleBold ? 700 : 400,
            style.style == ITextStyle::kStyleItalic, SystemFontQuality(style.quality), style.face);
        if (systemFont == nullptr)
            return nullptr;
        auto font = std::make_unique<LICE_CachedFont>();
        font->SetFromHFont(systemFont, 0x600);
        FontEntry entry{fontHeight, style.orientation, style.style, {}, std::move(font)};
        std::memcpy(entry.face, style.face, sizeof entry.face);
        entry.face[sizeof entry.face - 1] = 0;
        IPlugLockGuard guard(fontCache.lock);
        found = CachedFont(entry.size, entry.orientation, entry.style, entry.face);
        if (found == nullptr)
        {
            found = entry.font.get();
            fontCache.entries.push_back(std::move(entry));
        }
    }
    style.cachedFont = found;
    style.cachedFontHeight = fontHeight;
    return found;
}

bool IGraphics::CollectDirtyArea(IRectangle& area)
{
    bool dirty = false;
    for (const std::unique_ptr<IControl>& control : controls)
    {
        if (control->IsDirty())
        {
            area = area.Union(control->DrawArea());
            dirty = true;
        }
    }
    return dirty;
}

bool IGraphics::DrawArea(const IRectangle& area)
{
    if (controls.empty())
        return true;
    if (strictDrawing)
    {
        SetDrawArea(area);
        for (const std::unique_ptr<IControl>& control : controls)
        {
            if (!control->IsHidden() && area.Meets(control->DrawArea()))
                control->Draw(*this);
            control->MarkClean();
        }
    }
    else
    {
        DrawControlsNonStrict();
    }
    return CopyToScreen(ToPhysical(area));
}

void IGraphics::ReleaseFontCache()
{
    IPlugLockGuard guard(fontCache.lock);
    fontCache.entries.clear();
}

int IGraphics::CachedFontCount()
{
    IPlugLockGuard guard(fontCache.lock);
    return static_cast<int>(fontCache.entries.size());
}

bool IGraphics::DrawText(ITextStyle& style, const char* text, IRectangle& area, bool measure)
{
    if (text == nullptr || text[0] == 0)
        return true;
    LICE_CachedFont* font =
        style.cachedFont != nullptr && style.cachedFontHeight == ToPhysical(style.size)
            ? style.cachedFont
            : FindFont(style);
    if (font == nullptr)
        return false;
    font->SetTextColor(style.colour.Packed());
    unsigned flags = LICE_DT_NOCLIP;
    if (style.colour.a < 255)
        flags |= LICE_DT_USEFGALPHA;
    if (style.align == ITextStyle::kAlignCenter)
        flags |= LICE_DT_CENTER;
    else if (style.align == ITextStyle::kAlignFar)
        flags |= LICE_DT_RIGHT;
    if (!measure)
    {
        const IRectangle physical = ToPhysical(area);
        LICE_Rect r{physical.left, physical.top, physical.right, physical.bottom};
        if (surface != nullptr)
            font->DrawText(surface.get(), text, -1, &r, flags);
        return true;
    }
    LICE_Rect extent{0, 0, 0, 0};
    font->DrawText(surface.get(), text, -1, &extent, flags | LICE_DT_CALCRECT);
    // The extent in logical pixels, rounded up so that the text fits.
    const int w = scale == 1.0 ? extent.right : static_cast<int>(std::ceil(extent.right / scale));
    const int h = scale == 1.0 ? extent.bottom : static_cast<int>(std::ceil(extent.bottom / scale));
    switch (style.align)
    {
    case ITextStyle::kAlignNear:
        area.right = area.left + w;
        break;
    case ITextStyle::kAlignCenter:
        area.left = -(w / 2) - static_cast<int>((area.left + area.right) * -0.5f);
        area.right = area.left + w;
        break;
    case ITextStyle::kAlignFar:
        area.left = area.right - w;
        break;
    default:
        break;
    }
    area.bottom = area.top + h;
    return true;
}

void IGraphics::DrawControlsNonStrict()
{
    IControl& first = *controls.front();
    if (first.IsDirty())
    {
        SetDrawArea(first.DrawArea());
        for (const std::unique_ptr<IControl>& control : controls)
        {
            if (!control->IsHidden())
            {
                control->Draw(*this);
                control->MarkClean();
            }
        }
        return;
    }
    for (int i = 1; i < ControlCount(); ++i)
    {
        IControl& dirty = *controls[static_cast<std::size_t>(i)];
        if (!dirty.IsDirty())
            continue;
        SetDrawArea(dirty.DrawArea());
        for (int j = 0; j < ControlCount(); ++j)
        {
            IControl& other = *controls[static_cast<std::size_t>(j)];
            if (!other.IsHidden() && (j == i || other.DrawArea().Meets(drawArea)))
                other.Draw(*this);
        }
        dirty.MarkClean();
    }
}

void IGraphics::SetDrawArea(const IRectangle& area)
{
    drawArea = area;
    physicalDrawArea = ToPhysical(area);
}

void IGraphics::BlitPicture(LICE_IBitmap* picture, const IRectangle& dest, int sourceX, int sourceY,
                            int sourceWidth, int sourceHeight, const IBlend* blend)
{
    const IRectangle limit(dest.left, dest.top, dest.left + sourceWidth, dest.top + sourceHeight);
    IRectangle clipped = dest.Meets(limit) ? dest.Clip(limit) : IRectangle();
    clipped = clipped.Meets(physicalDrawArea) ? clipped.Clip(physicalDrawArea) : IRectangle();
    if (clipped.Width() <= 0 || clipped.Height() <= 0 || surface == nullptr)
        return;
    LICE_Rect src;
    src.left = sourceX + (clipped.left - dest.left);
    src.top = sourceY + (clipped.top - dest.top);
    src.right = src.left + clipped.Width();
    src.bottom = src.top + clipped.Height();
    const int mode = blend != nullptr ? BlitMode(blend->method) : LICE_BLIT_USE_ALPHA;
    const float weight = blend != nullptr ? blend->weight : 1.0f;
    LICE_Blit(surface.get(), picture, clipped.left, clipped.top, src, weight, mode);
}

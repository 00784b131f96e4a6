// The editor core's display scale: the factor, the conversions between layout and window
// pixels, and the process-wide picture cache with the pictures made for each scale.
#include "editor/IGraphics.h"
#include "editor/lice/LICE.h"
#include "framework/IPlugBase.h"
#include "framework/IPlugLock.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

namespace
{
// The text after the last '.' of fileName (everything after the first character when there is
// no dot), compared with "png" ignoring case.
bool HasPngExtension(const char* fileName)
{
    if (fileName == nullptr || fileName[0] == 0)
        return false;
    const char* dot = std::strrchr(fileName, '.');
    const char* ext = dot != nullptr ? dot + 1 : fileName + 1;
    const char png[] = "png";
    for (int i = 0; i < 4; ++i)
    {
        const int c = std::tolower(static_cast<unsigned char>(ext[i]));
        if (c != png[i])
            return false;
    }
    return true;
}

// The process-wide picture cache (the font cache is in IGraphicsDraw.cpp): a list behind a lock
// of its own, in static storage for the life of the module, emptied by ReleaseCaches (and,
// should that never run, by its destructor).
// A loaded picture (origin null: resource resourceId as drawn, kept until the caches are
// emptied) or one made for a scale from a strip's 1× bitmap `origin` (kept while users > 0).
struct BitmapEntry
{
    int resourceId;
    std::unique_ptr<LICE_IBitmap> bitmap;
    const LICE_IBitmap* origin = nullptr;
    int scaleKey = 1000;
    int users = 0;
    std::string fileName; // of a loaded 1× picture: its larger sizes load in the same format
};

struct BitmapCache
{
    IPlugLock lock;
    std::vector<BitmapEntry> entries;
};

BitmapCache bitmapCache;

// The sizes the pictures are drawn at, and the resource id offset of each.
constexpr double kDrawnScales[] = {1.0, 1.5, 2.0, 3.0};

constexpr int kDrawnScaleCount = 4;

constexpr int kScaledResourceStep = 100;

// A factor in thousandths, for telling scales apart.
int ScaleKey(double factor)
{
    return static_cast<int>(std::lround(factor * 1000.0));
}

// The loaded picture of resourceId at scale key, or null. [bitmap cache lock held]
BitmapEntry* LoadedEntry(int resourceId, int scaleKey)
{
    for (BitmapEntry& entry : bitmapCache.entries)
        if (entry.origin == nullptr && entry.resourceId == resourceId && entry.scaleKey == scaleKey)
            return &entry;
    return nullptr;
}
} // namespace

IBitmapStrip IGraphics::LoadBitmapStrip(int resourceId, const char* fileName, int frameCount)
{
    LICE_IBitmap* bitmap = nullptr;
    {
        IPlugLockGuard guard(bitmapCache.lock);
        if (const BitmapEntry* entry = LoadedEntry(resourceId, 1000))
        {
            bitmap = entry->bitmap.get();
        }
        else
        {
            // Also a failed load is cached (as null): the resource won't appear later.
            std::unique_ptr<LICE_IBitmap> loaded = LoadPlatformBitmap(resourceId, fileName);
            bitmap = loaded.get();
            bitmapCache.entries.push_back(BitmapEntry{resourceId, std::move(loaded), nullptr, 1000,
                                                      0, fileName != nullptr ? fileName : ""});
        }
    }
    IBitmapStrip strip;
    strip.bitmap = bitmap;
    strip.width = bitmap != nullptr ? bitmap->Width() : 0;
    strip.height = bitmap != nullptr ? bitmap->Height() : 0;
    strip.frameCount = frameCount < 1 ? 1 : frameCount;
    strip.framesHorizontal = false;
    strip.resourceId = resourceId;
    return strip;
}

void IGraphics::ReleaseCaches()
{
    {
        IPlugLockGuard guard(bitmapCache.lock);
        bitmapCache.entries.clear();
    }
    ReleaseFontCache();
}

int IGraphics::CachedBitmapCount()
{
    IPlugLockGuard guard(bitmapCache.lock);
    return static_cast<int>(bitmapCache.entries.size());
}

std::unique_ptr<LICE_IBitmap> IGraphics::LoadPlatformBitmap(int resourceId, const char* fileName)
{
    if (!HasPngExtension(fileName))
        return nullptr;
    return LICE_LoadPNGFromResource(ModuleInstance(), resourceId);
}

bool IGraphics::SetScaleFactor(double factor)
{
    if (!std::isfinite(factor) || factor < 1.0 || factor > 4.0)
        return false;
    ApplyScaleFactor(factor, true);
    return true;
}

void IGraphics::ResetScaleFactor()
{
    if (WindowIsOpen())
        return;
    hostScale = false;
    ApplyScaleFactor(1.0, false);
}

bool IGraphics::ConstrainSize(int& w, int& h) const
{
    if (width <= 0 || height <= 0)
        return IEditor::ConstrainSize(w, h);
    const auto heightFor = [this](int windowWidth)
    { return static_cast<int>(std::lround(height * (windowWidth / static_cast<double>(width)))); };
    const auto distance = [&](int windowWidth)
    {
        const double dx = windowWidth - static_cast<double>(w);
        const double dy = heightFor(windowWidth) - static_cast<double>(h);
        return dx * dx + dy * dy;
    };
    // Every allowed width in turn: the rounded heights step unevenly, so far from the line of
    // the aspect ratio the nearest size can lie several widths from the line's closest point.
    int best = width;
    for (int candidate = width + 1; candidate <= 4 * width; ++candidate)
        if (distance(candidate) < distance(best))
            best = candidate;
    w = best;
    h = heightFor(best);
    return true;
}

bool IGraphics::SetUserSize(int w, int h)
{
    if (!ConstrainSize(w, h))
        return false;
    userWidth = w;
    // The size of a drawn scale takes that scale's own pictures, as the display scale would.
    double factor = w / static_cast<double>(width);
    for (const double drawn : kDrawnScales)
        if (std::lround(width * drawn) == w && std::lround(height * drawn) == h)
            factor = drawn;
    Rescale(factor);
    plugin.EditorUserSizeChanged(WindowWidth(), WindowHeight());
    return true;
}

bool IGraphics::UserSize(int& w, int& h) const
{
    if (userWidth <= 0)
        return false;
    w = WindowWidth();
    h = WindowHeight();
    return true;
}

int IGraphics::ToPhysical(int logical) const
{
    if (scale == 1.0)
        return logical;
    return static_cast<int>(std::lround(logical * scale));
}

IRectangle IGraphics::ToPhysical(const IRectangle& logical) const
{
    return IRectangle(ToPhysical(logical.left), ToPhysical(logical.top), ToPhysical(logical.right),
                      ToPhysical(logical.bottom));
}

int IGraphics::ToLogical(int physical) const
{
    if (scale == 1.0)
        return physical;
    auto x = static_cast<int>(std::floor(physical / scale));
    while (ToPhysical(x + 1) <= physical)
        ++x;
    while (ToPhysical(x) > physical)
        --x;
    return x;
}

IRectangle IGraphics::ToLogical(const IRectangle& physical) const
{
    if (physical.Empty())
        return physical;
    return IRectangle(ToLogical(physical.left), ToLogical(physical.top),
                      ToLogical(physical.right - 1) + 1, ToLogical(physical.bottom - 1) + 1);
}

void IGraphics::ReleaseScaledPictures()
{
    std::vector<ScaledPicture> held;
    held.swap(scaledPictures);
    IPlugLockGuard guard(bitmapCache.lock);
    for (const ScaledPicture& picture : held)
    {
        if (!picture.made)
            continue;
        auto& entries = bitmapCache.entries;
        for (auto it = entries.begin(); it != entries.end(); ++it)
        {
            if (it->bitmap.get() == picture.bitmap)
            {
                if (--it->users <= 0)
                    entries.erase(it);
                break;
            }
        }
    }
}

bool IGraphics::ApplyScaleFactor(double factor, bool fromHost)
{
    if (fromHost)
        hostScale = true;
    else if (hostScale)
        return false;
    if (userWidth > 0)
        return false;
    return Rescale(factor);
}

LICE_IBitmap* IGraphics::PictureFor(const IBitmapStrip& strip)
{
    if (scale == 1.0 || strip.bitmap == nullptr)
        return strip.bitmap;
    for (const ScaledPicture& picture : scaledPictures)
        if (picture.origin == strip.bitmap)
            return picture.bitmap;
    const ScaledPicture made = MakeScaledPicture(strip);
    if (made.bitmap != nullptr)
        scaledPictures.push_back(made);
    return made.bitmap;
}

IGraphics::ScaledPicture IGraphics::MakeScaledPicture(const IBitmapStrip& strip)
{
    const int frames = strip.frameCount < 1 ? 1 : strip.frameCount;
    const int frameWidth = ToPhysical(strip.FrameWidth());
    const int frameHeight = ToPhysical(strip.FrameHeight());
    const int pictureWidth = strip.framesHorizontal ? frameWidth * frames : frameWidth;
    const int pictureHeight = strip.framesHorizontal ? frameHeight : frameHeight * frames;
    const int key = ScaleKey(scale);
    // The smallest drawn size at least as large as the scale (the largest above 3×).
    int drawn = kDrawnScaleCount - 1;
    for (int k = 0; k < kDrawnScaleCount; ++k)
    {
        if (ScaleKey(kDrawnScales[k]) >= key)
        {
            drawn = k;
            break;
        }
    }
    IPlugLockGuard guard(bitmapCache.lock);
    LICE_IBitmap* source = nullptr;
    if (strip.resourceId > 0 && drawn > 0)
    {
        const int id = strip.resourceId + kScaledResourceStep * drawn;
        const int drawnKey = ScaleKey(kDrawnScales[drawn]);
        if (BitmapEntry* entry = LoadedEntry(id, drawnKey))
        {
            source = entry->bitmap.get();
        }
        else
        {
            const BitmapEntry* base = LoadedEntry(strip.resourceId, 1000);
            std::unique_ptr<LICE_IBitmap> loaded =
                LoadPlatformBitmap(id, base != nullptr ? base->fileName.c_str() : nullptr);
            source = loaded.get();
            bitmapCache.entries.push_back(
                BitmapEntry{id, std::move(loaded), nullptr, drawnKey, 0, {}});
        }
        if (source != nullptr && drawnKey == key && source->Width() == pictureWidth &&
            source->Height() == pictureHeight)
            return ScaledPicture{strip.bitmap, source, false};
    }
    // A picture made for this scale: shared with every editor that draws at it.
    for (BitmapEntry& entry : bitmapCache.entries)
    {
        if (entry.origin == strip.bitmap && entry.scaleKey == key)
        {
            ++entry.users;
            return ScaledPicture{strip.bitmap, entry.bitmap.get(), true};
        }
    }
    // Reduced from the next larger drawn picture; from the 1× one should that be missing or not
    // hold whole frames.
    const bool fits =
        source != nullptr &&
        (strip.framesHorizontal ? source->Width() % frames : source->Height() % frames) == 0;
    std::unique_ptr<LICE_IBitmap> made = LICE_ResampleFrames(
        fits ? source : strip.bitmap, frames, strip.framesHorizontal, frameWidth, frameHeight);
    if (made == nullptr)
        return ScaledPicture{strip.bitmap, nullptr, false};
    LICE_IBitmap* const bitmap = made.get();
    bitmapCache.entries.push_back(
        BitmapEntry{strip.resourceId, std::move(made), strip.bitmap, key, 1, {}});
    return ScaledPicture{strip.bitmap, bitmap, true};
}

bool IGraphics::Rescale(double factor)
{
    if (factor == scale)
        return false;
    ReleaseScaledPictures();
    scale = factor;
    if (surface != nullptr)
        MakeSurface();
    MarkAllDirty();
    ScaleChanged();
    return true;
}

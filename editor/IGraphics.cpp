#include "editor/IGraphics.h"

#include "editor/IBitmapControl.h"
#include "editor/lice/LICE.h"
#include "framework/IPlugBase.h"
#include "framework/IPlugLock.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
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

// The process-wide caches. Each is a list behind a lock of its own; the objects live in static
// storage for the life of the module and are emptied by ReleaseCaches (and, should that never
// run, by their destructors).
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

struct FontEntry
{
    int size;
    int orientation;
    int style;
    char face[32];
    std::unique_ptr<LICE_CachedFont> font;
};

struct BitmapCache
{
    IPlugLock lock;
    std::vector<BitmapEntry> entries;
};

struct FontCache
{
    IPlugLock lock;
    std::vector<FontEntry> entries;
};

BitmapCache bitmapCache;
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

IGraphics::IGraphics(IPlugBase& plug, int w, int h, int fps)
    : plugin(plug), width(w), height(h), frameRate(fps)
{
}

IGraphics::~IGraphics()
{
    ReleaseScaledPictures();
    keyCatcher.reset();
    controls.clear();
    surface.reset();
}

bool IGraphics::MeasureText(ITextStyle& style, const char* text, IRectangle& area)
{
    return DrawText(style, text, area, true);
}

void IGraphics::Resize(int w, int h)
{
    width = w;
    height = h;
    ReleaseMouseCapture();
    mouseOverIdx = -1;
    {
        // The audio thread walks the list (SetControlsFromParam) holding the plug-in lock.
        IPlugLockGuard guard(plugin.PluginLock());
        controls.clear();
    }
    MakeSurface();
    plugin.EditorSizeChanged(WindowWidth(), WindowHeight());
}

int IGraphics::ShowMessageBox(const char*, const char*, int)
{
    return 0;
}

void IGraphics::HostDirectory(std::string& out)
{
    out.clear();
}

void IGraphics::ModuleDirectory(std::string& out)
{
    out.clear();
}

void IGraphics::DesktopDirectory(std::string& out)
{
    out.clear();
}

void IGraphics::LocalAppDataDirectory(std::string& out)
{
    out.clear();
}

void IGraphics::PromptForFile(std::string& fileName, int, std::string&, const char*)
{
    fileName.clear();
}

bool IGraphics::PromptForColor(IColorArgb&, const char*)
{
    return false;
}

bool IGraphics::OpenUrl(const char*, const char*, const char*, const char*)
{
    return false;
}

void IGraphics::HidePointer() {}

void IGraphics::ShowPointer() {}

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

void IGraphics::AddBackground(int resourceId, const char* fileName)
{
    const IBitmapStrip strip = LoadBitmapStrip(resourceId, fileName, 1);
    auto background =
        std::make_unique<IBitmapControl>(&plugin, IRectangle(0, 0, strip.width, strip.height), -1,
                                         strip, IBlend(IBlend::kBlendCopy, 1.0f));
    background->SetEditor(this);
    IPlugLockGuard guard(plugin.PluginLock());
    controls.insert(controls.begin(), std::move(background));
}

int IGraphics::AddControl(std::unique_ptr<IControl> control)
{
    if (!control)
        return -1;
    control->SetEditor(this);
    IPlugLockGuard guard(plugin.PluginLock());
    controls.push_back(std::move(control));
    return ControlCount() - 1;
}

void IGraphics::SetKeyCatcher(std::unique_ptr<IControl> control)
{
    if (control)
        control->SetEditor(this);
    keyCatcher = std::move(control);
}

void IGraphics::PrepareDrawing()
{
    MakeSurface();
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

void IGraphics::TimerTick(double seconds)
{
    for (const std::unique_ptr<IControl>& control : controls)
        control->OnTimerTick(seconds);
}

double IGraphics::TickClock()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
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

void IGraphics::SetControlsFromParam(int paramIdx, double value, bool isNormalized)
{
    if (!isNormalized)
    {
        const IPlugParameter* param = plugin.Param(paramIdx);
        if (param == nullptr)
            return;
        value = param->NormalizeValue(value);
    }
    for (const std::unique_ptr<IControl>& control : controls)
    {
        if (control->ParamIdx() == paramIdx)
            control->SetValueFromParam(value);
        const int auxCount = control->AuxParamCount();
        for (int k = 0; k < auxCount; ++k)
        {
            if (control->AuxParamIdx(k) == paramIdx)
            {
                control->SetAuxValueFromParam(k, value);
                break;
            }
        }
    }
}

void IGraphics::PromptParamInput(IControl* control, IPlugParameter* param, const IRectangle& area)
{
    if (control == nullptr || param == nullptr)
        return;
    const bool popup = param->Kind() == kParamList ||
                       (param->Kind() == kParamSwitch && param->ValueTextCount() > 0);
    if (popup)
    {
        char display[32];
        param->FormatValue(display);
        IPopupMenu menu(IPopupMenu::kNumberNone);
        for (int v = 0; v < param->ValueTextCount(); ++v)
        {
            const char* text = param->ValueText(v);
            menu.AddItem(text, std::strcmp(text, display) == 0 ? IPopupMenuItem::kChecked : 0);
        }
        if (IPopupMenu* chosen = PopupMenu(menu, area))
            control->SetValueFromUser(param->NormalizeValue(chosen->ChosenItemIdx()));
        return;
    }
    char initial[32];
    param->FormatNumber(param->Value(), initial);
    OpenTextEntry(control, control->TextStyle(), area, initial, param);
}

void IGraphics::MouseDown(int x, int y, const IMouseModifiers& mods)
{
    ReleaseCaptureForPress();
    const int idx = FindControl(x, y);
    if (idx < 0)
        return;
    mouseCapture = idx;
    SetLastMouse(x, y);
    IControl* control = controls[static_cast<std::size_t>(idx)].get();
    const int p = control->ParamIdx();
    if (plugin.GetApiKind() == 1 && mods.right)
    {
        if (p >= 0)
        {
            // The host's own menu for the parameter; the control sees nothing of the click.
            ReleaseMouseCapture();
            plugin.ShowHostParamMenu(p, x, y);
            return;
        }
    }
    else if (p >= 0)
    {
        plugin.NotifyHostEditBegin(p);
    }
    control->OnMouseDown(x, y, mods);
}

void IGraphics::MouseUp(int x, int y, const IMouseModifiers& mods)
{
    const int idx = mouseCapture >= 0 ? mouseCapture : FindControl(x, y);
    ReleaseMouseCapture();
    IControl* control = GetControl(idx);
    if (control == nullptr)
        return;
    // Read first: the control's handler may remove the controls (a Resize).
    const int p = control->ParamIdx();
    control->OnMouseUp(x, y, mods);
    if (p >= 0)
        plugin.NotifyHostEditEnd(p);
}

bool IGraphics::MouseDoubleClick(int x, int y, const IMouseModifiers& mods)
{
    ReleaseCaptureForPress();
    const int idx = FindControl(x, y);
    if (idx < 0)
        return false;
    IControl* control = controls[static_cast<std::size_t>(idx)].get();
    if (control->DoubleClickAsClick())
    {
        mouseCapture = idx;
        SetLastMouse(x, y);
        control->OnMouseDown(x, y, mods);
        return true;
    }
    control->OnMouseDoubleClick(x, y, mods);
    return false;
}

void IGraphics::MouseWheel(int x, int y, const IMouseModifiers& mods, int delta)
{
    const int idx = mouseCapture >= 0 ? mouseCapture : FindControl(x, y);
    if (IControl* control = GetControl(idx))
        control->OnMouseWheel(x, y, mods, delta);
}

bool IGraphics::MouseOver(int x, int y, const IMouseModifiers& mods)
{
    if (!handleMouseOver)
        return false;
    const int idx = mouseCapture >= 0 ? mouseCapture : FindControl(x, y, true);
    IControl* control = GetControl(idx);
    if (control != nullptr)
    {
        SetLastMouse(x, y);
        control->OnMouseOver(x, y, mods);
        if (mouseOverIdx >= 0 && mouseOverIdx != idx)
        {
            if (IControl* previous = GetControl(mouseOverIdx))
                previous->OnMouseOut();
        }
        mouseOverIdx = idx;
    }
    return handleMouseOver;
}

void IGraphics::MouseOut()
{
    for (const std::unique_ptr<IControl>& control : controls)
        control->OnMouseOut();
    mouseOverIdx = -1;
}

bool IGraphics::KeyDown(int x, int y, int key)
{
    const int idx = mouseCapture >= 0 ? mouseCapture : FindControl(x, y);
    if (idx > 0)
    {
        if (IControl* control = GetControl(idx))
            return control->OnKeyDown(x, y, key);
    }
    return keyCatcher != nullptr && keyCatcher->OnKeyDown(x, y, key);
}

void IGraphics::MouseDrag(int x, int y, const IMouseModifiers& mods)
{
    IControl* control = GetControl(mouseCapture);
    if (control == nullptr)
        return;
    const int dx = x - lastMouseX;
    const int dy = y - lastMouseY;
    if (dx == 0 && dy == 0)
        return;
    SetLastMouse(x, y);
    control->OnMouseDrag(x, y, dx, dy, mods);
}

int IGraphics::FindControl(int x, int y, bool forMouseOver) const
{
    for (int i = ControlCount() - 1; i >= 0; --i)
    {
        const IControl& control = *controls[static_cast<std::size_t>(i)];
        if (control.IsHidden())
            continue;
        if (control.IsGrayed() && !(forMouseOver && control.MouseOverWhenGrayed()))
            continue;
        if (control.HitTest(x, y))
            return i;
    }
    return -1;
}

IControl* IGraphics::GetControl(int idx) const
{
    if (idx < 0 || idx >= ControlCount())
        return nullptr;
    return controls[static_cast<std::size_t>(idx)].get();
}

LICE_IBitmap* IGraphics::Surface() const
{
    return surface.get();
}

void IGraphics::ReleaseMouseCapture()
{
    mouseCapture = -1;
    SetLastMouse(-1, -1);
}

void IGraphics::ReleaseCaches()
{
    {
        IPlugLockGuard guard(bitmapCache.lock);
        bitmapCache.entries.clear();
    }
    IPlugLockGuard guard(fontCache.lock);
    fontCache.entries.clear();
}

int IGraphics::CachedBitmapCount()
{
    IPlugLockGuard guard(bitmapCache.lock);
    return static_cast<int>(bitmapCache.entries.size());
}

int IGraphics::CachedFontCount()
{
    IPlugLockGuard guard(fontCache.lock);
    return static_cast<int>(fontCache.entries.size());
}

void IGraphics::MakeSurface()
{
    surface = std::make_unique<LICE_SysBitmap>(WindowWidth(), WindowHeight());
}

void IGraphics::MarkAllDirty()
{
    for (const std::unique_ptr<IControl>& control : controls)
        control->MarkDirty(false);
}

void IGraphics::CommitEntryText(IControl& control, IPlugParameter* param, const char* text)
{
    if (param != nullptr)
        control.SetValueFromUser(param->NormalizeValue(param->ParseValue(text)));
    else
        control.SetTextFromEntry(text);
}

int IGraphics::TimerIntervalMs() const
{
    if (frameRate <= 0)
        return 1000;
    return frameRate > 1000 ? 1 : static_cast<int>(1000.0 / frameRate);
}

std::unique_ptr<LICE_IBitmap> IGraphics::LoadPlatformBitmap(int resourceId, const char* fileName)
{
    if (!HasPngExtension(fileName))
        return nullptr;
    return LICE_LoadPNGFromResource(ModuleInstance(), resourceId);
}

void IGraphics::ReleaseCaptureForPress()
{
    // The release of the button that holds the mouse would go to the control under the pointer
    // then, so the holding control's edit ends now.
    if (const IControl* held = GetControl(mouseCapture); held != nullptr && held->ParamIdx() >= 0)
        plugin.NotifyHostEditEnd(held->ParamIdx());
    ReleaseMouseCapture();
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

#include "editor/IGraphics.h"

#include "editor/IBitmapControl.h"
#include "editor/lice/LICE.h"
#include "framework/IPlugBase.h"
#include "framework/IPlugLock.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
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
struct BitmapEntry
{
    int resourceId;
    std::unique_ptr<LICE_IBitmap> bitmap;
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
    plugin.EditorSizeChanged(w, h);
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
        for (const BitmapEntry& entry : bitmapCache.entries)
        {
            if (entry.resourceId == resourceId)
            {
                bitmap = entry.bitmap.get();
                break;
            }
        }
        if (bitmap == nullptr)
        {
            // Also a failed load is cached (as null): the resource won't appear later.
            std::unique_ptr<LICE_IBitmap> loaded = LoadPlatformBitmap(resourceId, fileName);
            bitmap = loaded.get();
            bitmapCache.entries.push_back(BitmapEntry{resourceId, std::move(loaded)});
        }
    }
    IBitmapStrip strip;
    strip.bitmap = bitmap;
    strip.width = bitmap != nullptr ? bitmap->Width() : 0;
    strip.height = bitmap != nullptr ? bitmap->Height() : 0;
    strip.frameCount = frameCount < 1 ? 1 : frameCount;
    strip.framesHorizontal = false;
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
    int srcX = 0;
    int srcY = 0;
    if (strip.frameCount > 1 && frame > 1)
    {
        const int extent = strip.framesHorizontal ? strip.width : strip.height;
        const int offset = static_cast<int>(
            std::trunc(static_cast<double>(extent) * (frame - 1) / strip.frameCount + 0.5));
        if (strip.framesHorizontal)
            srcX = offset;
        else
            srcY = offset;
    }
    return DrawBitmap(strip, area, srcX, srcY, blend);
}

bool IGraphics::DrawBitmap(const IBitmapStrip& strip, const IRectangle& area, int sourceX,
                           int sourceY, const IBlend* blend)
{
    const IRectangle clipped = area.Meets(drawArea) ? area.Clip(drawArea) : IRectangle();
    if (clipped.Empty() || surface == nullptr || strip.bitmap == nullptr)
        return true;
    LICE_Rect src;
    src.left = sourceX + (clipped.left - area.left);
    src.top = sourceY + (clipped.top - area.top);
    src.right = src.left + clipped.Width();
    src.bottom = src.top + clipped.Height();
    const int mode = blend != nullptr ? BlitMode(blend->method) : LICE_BLIT_USE_ALPHA;
    const float weight = blend != nullptr ? blend->weight : 1.0f;
    LICE_Blit(surface.get(), strip.bitmap, clipped.left, clipped.top, src, weight, mode);
    return true;
}

bool IGraphics::DrawStyledText(ITextStyle& style, const char* text, const IRectangle& area)
{
    IRectangle r = area;
    return DrawText(style, text, r, false);
}

LICE_CachedFont* IGraphics::FindFont(ITextStyle& style)
{
    LICE_CachedFont* found = nullptr;
    {
        IPlugLockGuard guard(fontCache.lock);
        found = CachedFont(style.size, style.orientation, style.style, style.face);
    }
    if (found == nullptr)
    {
        // Made outside the lock; a font another editor cached meanwhile for the same key wins,
        // and this one goes.
        void* systemFont = LICE_CreateSystemFont(
            style.size, style.orientation * 10, style.orientation * 10,
            style.style == ITextStyle::kStyleBold ? 700 : 400,
            style.style == ITextStyle::kStyleItalic, SystemFontQuality(style.quality), style.face);
        if (systemFont == nullptr)
            return nullptr;
        auto font = std::make_unique<LICE_CachedFont>();
        font->SetFromHFont(systemFont, 0x600);
        FontEntry entry{style.size, style.orientation, style.style, {}, std::move(font)};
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
        drawArea = area;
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
    return CopyToScreen(area);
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
    surface = std::make_unique<LICE_SysBitmap>(width, height);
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
    LICE_CachedFont* font = style.cachedFont != nullptr ? style.cachedFont : FindFont(style);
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
        LICE_Rect r{area.left, area.top, area.right, area.bottom};
        if (surface != nullptr)
            font->DrawText(surface.get(), text, -1, &r, flags);
        return true;
    }
    LICE_Rect extent{0, 0, 0, 0};
    font->DrawText(surface.get(), text, -1, &extent, flags | LICE_DT_CALCRECT);
    const int w = extent.right;
    const int h = extent.bottom;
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
        drawArea = first.DrawArea();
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
        drawArea = dirty.DrawArea();
        for (int j = 0; j < ControlCount(); ++j)
        {
            IControl& other = *controls[static_cast<std::size_t>(j)];
            if (!other.IsHidden() && (j == i || other.DrawArea().Meets(drawArea)))
                other.Draw(*this);
        }
        dirty.MarkClean();
    }
}

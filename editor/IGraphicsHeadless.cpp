/*
 * Plays the window's part by keeping records: each area copied, popup offered and text entry asked
 * for goes into a list that can be read back. A popup is answered at once from the preset index,
 * while a text entry stays open until it is committed, cancelled or dropped by a resize.
 */
#include "editor/IGraphicsHeadless.h"

#include "editor/lice/LICE.h"
#include "framework/IPlugParameter.h"

IGraphicsHeadless::IGraphicsHeadless(IPlugBase& plug, int w, int h, int fps)
    : IGraphics(plug, w, h, fps)
{
}

bool IGraphicsHeadless::CopyToScreen(const IRectangle& area)
{
    copied.push_back(area);
    return true;
}

void IGraphicsHeadless::CancelTextEntry()
{
    entryOpen = false;
}

void IGraphicsHeadless::Resize(int w, int h)
{
    entryOpen = false;
    IGraphics::Resize(w, h);
}

IPopupMenu* IGraphicsHeadless::PopupMenu(IPopupMenu& menu, const IRectangle& area)
{
    ReleaseMouseCapture();
    Popup shown;
    shown.area = area;
    for (int i = 0; i < menu.ItemCount(); ++i)
    {
        shown.texts.push_back(menu.Item(i)->text);
        shown.flags.push_back(menu.Item(i)->flags);
    }
    popups.push_back(shown);
    // With three items, a choice of 2 picks the last one; 3 or −1 counts as dismissed.
    if (popupChoice < 0 || popupChoice >= menu.ItemCount())
        return nullptr;
    menu.SetChosenItemIdx(popupChoice);
    return &menu;
}

void IGraphicsHeadless::OpenTextEntry(IControl* control, const ITextStyle& style,
                                      const IRectangle& area, const char* initialText,
                                      IPlugParameter* param)
{
    if (control == nullptr || entryOpen)
        return;
    TextEntry entry;
    entry.control = control;
    entry.param = param;
    entry.area = area;
    entry.initialText = initialText != nullptr ? initialText : "";
    entry.style = style;
    entries.push_back(entry);
    entryOpen = true;
}

void* IGraphicsHeadless::OpenWindow(void*)
{
    ++openCalls;
    MarkAllDirty();
    return nullptr;
}

void IGraphicsHeadless::HidePointer()
{
    pointerHidden = true;
}

void IGraphicsHeadless::ShowPointer()
{
    pointerHidden = false;
}

void IGraphicsHeadless::CommitTextEntry(const char* text)
{
    if (!entryOpen || entries.empty())
        return;
    // Closed before the text is delivered, so a control that asks for another entry during the
    // commit is not turned away by OpenTextEntry.
    entryOpen = false;
    const TextEntry& entry = entries.back();
    CommitEntryText(*entry.control, entry.param, text);
}

// The popup choice, the open-entry flag and the OpenWindow count stay.
void IGraphicsHeadless::ClearRecords()
{
    copied.clear();
    popups.clear();
    entries.clear();
}

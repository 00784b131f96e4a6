#pragma once
#include "editor/IGraphics.h"

#include <string>
#include <vector>

// An editor without a window, for tests and tools: it draws into its surface like any other and
// records what the core asks of the window, answering popups with a choice set beforehand.
// OpenWindow makes no window (it returns null) but marks every control dirty, as a window's
// opening does.
class IGraphicsHeadless : public IGraphics
{
public:
    IGraphicsHeadless(IPlugBase& plugin, int width, int height, int frameRate);

    // A popup menu the core asked for: its items (text and flags) as offered, and where.
    struct Popup
    {
        std::vector<std::string> texts;
        std::vector<int> flags;
        IRectangle area;
    };
    // A text entry the core asked for.
    struct TextEntry
    {
        IControl* control = nullptr;
        IPlugParameter* param = nullptr;
        IRectangle area;
        std::string initialText;
        ITextStyle style;
    };

    bool CopyToScreen(const IRectangle& area) override;
    void CancelTextEntry() override;
    // Drops an open text entry first: its control is about to be destroyed.
    void Resize(int width, int height) override;
    IPopupMenu* PopupMenu(IPopupMenu& menu, const IRectangle& area) override;
    void OpenTextEntry(IControl* control, const ITextStyle& style, const IRectangle& area,
                       const char* initialText, IPlugParameter* param) override;
    void* OpenWindow(void* parent) override;
    void CloseWindow() override {}
    void* WindowHandle() override { return nullptr; }
    void HidePointer() override;
    void ShowPointer() override;

    // The item index the next popups choose in the top menu; −1 (the start) dismisses them.
    void SetPopupChoice(int itemIdx) { popupChoice = itemIdx; }
    // Commits the open text entry as the window would: through its parameter's ParseValue and
    // the control's SetValueFromUser, or the control's SetTextFromEntry without a parameter.
    // Nothing without an open entry.
    void CommitTextEntry(const char* text);

    const std::vector<IRectangle>& CopiedAreas() const { return copied; }
    const std::vector<Popup>& Popups() const { return popups; }
    const std::vector<TextEntry>& TextEntries() const { return entries; }
    bool TextEntryOpen() const { return entryOpen; }
    int OpenWindowCalls() const { return openCalls; }
    void ClearRecords();

private:
    std::vector<IRectangle> copied;
    std::vector<Popup> popups;
    std::vector<TextEntry> entries;
    int popupChoice = -1;
    bool entryOpen = false;
    int openCalls = 0;
};

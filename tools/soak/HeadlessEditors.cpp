// The editors' side of the soak on Linux: each instance's editor is the windowless one
// (plugin_headless), driven through HeadlessInput as a window would drive it.
#include "HeadlessInput.h"
#include "Soak.h"
#include "framework/IPlugBase.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace soak
{
namespace
{
// What a user types into a value's text entry: numbers inside and outside the ranges, and text
// that is no number at all.
const char* const kTexts[] = {"-6",  "0",   "100",   "-40",      "12.5", "1e308", "-1e308",
                              "nan", "inf", "-inf",  "",         "abc",  "-0",    "0.0000001",
                              " 5 ", "5dB", "99999", "\xff\xfe", "-",    "+3",    "1,5"};

struct Editor
{
    Instance* instance = nullptr;
    IGraphicsHeadless* graphics = nullptr; // owned by the plug-in
    std::unique_ptr<HeadlessInput> input;
    Steinberg::IPlugView* view = nullptr; // one reference while open
};

class HeadlessEditors : public EditorDriver
{
public:
    void Run(Soak& soak) override;

private:
    // [main-thread lock held]
    void Open(Editor& editor);
    void Close(Editor& editor, Soak& soak);
    // One event of a user's hand, mostly on or around a control. [main-thread lock held]
    bool Use(Editor& editor);
    static void Draw(Editor& editor);

    SceneRandom random{0};
};

void HeadlessEditors::Run(Soak& soak)
{
    random = SceneRandom(soak.Seed() ^ 0x454449544F52ull);
    std::vector<Editor> editors;
    for (const std::unique_ptr<Instance>& instance : soak.Instances())
    {
        Editor editor;
        editor.instance = instance.get();
        auto* plug = dynamic_cast<IPlugBase*>(instance->plugin->Controller());
        editor.graphics =
            plug != nullptr ? dynamic_cast<IGraphicsHeadless*>(plug->Editor()) : nullptr;
        if (editor.graphics == nullptr)
        {
            soak.Faults().Add("instance " + std::to_string(instance->index) +
                              " has no windowless editor");
            continue;
        }
        editor.input = std::make_unique<HeadlessInput>(*editor.graphics, *instance->checker);
        editors.push_back(std::move(editor));
    }
    while (!soak.Stopping() || soak.CheckpointWanted())
    {
        if (soak.CheckpointWanted() || editors.empty())
        {
            std::lock_guard<std::mutex> guard(soak.MainThread());
            for (Editor& editor : editors)
                Close(editor, soak);
            soak.CheckpointDone(GuiCounts{});
            continue;
        }
        Editor& editor =
            editors[static_cast<std::size_t>(random.Below(static_cast<int>(editors.size())))];
        const EditorTurn turn =
            NextEditorTurn(random, editor.view != nullptr, editor.instance->reference);
        {
            std::lock_guard<std::mutex> guard(soak.MainThread());
            if (turn.kind == EditorTurn::kOpen)
                Open(editor);
            else if (turn.kind == EditorTurn::kClose)
                Close(editor, soak);
            for (int e = 0; e < turn.events; ++e)
            {
                if (Use(editor))
                    ++soak.Counts().inputs;
            }
        }
        // Drawing reads values only; the audio thread stores them meanwhile.
        if (turn.kind == EditorTurn::kUse)
            Draw(editor);
    }
    std::lock_guard<std::mutex> guard(soak.MainThread());
    for (Editor& editor : editors)
        Close(editor, soak);
}

// The host makes a view and the window opens (a windowless editor only marks everything to be
// drawn; the view's attached would want a real window).
void HeadlessEditors::Open(Editor& editor)
{
    editor.view = editor.instance->plugin->Controller()->createView("editor");
    if (editor.view != nullptr)
        editor.graphics->OpenWindow(nullptr);
}

void HeadlessEditors::Close(Editor& editor, Soak& soak)
{
    if (editor.view == nullptr)
        return;
    editor.graphics->CloseWindow();
    editor.view->removed();
    editor.view->release();
    editor.view = nullptr;
    editor.input->WindowGone();
    ++soak.Counts().editorCycles;
}

bool HeadlessEditors::Use(Editor& editor)
{
    HeadlessInput& input = *editor.input;
    const auto modifiers = static_cast<std::uint8_t>(random.Chance(0.8) ? 0 : random.Below(8));
    const int roll = random.Below(100);
    if (roll < 28 || (roll < 48 && !input.AnyHeld()))
    {
        // On a control (its knob or its value text), else anywhere around the editor.
        int x = random.Below(editor.graphics->Width() + 20) - 10;
        int y = random.Below(editor.graphics->Height() + 20) - 10;
        if (IControl* control =
                editor.graphics->GetControl(random.Below(editor.graphics->ControlCount()));
            control != nullptr && random.Chance(0.8))
        {
            const IRectangle& area = control->DrawArea();
            x = area.left + random.Below(std::max(1, area.Width()));
            y = area.top + random.Below(std::max(1, area.Height()));
        }
        const int which = random.Below(10);
        const HeadlessInput::Button button =
            which < 7 ? HeadlessInput::kLeft
                      : (which < 9 ? HeadlessInput::kRight : HeadlessInput::kMiddle);
        return input.Press(x, y, button, modifiers);
    }
    if (roll < 48)
    {
        for (const HeadlessInput::Button button :
             {HeadlessInput::kLeft, HeadlessInput::kRight, HeadlessInput::kMiddle})
        {
            if (input.Held(button))
                return input.Release(button, modifiers);
        }
    }
    if (roll < 73)
        return input.Move(random.Below(41) - 20, random.Below(41) - 20, modifiers);
    if (roll < 78)
        return input.DoubleClick(modifiers);
    if (roll < 86)
        return input.Wheel(random.Chance(0.1) ? random.Below(241) - 120 : random.Below(7) - 3,
                           modifiers);
    if (roll < 90)
        return input.Key(random.Below(46) - 2);
    if (roll < 97)
        return input.Type(kTexts[random.Below(static_cast<int>(std::size(kTexts)))]);
    return input.Cancel();
}

// One tick of the window's timer.
void HeadlessEditors::Draw(Editor& editor)
{
    IRectangle area;
    if (editor.graphics->CollectDirtyArea(area))
        editor.graphics->DrawArea(area);
    editor.graphics->ClearRecords();
}
} // namespace

std::unique_ptr<EditorDriver> MakeEditorDriver()
{
    return std::make_unique<HeadlessEditors>();
}
} // namespace soak

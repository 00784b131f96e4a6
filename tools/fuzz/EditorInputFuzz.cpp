// libFuzzer target: the limiter's real editor layout without a window (IGraphicsHeadless), fed a
// script of mouse, wheel, key and text-entry events as a window delivers them (HeadlessInput),
// while parameter values also arrive from the audio side (process with parameter changes, which
// stores them in the controls) and from state loads. The host's component handler checks every edit
// notice (vst3host::HostGestureChecker): the run stops (abort) at the first break of the gesture
// rules, counting a gesture still open once every mouse button is up or once the view is removed,
// and at a parameter outside its range; the sanitizers catch the rest.
//
// Input layout (every field little-endian; a field past the end of the input reads as zeros):
//   u8 flags: bit 0 the host offers context menus (IComponentHandler3), bit 1 non-strict drawing;
//   then events, each a u8 whose low four bits pick the kind (kinds past the table do nothing),
//   followed by the kind's operands (see kEvents).
//   parameter ID choice and value choice: as in FuzzScript.h.
#include "FuzzScript.h"
#include "HeadlessInput.h"
#include "editor/IGraphicsHeadless.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3host/HostGestureChecker.h"
#include "vst3host/InterfacePtr.h"
#include "vst3host/Vst3Plugin.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace Steinberg;

namespace
{
using fuzz::Script;

constexpr int kMargin = 10;     // pointer positions reach this far outside the editor
constexpr int kMaxFrames = 512; // the set-up's largest block

// The editor, its plug-in and the host around them for one input, and the window's input.
struct Session
{
    ZarvoLimiter* limiter = nullptr; // owned by `plugin`
    std::unique_ptr<vst3host::Vst3Plugin> plugin;
    vst3host::InterfacePtr<vst3host::HostGestureChecker> checker;
    IGraphicsHeadless* editor = nullptr; // owned by the limiter
    std::unique_ptr<HeadlessInput> input;
    IPlugView* view = nullptr; // one reference while open
    double now = 0.0;          // the timer's clock, in seconds

    void OpenView()
    {
        view = plugin->Controller()->createView("editor");
        editor->OpenWindow(nullptr);
    }
    // The host closes the editor: no gesture may stay open past this.
    void CloseView()
    {
        if (view == nullptr)
            return;
        view->removed();
        view->release();
        view = nullptr;
        input->WindowGone();
    }
};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "editor_input_fuzz: %s\n", what.c_str());
    std::abort();
}

int TakeCoordinate(Script& script, int size)
{
    return script.Take<std::uint16_t>() % (size + 2 * kMargin) - kMargin;
}

// A button byte: bits 0-1 the button (0 left, 1 right, 2 and 3 middle), bits 2-4 the modifiers.
HeadlessInput::Button ButtonOf(std::uint8_t bits)
{
    return (bits & 3) == 0 ? HeadlessInput::kLeft
                           : ((bits & 3) == 1 ? HeadlessInput::kRight : HeadlessInput::kMiddle);
}

std::uint8_t ModifiersOf(std::uint8_t bits)
{
    return static_cast<std::uint8_t>((bits >> 2) & 7);
}

void Press(Session& s, Script& script)
{
    const int x = TakeCoordinate(script, s.editor->Width());
    const int y = TakeCoordinate(script, s.editor->Height());
    const auto bits = script.Take<std::uint8_t>();
    s.input->Press(x, y, ButtonOf(bits), ModifiersOf(bits));
}

void Release(Session& s, Script& script)
{
    const auto bits = script.Take<std::uint8_t>();
    s.input->Release(ButtonOf(bits), ModifiersOf(bits));
}

void Move(Session& s, Script& script)
{
    const int dx = script.Take<std::int8_t>();
    const int dy = script.Take<std::int8_t>();
    s.input->Move(dx, dy, ModifiersOf(script.Take<std::uint8_t>()));
}

void DoubleClick(Session& s, Script& script)
{
    s.input->DoubleClick(ModifiersOf(script.Take<std::uint8_t>()));
}

void Wheel(Session& s, Script& script)
{
    const int notches = script.Take<std::int8_t>();
    s.input->Wheel(notches, ModifiersOf(script.Take<std::uint8_t>()));
}

void Key(Session& s, Script& script)
{
    s.input->Key(script.Take<std::uint8_t>());
}

void Type(Session& s, Script& script)
{
    std::string text(script.Take<std::uint8_t>() % 48, '\0');
    text.resize(script.TakeBytes(text.data(), text.size()));
    s.input->Type(text.c_str());
}

void Cancel(Session& s, Script&)
{
    s.input->Cancel();
}

// One block through process: the audio thread stores each queue's last value in the controls.
void Block(Session& s, Script& script)
{
    const int queues = script.Take<std::uint8_t>() % 5;
    for (int q = 0; q < queues; ++q)
    {
        const Vst::ParamID id = fuzz::TakeParamId(script);
        s.plugin->AddParamPoint(id, 0, fuzz::TakeValue(script));
    }
    const int frames = script.Take<std::uint16_t>() % (kMaxFrames + 1);
    std::vector<double> in(static_cast<std::size_t>(frames), 0.5);
    std::vector<double> out(in.size());
    const double* input = in.data();
    double* output = out.data();
    s.plugin->Process64(&input, &output, frames);
}

// A state load: five plain values (value choices, clamped by the plug-in) and the bypass flag;
// the editor's controls are refreshed from the host's thread.
void State(Session& s, Script& script)
{
    std::vector<std::uint8_t> blob;
    for (int i = 0; i < ZarvoLimiter::kNumParams; ++i)
    {
        const double plain = fuzz::TakeValue(script) * 100.0 - 50.0;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&plain);
        blob.insert(blob.end(), bytes, bytes + sizeof plain);
    }
    const std::uint32_t bypass = script.Take<std::uint8_t>() & 1;
    for (int i = 0; i < 4; ++i)
        blob.push_back(static_cast<std::uint8_t>(bypass >> (8 * i)));
    s.plugin->SetState(vst3host::Vst3StateSide::kComponent, blob);
}

// One tick of the window's timer: the controls' tick (the meter's ballistics, over the reduction
// the blocks published) at 40 ms steps, then the draw pass.
void Draw(Session& s, Script&)
{
    s.now += 0.04;
    s.editor->TimerTick(s.now);
    IRectangle area;
    if (s.editor->CollectDirtyArea(area))
        s.editor->DrawArea(area);
    s.editor->ClearRecords();
}

void Reopen(Session& s, Script&)
{
    s.CloseView();
    s.OpenView();
}

// The host's display scale through the view: the factors hosts use, the edges of the range and
// a few it must refuse, then the frame's answer the size it asked for (onSize).
void Scale(Session& s, Script& script)
{
    static const float kFactors[] = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f,  2.5f,  3.0f,
                                     4.0f, 0.5f,  0.0f, -2.0f, 4.01f, 1e30f, 1.0f / 3.0f};
    const float factor = kFactors[script.Take<std::uint8_t>() % (sizeof kFactors / sizeof(float))];
    if (s.view == nullptr)
        return;
    void* found = nullptr;
    if (s.view->queryInterface(IPlugViewContentScaleSupport::iid, &found) != kResultOk)
        Fail("the view has no scale support");
    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(found);
    const double before = s.editor->ScaleFactor();
    const tresult result = scaling->setContentScaleFactor(factor);
    scaling->release();
    const bool valid = factor >= 1.0f && factor <= 4.0f;
    if ((result == kResultOk) != valid)
        Fail("setContentScaleFactor answered wrongly for " + std::to_string(factor));
    if (!valid && s.editor->ScaleFactor() != before)
        Fail("a refused factor changed the scale");
    if (valid && s.editor->WindowWidth() != static_cast<int>(std::lround(369 * factor)))
        Fail("the window's size does not follow the scale");
}

// What the next popup menus choose (the headless window answers them at once): u8 modulo 4,
// less one; −1 dismisses them.
void Choice(Session& s, Script& script)
{
    s.editor->SetPopupChoice(script.Take<std::uint8_t>() % 4 - 1);
}

using Event = void (*)(Session&, Script&);
// The event kinds in the order of their kind numbers, with their operands.
const Event kEvents[] = {
    Press,       // 0:  u16 x, u16 y, button byte (see ButtonOf; only a button that is up)
    Release,     // 1:  button byte (only a held button), at the pointer
    Move,        // 2:  i8 dx, i8 dy, button byte (its modifiers): a drag or a hover
    DoubleClick, // 3:  button byte (its modifiers), at the pointer, while the left button is up
    Wheel,       // 4:  i8 notches, button byte (its modifiers)
    Key,         // 5:  u8 key code (0 to 40 are the editor's)
    Type,        // 6:  u8 length (modulo 48), the text: committed into an open text entry
    Cancel,      // 7:  the text entry closes without taking its text
    Block,       // 8:  u8 queues (modulo 5), each an ID choice and a value choice; u16 frames
                 //     (modulo 513): one 64-bit block through process
    State,       // 9:  five value choices (plain value = choice × 100 − 50), u8 bypass (bit 0)
    Draw,        // 10: one timer tick
    Reopen,      // 11: the view removed and released, a new one made and its window opened
    Scale,       // 12: u8 factor choice: setContentScaleFactor on the view
    Choice,      // 13: u8: the item later popups choose (modulo 4, less one: −1 dismisses)
};
constexpr int kKindSlots = 16; // kinds 14 and 15 do nothing yet

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    Script script(bytes, size);
    const auto flags = script.Take<std::uint8_t>();

    Session s;
    s.limiter = new ZarvoLimiter();
    s.plugin = std::make_unique<vst3host::Vst3Plugin>(
        nullptr, vst3host::InterfacePtr<Vst::IComponent>::Adopt(s.limiter), "ZarvoLimiter");
    std::string error;
    if (!s.plugin->Initialize(error) ||
        !s.plugin->Setup(44100.0, kMaxFrames, Vst::kSample64, error))
        Fail(error);
    s.checker = vst3host::MakeHostObject<vst3host::HostGestureChecker>((flags & 1) != 0);
    s.plugin->Controller()->setComponentHandler(s.checker.get());
    s.editor = dynamic_cast<IGraphicsHeadless*>(s.limiter->Editor());
    if (s.editor == nullptr)
        Fail("the limiter has no headless editor");
    s.editor->SetStrictDrawing((flags & 2) == 0);
    s.input = std::make_unique<HeadlessInput>(*s.editor, *s.checker);
    s.OpenView();

    for (int step = 0; step < 256 && !script.Done(); ++step)
    {
        const int kind = script.Take<std::uint8_t>() % kKindSlots;
        if (kind < static_cast<int>(sizeof kEvents / sizeof kEvents[0]))
            kEvents[kind](s, script);
        if (s.checker->Breaks() > 0)
            Fail("gesture rule broken: " + s.checker->FirstBreak());
        fuzz::CheckParameters(*s.limiter);
    }
    s.CloseView();
    if (s.checker->Breaks() > 0)
        Fail("gesture rule broken: " + s.checker->FirstBreak());
    s.plugin.reset();
    return 0;
}

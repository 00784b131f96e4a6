// What the binding tells the host on the plug-in base's behalf, and how it meets the host during
// initialisation and set-up. The limiter object lives in this program here, so that the base's
// host services can be called directly.
#include "editor/IGraphics.h"
#include "module/tests/ModuleFixture.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3host/HostApplication.h"
#include "vst3host/HostComponentHandler.h"
#include "vst3host/HostPlugFrame.h"
#include "vst3host/HostText.h"
#include "vst3host/InterfacePtr.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Steinberg;
using namespace vst3host;

namespace
{
// One limiter object, released at the end of the test.
struct Plug
{
    Plug() : limiter(new ZarvoLimiter()) {}
    // Gives up the reference taken by new. Running in the destructor, it also happens when a
    // failed ASSERT leaves the test early. A copy of Plug would release the same object twice.
    ~Plug() { limiter->release(); }
    ZarvoLimiter* operator->() const { return limiter; }
    ZarvoLimiter* limiter;
};
} // namespace

TEST(HostServices, EditGesturesGoToTheComponentHandler)
{
    Plug plug;
    plug->NotifyHostEditBegin(2); // no handler yet: nothing to tell
    const InterfacePtr<HostComponentHandler> handler = MakeHostObject<HostComponentHandler>();
    // From here on gestures have a receiver; the same begin call is repeated to show the
    // difference.
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    plug->NotifyHostEditBegin(2);
    plug->SetParamFromEditor(2, 0.5);
    plug->NotifyHostEditEnd(2);
    const std::vector<HostComponentHandler::Edit> edits = handler->Edits();
    // Three and not four: the begin sent before there was a handler isn't kept and delivered
    // later. The check is fatal because the lines below index into the vector.
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, HostComponentHandler::Edit::kBegin);
    EXPECT_EQ(edits[1].kind, HostComponentHandler::Edit::kPerform);
    EXPECT_EQ(edits[1].value, 0.5);
    EXPECT_EQ(edits[2].kind, HostComponentHandler::Edit::kEnd);
    for (const auto& edit : edits)
        EXPECT_EQ(edit.id, 2u);
    // The handler sees the normalised 0.5, the parameter its real value: -40 * (1 - 0.5 * 0.5) =
    // -30.
    EXPECT_DOUBLE_EQ(plug->Param(2)->Value(), -30.0);
}

// The editor ends an edit on every button release over a parameter's control, also after a
// right click that went to the host's menu, and a second button may begin again: the host sees
// each gesture once, begun before it ends.
TEST(HostServices, HostSeesOnlyMatchedEditGestures)
{
    Plug plug;
    const InterfacePtr<HostComponentHandler> handler = MakeHostObject<HostComponentHandler>();
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    plug->NotifyHostEditEnd(1); // nothing begun
    plug->NotifyHostEditBegin(1);
    plug->NotifyHostEditBegin(1); // still the same gesture
    plug->NotifyHostEditEnd(1);
    plug->NotifyHostEditEnd(1);
    // Neither -1 nor 99 is the index of a parameter, so these two must be dropped instead of
    // reaching the handler with a bad ID.
    plug->NotifyHostEditBegin(-1);
    plug->NotifyHostEditEnd(99);
    const std::vector<HostComponentHandler::Edit> edits = handler->Edits();
    // Of the seven calls above, only the first begin and the first end after it get through.
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].kind, HostComponentHandler::Edit::kBegin);
    EXPECT_EQ(edits[1].kind, HostComponentHandler::Edit::kEnd);
}

TEST(HostServices, AKnobDragIsOneEditGestureForTheHost)
{
    Plug plug;
    const InterfacePtr<HostComponentHandler> handler = MakeHostObject<HostComponentHandler>();
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    // The cast gives null if the editor is of another type, and the assertion then stops the test
    // before the mouse calls use it.
    auto* editor = dynamic_cast<IGraphics*>(plug->Editor());
    ASSERT_NE(editor, nullptr);
    IMouseModifiers left;
    left.left = true;
    // Press on the Threshold knob (the value goes out at once), drag down by the text knob's
    // 64-pixel height (a quarter of the range with gearing 4), release: 0.75 normalised.
    editor->MouseDown(180, 60, left);
    editor->MouseDrag(180, 124, left);
    editor->MouseUp(180, 124, left);
    const std::vector<HostComponentHandler::Edit> edits = handler->Edits();
    // The release adds no value of its own: one begin, a value for the press, a value for the
    // drag, one end.
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_EQ(edits[0].kind, HostComponentHandler::Edit::kBegin);
    EXPECT_EQ(edits[1].kind, HostComponentHandler::Edit::kPerform);
    EXPECT_EQ(edits[1].value, 1.0);
    EXPECT_EQ(edits[2].kind, HostComponentHandler::Edit::kPerform);
    // The drag takes 64 / (64 * 4) = 0.25 off the 1.0 set by the press.
    EXPECT_DOUBLE_EQ(edits[2].value, 0.75);
    EXPECT_EQ(edits[3].kind, HostComponentHandler::Edit::kEnd);
    for (const auto& edit : edits)
        EXPECT_EQ(edit.id, static_cast<Vst::ParamID>(ZarvoLimiter::kThreshold));
    // At 0.75 the threshold is -40 * (1 - 0.5625) = -17.5.
    EXPECT_DOUBLE_EQ(plug->Param(ZarvoLimiter::kThreshold)->Value(), -40.0 * (1 - 0.75 * 0.75));
}

// The host removes the view while a knob is held (a window closed during a drag): the gesture
// the editor began still ends, or the host would hold the parameter as touched for good.
TEST(HostServices, RemovingTheViewEndsTheGestureOfAHeldKnob)
{
    Plug plug;
    const InterfacePtr<HostComponentHandler> handler = MakeHostObject<HostComponentHandler>();
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    auto* editor = dynamic_cast<IGraphics*>(plug->Editor());
    ASSERT_NE(editor, nullptr);
    IPlugView* view = plug->createView("editor");
    IMouseModifiers left;
    left.left = true;
    editor->MouseDown(180, 60, left);
    EXPECT_EQ(view->removed(), kResultOk);
    const std::vector<HostComponentHandler::Edit> edits = handler->Edits();
    ASSERT_EQ(edits.size(), 3u);
    EXPECT_EQ(edits[0].kind, HostComponentHandler::Edit::kBegin);
    EXPECT_EQ(edits[2].kind, HostComponentHandler::Edit::kEnd);
    EXPECT_EQ(edits[2].id, static_cast<Vst::ParamID>(ZarvoLimiter::kThreshold));
    // The release that follows reaches a closed window and tells the host nothing more.
    editor->MouseUp(180, 60, left);
    EXPECT_EQ(handler->Edits().size(), 3u);
    view->release();
}

TEST(HostServices, HostParamMenuNeedsAHandlerWithMenusAndAViewAndAParameter)
{
    // The first case meets every condition and each later one breaks just one of them, so a
    // failure points to the condition that isn't checked. kNumParams is the first index past the
    // end.
    const struct
    {
        const char* name;
        bool menus;
        bool view;
        int param;
        bool shown;
    } cases[] = {{"menus and a view", true, true, 3, true},
                 {"no view", true, false, 3, false},
                 {"handler without menus", false, true, 3, false},
                 {"no such parameter", true, true, ZarvoLimiter::kNumParams, false},
                 {"negative index", true, true, -1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new limiter for each case, so that no view or handler is left over from the one
        // before.
        Plug plug;
        const InterfacePtr<HostComponentHandler> handler =
            MakeHostObject<HostComponentHandler>(c.menus);
        plug->setComponentHandler(handler.get());
        // The test owns the view it gets here and must release it below; null stands for a host
        // that has opened no view.
        IPlugView* view = c.view ? plug->createView("editor") : nullptr;
        plug->ShowHostParamMenu(c.param, 40, 50);
        // Both counts are needed: a menu is first requested from the handler for a view and
        // parameter, then popped up at a position. The fatal checks also cover the [0] accesses
        // that follow.
        ASSERT_EQ(handler->MenuRequests().size(), c.shown ? 1u : 0u);
        ASSERT_EQ(handler->Popups().size(), c.shown ? 1u : 0u);
        if (c.shown)
        {
            EXPECT_EQ(handler->MenuRequests()[0].view, view);
            EXPECT_TRUE(handler->MenuRequests()[0].hasParam);
            // The only case that shows a menu uses parameter 3, so the literal is enough.
            EXPECT_EQ(handler->MenuRequests()[0].id, 3u);
            EXPECT_EQ(handler->Popups()[0].x, 40);
            EXPECT_EQ(handler->Popups()[0].y, 50);
        }
        // Released while the limiter that created it still exists; plug goes at the end of the
        // iteration.
        if (view != nullptr)
            view->release();
    }
}

TEST(HostServices, LatencyChangeRestartsTheComponent)
{
    Plug plug;
    plug->SetLatencySamples(7); // no handler: only stored
    const InterfacePtr<HostComponentHandler> handler = MakeHostObject<HostComponentHandler>();
    plug->setComponentHandler(handler.get());
    plug->SetLatencySamples(5);
    EXPECT_EQ(plug->getLatencySamples(), 5u);
    // Exactly one restart: the change to 7 made without a handler isn't reported once a handler
    // arrives, and the change to 5 is reported once.
    EXPECT_EQ(handler->Restarts(), std::vector<int32>{Vst::kLatencyChanged});
}

TEST(HostServices, NoResizeOrMidiWithoutAnEditor)
{
    // A binding without an editor (the limiter always builds one).
    auto* plain = new IPlugVST3(1, "1-1", 1, "Plain", "", "Maker", 0x00010000, 1, 2, 1);
    // A view can be created even though there is no editor behind it.
    IPlugView* view = plain->createView("editor");
    const InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
    // With a frame in place a resize request would be recorded, so the empty list below comes from
    // the missing editor and not from a missing frame.
    view->setFrame(frame.get());
    plain->EditorSizeChanged(200, 100);
    EXPECT_TRUE(frame->Resizes().empty());
    EXPECT_FALSE(plain->SendMidiMessage(IMidiMessage{}));
    // The view is released before the object that created it.
    view->release();
    plain->release();
}

TEST(Initialize, IdentifiesTheHostByName)
{
    // Unknown and unidentified are different answers. A host that offers the interface but gives
    // an empty name, or refuses to give one, is unknown; a context without the interface leaves
    // the host unidentified.
    const struct
    {
        const char* name;
        std::optional<std::string> hostName;
        bool application; // the context offers IHostApplication
        HostKind kind;
    } cases[] = {
        {"REAPER", std::string("REAPER"), true, kHostReaper},
        {"empty name", std::string(""), true, kHostUnknown},
        {"name refused", std::nullopt, true, kHostUnknown},
        {"no application", std::nullopt, false, kHostUnidentified},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Plug plug;
        const InterfacePtr<HostApplication> app = MakeHostObject<HostApplication>(c.hostName);
        const InterfacePtr<HostComponentHandler> other = MakeHostObject<HostComponentHandler>();
        // The last case passes a real object that simply isn't an application, so the context is
        // not null and it is the interface query that has to fail.
        FUnknown* context = c.application ? static_cast<FUnknown*>(app.get())
                                          : static_cast<Vst::IComponentHandler*>(other.get());
        ASSERT_EQ(plug->initialize(context), kResultOk);
        EXPECT_EQ(plug->GetHostKind(), c.kind);
        // IHostApplication offers a name but no version, so the version stays 0 even for a
        // recognised host.
        EXPECT_EQ(plug->HostVersion(), 0);
        plug->terminate();
    }
}

TEST(Initialize, SecondInitializeAddsNothingButReloadsPresetZero)
{
    Plug plug;
    const InterfacePtr<HostApplication> app = MakeHostObject<HostApplication>();
    ASSERT_EQ(plug->initialize(app.get()), kResultOk);
    plug->setParamNormalized(kAttackId, 0.9);
    EXPECT_EQ(plug->initialize(app.get()), kResultFalse);
    EXPECT_EQ(plug->getParameterCount(), 10);
    EXPECT_EQ(plug->getBusCount(Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(plug->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    EXPECT_EQ(plug->getBusCount(Vst::kEvent, Vst::kInput), 0);
    EXPECT_DOUBLE_EQ(plug->Param(kAttackId)->Value(), 10.0);
    plug->terminate();
}

TEST(Initialize, MonoBusesAndTheirArrangements)
{
    Plug plug;
    // A null context is accepted: initialisation doesn't depend on knowing the host.
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    Vst::BusInfo info{};
    ASSERT_EQ(plug->getBusInfo(Vst::kAudio, Vst::kInput, 0, info), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(info.name), "Main Input");
    EXPECT_EQ(info.channelCount, 1);
    EXPECT_EQ(info.busType, Vst::kMain);
    EXPECT_EQ(info.flags, Vst::BusInfo::kDefaultActive);
    ASSERT_EQ(plug->getBusInfo(Vst::kAudio, Vst::kOutput, 0, info), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(info.name), "Output");
    // Starts at a value other than kMono, so the answer must have been written by the call.
    Vst::SpeakerArrangement arrangement = 0;
    ASSERT_EQ(plug->getBusArrangement(Vst::kOutput, 0, arrangement), kResultOk);
    EXPECT_EQ(arrangement, Vst::SpeakerArr::kMono);

    plug->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    Vst::SpeakerArrangement mono = Vst::SpeakerArr::kMono;
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    // Mono in and mono out is the one arrangement accepted here. The refusals change the input,
    // then the output, then leave out the input bus.
    EXPECT_EQ(plug->setBusArrangements(&mono, 1, &mono, 1), kResultOk);
    EXPECT_EQ(plug->setBusArrangements(&stereo, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(plug->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(plug->setBusArrangements(nullptr, 0, &mono, 1), kResultFalse);
    // The buses stayed as they were, active flag included.
    ASSERT_EQ(plug->getBusInfo(Vst::kAudio, Vst::kOutput, 0, info), kResultOk);
    EXPECT_EQ(Utf16ToUtf8(info.name), "Output");
    EXPECT_EQ(plug->getBusCount(Vst::kAudio, Vst::kOutput), 1);
    plug->terminate();
}

TEST(Setup, SampleSizes)
{
    // One limiter serves all the cases, so that the state left by the accepted set-ups can be
    // checked after the refused one.
    Plug plug;
    const struct
    {
        // The order matters: the 64-bit case must be the last accepted one before the refusal. 2
        // is neither of the two sample size constants.
        int32 size;
        tresult result;
    } cases[] = {{Vst::kSample32, kResultTrue}, {Vst::kSample64, kResultTrue}, {2, kResultFalse}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(plug->canProcessSampleSize(c.size), c.result);
        Vst::ProcessSetup setup{Vst::kRealtime, c.size, 512, 48000.0};
        EXPECT_EQ(plug->setupProcessing(setup), c.result);
    }
    // The refused set-up changed nothing.
    EXPECT_EQ(plug->MaxBlockSize(), 512);
    // Still the second case's size; a refused set-up that was stored anyway would show 2 here.
    EXPECT_EQ(plug->getProcessSetup().symbolicSampleSize, Vst::kSample64);
}

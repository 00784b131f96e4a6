#include "TestObjects.h"
#include "vst3/api/RangeParameter.h"

#include <gtest/gtest.h>

namespace
{
using namespace testobjects;

TEST(ComponentBase, InitializeStoresTheContextOnce)
{
    TestHostContext first, second;
    auto* effect = new TestEffect;
    EXPECT_EQ(effect->initialize(&first), kResultOk);
    // One reference is held from initialize until terminate, where the count must be back at 0.
    EXPECT_EQ(first.refs, 1u);
    EXPECT_EQ(effect->getHostContext(), &first);

    // A refused call must leave no trace: no reference on the second context, and the first one
    // still stored.
    EXPECT_EQ(effect->initialize(&second), kResultFalse);
    EXPECT_EQ(second.refs, 0u);
    EXPECT_EQ(effect->getHostContext(), &first);

    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(first.refs, 0u);
    EXPECT_EQ(effect->getHostContext(), nullptr);
    EXPECT_EQ(effect->initialize(&second), kResultOk); // a new life cycle after terminate
    EXPECT_EQ(effect->terminate(), kResultOk);

    // Without a context the first time, the second call is refused all the same.
    EXPECT_EQ(effect->initialize(nullptr), kResultOk);
    // Shows that "initialized" cannot be judged by a non-null context: the first call stored null
    // and still counts.
    EXPECT_EQ(effect->initialize(&second), kResultFalse);
    EXPECT_EQ(second.refs, 0u);
    EXPECT_EQ(effect->terminate(), kResultOk);
    effect->release();
}

// Covers a host that skips terminate: the last release must give back both the context and the
// handler. Both are stack objects, so a reference kept longer would outlive them.
TEST(ComponentBase, DestructionWithoutTerminateReturnsHostReferences)
{
    TestHostContext context;
    RecordingHandler handler;
    auto* effect = new TestEffect;
    effect->initialize(&context);
    effect->setComponentHandler(&handler);
    effect->release();
    EXPECT_EQ(context.refs, 0u);
    EXPECT_EQ(handler.refs, 0u);
}

TEST(ComponentBase, ConnectionKeepsOnePeer)
{
    auto* effect = new TestEffect;
    auto* other = new TestEffect;
    IConnectionPoint* peer = other;
    EXPECT_EQ(effect->connect(nullptr), kInvalidArgument);
    EXPECT_EQ(effect->connect(peer), kResultOk);
    // One reference from new and one held by `effect` as long as the two are connected.
    EXPECT_EQ(other->getRefCount(), 2u);
    // A second connect is refused while a peer is set, even for the same peer, so the count does
    // not rise again.
    EXPECT_EQ(effect->connect(peer), kResultFalse);
    EXPECT_EQ(effect->disconnect(effect), kResultFalse); // not the peer
    EXPECT_EQ(effect->disconnect(peer), kResultOk);
    EXPECT_EQ(other->getRefCount(), 1u);
    EXPECT_EQ(effect->disconnect(peer), kResultFalse);
    EXPECT_EQ(effect->notify(nullptr), kInvalidArgument);

    effect->connect(peer);
    // The effect was never initialized here, yet terminate still has to let go of the peer.
    // Otherwise the count would stay at 2 and other->release() below would not destroy it.
    effect->terminate(); // also drops the peer
    EXPECT_EQ(other->getRefCount(), 1u);
    other->release();
    effect->release();
}

TEST(SingleComponentEffect, BusInfoAndActivation)
{
    auto* effect = new TestEffect;
    effect->addAudioInput(u"Main Input", SpeakerArr::kMono);
    // Flags 0 and kAux differ from the default arguments, so the table below can tell passed-on
    // values from defaults.
    effect->addAudioOutput(u"Output", SpeakerArr::kStereo, kAux, 0);
    effect->addEventInput(u"MIDI Input", 1);

    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(effect->getBusCount(kEvent, kOutput), 0);

    struct Case
    {
        MediaType type;
        BusDirection dir;
        int32 channels;
        const char16_t* name;
        BusType busType;
        uint32 flags;
    };
    const Case cases[] = {
        {kAudio, kInput, 1, u"Main Input", kMain, BusInfo::kDefaultActive},
        {kAudio, kOutput, 2, u"Output", kAux, 0},
        {kEvent, kInput, 1, u"MIDI Input", kMain, BusInfo::kDefaultActive},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::u16string(c.name).size());
        BusInfo info{};
        // ASSERT and not EXPECT: after a failed call the field checks below would only compare the
        // zeroed `info`.
        ASSERT_EQ(effect->getBusInfo(c.type, c.dir, 0, info), kResultTrue);
        EXPECT_EQ(info.mediaType, c.type);
        EXPECT_EQ(info.direction, c.dir);
        EXPECT_EQ(info.channelCount, c.channels);
        EXPECT_EQ(std::u16string(info.name), c.name);
        EXPECT_EQ(info.busType, c.busType);
        EXPECT_EQ(info.flags, c.flags);
        // kDefaultActive only describes the bus to the host. The active flag itself stays false,
        // even for the two buses that carry kDefaultActive, until activateBus sets it.
        EXPECT_FALSE(effect->getBusList(c.type, c.dir)->at(0)->isActive()); // new buses idle
    }
    BusInfo info{};
    EXPECT_EQ(effect->getBusInfo(kAudio, kInput, 1, info), kInvalidArgument);
    // There is no list for event outputs, so the lookup fails before any index matters; the line
    // above fails on the index, 1 in a list of one.
    EXPECT_EQ(effect->getBusInfo(kEvent, kOutput, 0, info), kInvalidArgument);

    EXPECT_EQ(effect->activateBus(kAudio, kOutput, 0, 1), kResultTrue);
    EXPECT_TRUE(effect->getBusList(kAudio, kOutput)->at(0)->isActive());
    EXPECT_EQ(effect->activateBus(kAudio, kOutput, 0, 0), kResultTrue);
    EXPECT_FALSE(effect->getBusList(kAudio, kOutput)->at(0)->isActive());
    EXPECT_EQ(effect->activateBus(kAudio, kOutput, 1, 1), kInvalidArgument);
    EXPECT_EQ(effect->activateBus(kEvent, kOutput, 0, 1), kInvalidArgument);
    effect->release();
}

TEST(SingleComponentEffect, BusListRemoveAndArrangements)
{
    auto* effect = new TestEffect;
    effect->addAudioInput(u"A", SpeakerArr::kMono);
    AudioBus* second = effect->addAudioInput(u"B", SpeakerArr::kStereo);
    effect->addAudioOutput(u"Out", SpeakerArr::kMono);

    SpeakerArrangement arr = 0;
    EXPECT_EQ(effect->getBusArrangement(kInput, 1, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kStereo);
    EXPECT_EQ(effect->getBusArrangement(kInput, 2, arr), kResultFalse);

    SpeakerArrangement ins[] = {SpeakerArr::kStereo, SpeakerArr::k51};
    SpeakerArrangement outs[] = {SpeakerArr::kStereo};
    // Both arrays are valid, but one arrangement is offered for two input buses. ins[0] is stereo,
    // so a partly applied call would show as input 0 no longer being mono.
    EXPECT_EQ(effect->setBusArrangements(ins, 1, outs, 1), kResultFalse); // one input missing
    EXPECT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::kMono);
    EXPECT_EQ(effect->setBusArrangements(ins, 2, outs, 1), kResultTrue);
    EXPECT_EQ(effect->getBusArrangement(kInput, 1, arr), kResultTrue);
    EXPECT_EQ(arr, SpeakerArr::k51);
    BusInfo info{};
    effect->getBusInfo(kAudio, kInput, 1, info);
    // k51 is 0x3F, six set bits, so the bus that was added as stereo now reports 6 channels.
    EXPECT_EQ(info.channelCount, 6); // follows the arrangement

    BusList& inputs = *effect->getBusList(kAudio, kInput);
    EXPECT_TRUE(inputs.remove(second));
    // `second` is borrowed from the list, so after the first remove it serves only as a value to
    // look for, which must not be found.
    EXPECT_FALSE(inputs.remove(second));
    EXPECT_EQ(inputs.count(), 1);
    EXPECT_TRUE(inputs.removeAt(0));
    EXPECT_FALSE(inputs.removeAt(0));
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
    effect->release();
}

// Fills one parameter and one bus of each kind first, so that the zeros after terminate prove a
// clean-up and not an effect that was empty all along.
TEST(SingleComponentEffect, TerminateEmptiesParametersAndBuses)
{
    TestHostContext context;
    auto* effect = new TestEffect;
    ASSERT_EQ(effect->initialize(&context), kResultOk);
    effect->addAudioInput(u"In", SpeakerArr::kMono);
    effect->addAudioOutput(u"Out", SpeakerArr::kMono);
    effect->addEventInput(u"Events", 16);
    effect->parameters.addParameter(new Parameter(u"P", 7));
    ASSERT_EQ(effect->getParameterCount(), 1);

    EXPECT_EQ(effect->terminate(), kResultOk);
    EXPECT_EQ(effect->getParameterCount(), 0);
    EXPECT_EQ(effect->getBusCount(kAudio, kInput), 0);
    EXPECT_EQ(effect->getBusCount(kAudio, kOutput), 0);
    EXPECT_EQ(effect->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(context.refs, 0u);
    effect->release();
}

TEST(SingleComponentEffect, ProcessingSetupAndFixedAnswers)
{
    auto* effect = new TestEffect;
    // A reference to the effect's own member, not a copy: the checks after each setupProcessing
    // call read the current values through it.
    const ProcessSetup& stored = effect->getProcessSetup();
    EXPECT_EQ(stored.processMode, kRealtime);
    EXPECT_EQ(stored.symbolicSampleSize, kSample32);
    EXPECT_EQ(stored.maxSamplesPerBlock, 1024);
    EXPECT_EQ(stored.sampleRate, 44100.0);

    ProcessSetup wide{kOffline, kSample64, 512, 96000.0};
    EXPECT_EQ(effect->setupProcessing(wide), kResultFalse); // 64-bit not offered by the base
    // The refused set-up is dropped as a whole; 96000 must not get in although only the sample
    // size was unacceptable.
    EXPECT_EQ(stored.sampleRate, 44100.0);
    ProcessSetup setup{kOffline, kSample32, 512, 48000.0};
    EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
    EXPECT_EQ(stored.maxSamplesPerBlock, 512);
    EXPECT_EQ(stored.sampleRate, 48000.0);

    TUID cid{};
    EXPECT_EQ(effect->getControllerClassId(cid), kNotImplemented);
    EXPECT_EQ(effect->canProcessSampleSize(kSample64), kResultFalse);
    EXPECT_EQ(effect->getTailSamples(), kNoTail);
    EXPECT_EQ(effect->createView(ViewType::kEditor), nullptr);
    effect->release();
}

TEST(EditController, EditsGoToTheHandlerOrFail)
{
    auto* effect = new TestEffect;
    // Without a handler there is nobody to tell, so all three edit calls fail.
    EXPECT_EQ(effect->beginEdit(3), kResultFalse);
    EXPECT_EQ(effect->performEdit(3, 0.25), kResultFalse);
    EXPECT_EQ(effect->endEdit(3), kResultFalse);

    RecordingHandler handler, replacement;
    EXPECT_EQ(effect->setComponentHandler(&handler), kResultTrue);
    EXPECT_EQ(effect->setComponentHandler(&handler), kResultTrue);
    // Setting the same handler twice must not add a second reference.
    EXPECT_EQ(handler.refs, 1u);
    EXPECT_EQ(effect->beginEdit(3), kResultOk);
    EXPECT_EQ(effect->performEdit(3, 0.25), kResultOk);
    EXPECT_EQ(effect->endEdit(3), kResultOk);
    // Exactly three entries, in call order: the edits that failed before a handler was set were
    // not kept and sent later.
    EXPECT_EQ(handler.calls, (std::vector<std::string>{"begin 3", "perform 3 0.250000", "end 3"}));

    // Replacing a handler releases the old one and takes a reference on the new one; null only
    // releases.
    effect->setComponentHandler(&replacement);
    EXPECT_EQ(handler.refs, 0u);
    EXPECT_EQ(replacement.refs, 1u);
    effect->setComponentHandler(nullptr);
    EXPECT_EQ(replacement.refs, 0u);
    EXPECT_EQ(effect->getComponentHandler(), nullptr);

    effect->setComponentHandler(&handler);
    // terminate must drop the handler too, without a setComponentHandler(nullptr) before it.
    effect->terminate();
    EXPECT_EQ(handler.refs, 0u);
    effect->release();
}

TEST(EditController, KnobModeAndOptionalAnswers)
{
    auto* effect = new TestEffect;
    EXPECT_EQ(effect->setKnobMode(kLinearMode), kResultTrue);
    EXPECT_EQ(effect->getKnobMode(), kLinearMode);
    // 3 is one past kLinearMode, the highest mode. The refused value must leave the stored mode as
    // it was.
    EXPECT_EQ(effect->setKnobMode(3), kResultFalse);
    EXPECT_EQ(effect->getKnobMode(), kLinearMode);
    EXPECT_EQ(effect->openHelp(0), kResultFalse);
    EXPECT_EQ(effect->openAboutBox(0), kResultFalse);
    EXPECT_EQ(effect->setComponentState(nullptr), kNotImplemented);
    effect->release();
}
} // namespace

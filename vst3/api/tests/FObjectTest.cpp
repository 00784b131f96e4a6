/*
 * Checks how an effect object counts its references, names its classes and answers interface
 * queries. Each test makes its own TestEffect on the heap, starts with the one reference that
 * construction gives, and ends by handing it back with release() instead of using delete. A
 * successful queryInterface adds a reference, so each pointer gained that way has its own
 * release() before the final count is compared.
 */
#include "TestObjects.h"

#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace
{
using namespace testobjects;

TEST(FObject, CountStartsAtOneAndTheLastReleaseDestroys)
{
    bool destroyed = false;
    // The effect keeps the flag's address, so the bool must outlive it. After the last release the
    // pointer dangles, and only the flag can still be read.
    auto* effect = new TestEffect(&destroyed);
    EXPECT_EQ(effect->getRefCount(), 1u);
    EXPECT_EQ(effect->addRef(), 2u);
    EXPECT_EQ(effect->release(), 1u);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(effect->release(), 0u);
    EXPECT_TRUE(destroyed);
}

TEST(FObject, ClassNamesFollowTheBaseChain)
{
    auto* effect = new TestEffect;
    EXPECT_STREQ(effect->isA(), "TestEffect");
    for (const char* name :
         {"TestEffect", "SingleComponentEffect", "EditController", "ComponentBase", "FObject"})
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(effect->isTypeOf(name));
    }
    EXPECT_FALSE(effect->isTypeOf("EditController", false)); // only its own name without bases
    EXPECT_FALSE(effect->isTypeOf("Vst::AudioBus"));
    EXPECT_FALSE(effect->isTypeOf(nullptr));
    effect->release();
}

TEST(FObject, EveryInterfaceSharesOneCountAndOneIdentity)
{
    auto* effect = new TestEffect;
    const Uid ids[] = {FUnknown::iid,        IPluginBase::iid,     IComponent::iid,
                       IAudioProcessor::iid, IEditController::iid, IEditController2::iid,
                       IConnectionPoint::iid};
    FUnknown* identity = nullptr;
    ASSERT_EQ(effect->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&identity)),
              kResultOk);
    for (const Uid& id : ids)
    {
        // A void* carries no base offset, so it may be cast only to the interface asked for or to
        // the FUnknown at its start.
        void* iface = nullptr;
        ASSERT_EQ(effect->queryInterface(id, &iface), kResultOk);
        ASSERT_NE(iface, nullptr);
        // Asking any interface for FUnknown gives back the same object pointer.
        void* unknown = nullptr;
        ASSERT_EQ(static_cast<FUnknown*>(iface)->queryInterface(FUnknown::iid, &unknown),
                  kResultOk);
        EXPECT_EQ(unknown, identity);
        static_cast<FUnknown*>(unknown)->release();
        static_cast<FUnknown*>(iface)->release();
    }
    // Each pass gave back both references it took, leaving the one from construction plus the one
    // in identity: 1 + 1 = 2.
    EXPECT_EQ(effect->getRefCount(), 2u);
    identity->release();

    // The interfaces reach the same methods: a bus added through the object is seen through
    // the component pointer, a parameter count through the controller pointer.
    effect->addAudioInput(u"In", SpeakerArr::kMono);
    void* component = nullptr;
    effect->queryInterface(IComponent::iid, &component);
    EXPECT_EQ(static_cast<IComponent*>(component)->getBusCount(kAudio, kInput), 1);
    static_cast<IComponent*>(component)->release();
    effect->release();
}

TEST(FObject, UnknownInterfaceGivesNullAndNoReference)
{
    auto* effect = new TestEffect;
    // Starts non-null so that the null check below proves the failed query wrote to it.
    void* iface = effect;
    EXPECT_EQ(effect->queryInterface(IPlugView::iid, &iface), kNoInterface);
    EXPECT_EQ(iface, nullptr);
    EXPECT_EQ(effect->queryInterface(IComponent::iid, nullptr), kInvalidArgument);
    EXPECT_EQ(effect->getRefCount(), 1u);
    effect->release();
}

TEST(FObject, CountingIsSafeAcrossThreads)
{
    auto* effect = new TestEffect;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
    {
        // The main thread's reference keeps the count above zero while 4 × 20000 query and release
        // pairs overlap. One lost update would leave a final count other than 1 or destroy the
        // effect early.
        threads.emplace_back(
            [effect]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    void* iface = nullptr;
                    effect->queryInterface(IAudioProcessor::iid, &iface);
                    static_cast<FUnknown*>(iface)->release();
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(effect->getRefCount(), 1u);
    effect->release();
}
} // namespace

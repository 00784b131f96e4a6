// The run loop a Linux host offers editors through its frame: registration, references, and
// calling handlers only when the caller runs it.
#include "vst3host/HostRunLoop.h"

#include "vst3host/HostPlugFrame.h"
#include "vst3host/InterfacePtr.h"

#include <chrono>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace Steinberg;
using namespace Steinberg::Linux;
using namespace std::chrono_literals;
using namespace vst3host;

namespace
{
// An editor's handler pair, counting its calls; the last one unregisters itself when asked.
class Handlers : public HostObject<IEventHandler, ITimerHandler>
{
public:
    void PLUGIN_API onFDIsSet(FileDescriptor fd) override
    {
        ++reads;
        char byte = 0;
        EXPECT_EQ(read(fd, &byte, 1), 1);
        if (loop != nullptr)
            loop->unregisterEventHandler(this);
    }
    void PLUGIN_API onTimer() override { ++ticks; }

    int reads = 0;
    int ticks = 0;
    IRunLoop* loop = nullptr; // set: unregister on the first read
};

struct Pipe
{
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe()
    {
        close(fds[0]);
        close(fds[1]);
    }
    void Write() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    int fds[2] = {-1, -1};
};
} // namespace

TEST(HostRunLoop, CallsHandlersOnlyWhenRunAndHoldsThemUntilUnregistered)
{
    const InterfacePtr<HostRunLoop> loop = MakeHostObject<HostRunLoop>();
    const InterfacePtr<Handlers> handlers = MakeHostObject<Handlers>();
    Pipe pipe;
    EXPECT_EQ(loop->registerEventHandler(nullptr, pipe.fds[0]), kInvalidArgument);
    EXPECT_EQ(loop->registerEventHandler(handlers.get(), -1), kInvalidArgument);
    EXPECT_EQ(loop->registerTimer(handlers.get(), 0), kInvalidArgument);
    ASSERT_EQ(loop->registerEventHandler(handlers.get(), pipe.fds[0]), kResultOk);
    ASSERT_EQ(loop->registerTimer(handlers.get(), 40), kResultOk);
    EXPECT_EQ(loop->registerTimer(handlers.get(), 40), kResultFalse);
    EXPECT_EQ(loop->EventDescriptor(0), pipe.fds[0]);
    EXPECT_EQ(loop->TimerMilliseconds(0), 40u);
    EXPECT_EQ(handlers->addRef(), 4u); // ours, the two registrations, this one
    handlers->release();

    EXPECT_FALSE(loop->DispatchEvents(0ms));
    pipe.Write();
    EXPECT_TRUE(loop->DispatchEvents(100ms));
    loop->FireTimers();
    EXPECT_EQ(handlers->reads, 1);
    EXPECT_EQ(handlers->ticks, 1);

    // Run keeps the timer's pace: never more than one tick per 40 ms (a busy machine may give
    // fewer), and at least one in 200 ms.
    loop->Run(200ms);
    EXPECT_GE(handlers->ticks, 1 + 1);
    EXPECT_LE(handlers->ticks, 1 + 5);

    EXPECT_EQ(loop->unregisterEventHandler(handlers.get()), kResultOk);
    EXPECT_EQ(loop->unregisterEventHandler(handlers.get()), kResultFalse);
    EXPECT_EQ(loop->unregisterTimer(handlers.get()), kResultOk);
    EXPECT_EQ(loop->EventHandlerCount() + loop->TimerCount(), 0);
    EXPECT_EQ(handlers->addRef(), 2u);
    handlers->release();
}

TEST(HostRunLoop, AHandlerMayUnregisterItselfWhileCalled)
{
    const InterfacePtr<HostRunLoop> loop = MakeHostObject<HostRunLoop>();
    const InterfacePtr<Handlers> handlers = MakeHostObject<Handlers>();
    handlers->loop = loop.get();
    Pipe pipe;
    ASSERT_EQ(loop->registerEventHandler(handlers.get(), pipe.fds[0]), kResultOk);
    pipe.Write();
    EXPECT_TRUE(loop->DispatchEvents(100ms));
    EXPECT_EQ(loop->EventHandlerCount(), 0);
    pipe.Write();
    EXPECT_FALSE(loop->DispatchEvents(0ms));
    EXPECT_EQ(handlers->reads, 1);
}

TEST(HostPlugFrame, OffersTheRunLoopOnlyWhenGivenOne)
{
    const InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
    EXPECT_FALSE(frame.Query<IRunLoop>());
    const InterfacePtr<HostRunLoop> loop = MakeHostObject<HostRunLoop>();
    frame->SetRunLoop(loop.get());
    const InterfacePtr<IRunLoop> found = frame.Query<IRunLoop>();
    EXPECT_EQ(found.get(), static_cast<IRunLoop*>(loop.get()));
    EXPECT_TRUE(frame.Query<IPlugFrame>());
    frame->SetRunLoop(nullptr);
    EXPECT_FALSE(frame.Query<IRunLoop>());
}

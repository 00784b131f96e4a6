#pragma once
#include "framework/IEditorRunLoop.h"

#include <chrono>

// The host's run loop of an LV2 UI: the host calls the UI's idle interface often (jalv and
// Ardour about 30 times a second), and each Idle call handles the window system's descriptor when
// it has data and runs the timer when its period has passed since the last tick. So the editor
// runs on the host's UI thread with no thread or loop of its own.
//
// [UI thread]
class LV2IdleRunLoop final : public IEditorRunLoop
{
public:
    bool Start(IHandler& handler, int descriptor, int intervalMs) override;
    void Stop() override;
    // One turn from the host's idle call: the descriptor (without waiting), then the timer. The
    // handler may stop the loop from either call (a lost connection closes the window).
    void Idle();
    bool Started() const { return target != nullptr; }

private:
    IHandler* target = nullptr; // borrowed between Start and Stop
    int fd = -1;
    std::chrono::steady_clock::duration period{};
    std::chrono::steady_clock::time_point lastTick{};
};

#pragma once
#include <X11/Xlib.h>
#include <chrono>
#include <thread>

// A connection to the test's X server (DISPLAY). Xvfb resets itself when its last client leaves
// and refuses new connections meanwhile, so a test that follows another one's last close waits
// for it, up to two seconds; null after that.
inline Display* OpenTestDisplay()
{
    for (int tries = 0; tries < 100; ++tries)
    {
        if (Display* display = XOpenDisplay(nullptr))
            return display;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return nullptr;
}

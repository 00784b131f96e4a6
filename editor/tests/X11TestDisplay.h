#pragma once
#include <X11/Xlib.h>
#include <atomic>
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

// Waits on `own` for a popup menu (a mapped override-redirect top-level window) to show, up to
// `tries` × 10 ms or until `finished`; its attributes, or a width of 0 when none showed.
inline XWindowAttributes WaitForMenu(Display* own, const std::atomic<bool>& finished, int tries)
{
    XWindowAttributes found{};
    for (int t = 0; t < tries && !finished && found.width == 0; ++t)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Window root = 0, up = 0;
        Window* list = nullptr;
        unsigned count = 0;
        XQueryTree(own, DefaultRootWindow(own), &root, &up, &list, &count);
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes a{};
            if (XGetWindowAttributes(own, list[i], &a) != 0 && a.override_redirect &&
                a.map_state == IsViewable)
                found = a;
        }
        if (list != nullptr)
            XFree(list);
    }
    return found;
}

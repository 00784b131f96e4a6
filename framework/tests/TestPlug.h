#pragma once
#include "framework/IPlugBase.h"

#include <thread>
#include <vector>

// A plug-in base with the host services implemented by recording calls, for the framework tests.
class TestPlug : public IPlugBase
{
public:
    explicit TestPlug(int nParams = 5, const char* channelIO = "1-1", int nPresets = 2)
        : IPlugBase(nParams, channelIO, nPresets, "Test", "", "Maker", 0x00010000, 0x71383267,
                    0x566F7352, 1)
    {
    }

    // True when another thread can't take the plug-in lock right now, i.e. this thread holds it.
    bool LockHeldHere()
    {
        bool acquired = false;
        std::thread other(
            [&]
            {
                acquired = PluginLock().TryLock();
                if (acquired)
                    PluginLock().Unlock();
            });
        other.join();
        return !acquired;
    }

    void ParameterChanged(int paramIdx) override
    {
        changed.push_back(paramIdx);
        changedUnderLock = changedUnderLock && LockHeldHere();
    }
    void PresetRestored() override { ++presetsRestored; }
    void NotifyHostEditBegin(int) override {}
    void NotifyHostParamValue(int paramIdx, double normalized) override
    {
        notified.push_back({paramIdx, normalized});
        notifiedUnderLock = notifiedUnderLock && LockHeldHere();
    }
    void NotifyHostEditEnd(int) override {}
    void EditorSizeChanged(int, int) override {}
    bool SendMidiMessage(const IMidiMessage&) override { return false; }

    struct Notice
    {
        int paramIdx;
        double normalized;
    };
    std::vector<int> changed;
    bool changedUnderLock = true;
    std::vector<Notice> notified;
    bool notifiedUnderLock = true;
    int presetsRestored = 0;
};

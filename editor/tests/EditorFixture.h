#pragma once
#include "editor/IControl.h"
#include "editor/IGraphicsHeadless.h"
#include "editor/IKnobControl.h"
#include "editor/lice/LICE.h"
#include "framework/IPlugBase.h"

#include <memory>
#include <string>
#include <vector>

// A plug-in base of `paramCount` parameters that writes every host notice the editor causes into
// one log.
class LoggingTestPlug : public IPlugBase
{
public:
    explicit LoggingTestPlug(int paramCount)
        : IPlugBase(paramCount, "1-1", 1, "Test", "", "Maker", 0x00010000, 1, 2, 1)
    {
    }
    void NotifyHostEditBegin(int paramIdx) override { Log("begin", paramIdx); }
    void NotifyHostParamValue(int paramIdx, double) override { Log("perform", paramIdx); }
    void NotifyHostEditEnd(int paramIdx) override { Log("end", paramIdx); }
    void ShowHostParamMenu(int paramIdx, int x, int y) override
    {
        Log("menu", paramIdx);
        menuX = x;
        menuY = y;
    }
    void EditorSizeChanged(int width, int height) override
    {
        log.push_back("size " + std::to_string(width) + "x" + std::to_string(height));
    }
    bool SendMidiMessage(const IMidiMessage&) override { return false; }

    std::vector<std::string> log;
    int menuX = -1;
    int menuY = -1;

private:
    void Log(const char* what, int paramIdx)
    {
        log.push_back(std::string(what) + " " + std::to_string(paramIdx));
    }
};

// Two parameters: 0 "Gain", continuous 0..10 dB in steps of 0.1 (value 5), and 1 "Mode", a list
// of three named entries (value 1).
class EditorTestPlug : public LoggingTestPlug
{
public:
    EditorTestPlug() : LoggingTestPlug(2)
    {
        Param(0)->DefineContinuous("Gain", 5.0, 0.0, 10.0, 0.1, "dB");
        Param(1)->DefineList("Mode", 1, 3);
        Param(1)->SetValueText(0, "Soft");
        Param(1)->SetValueText(1, "Hard");
        Param(1)->SetValueText(2, "Brick");
    }
};

// Resource ids of the made-up pictures below (kept apart from the plug-in's own 101 and 102,
// since the bitmap cache is shared by the whole process).
enum
{
    kTestBackgroundId = 9001, // 100 × 60, opaque grey 0x404040
    kTestStripId = 9002,      // 43 × 1849: 43 frames of 43 × 43, frame f's blue channel is f
};

// A headless editor whose pictures are made up, so that what lands on the surface tells which
// part of a picture was drawn.
class TestEditor : public IGraphicsHeadless
{
public:
    explicit TestEditor(IPlugBase& plug, int w = 100, int h = 60)
        : IGraphicsHeadless(plug, w, h, 25)
    {
    }
    std::unique_ptr<LICE_IBitmap> LoadPlatformBitmap(int resourceId, const char*) override
    {
        if (resourceId == kTestBackgroundId)
            return Filled(100, 60, [](int) { return 0xFF404040u; });
        if (resourceId == kTestStripId)
            return Filled(43, 1849,
                          [](int y) { return 0xFF000000u | static_cast<unsigned>(y / 43 + 1); });
        return nullptr;
    }
    // The pixel at (x, y) of the surface.
    LICE_pixel Pixel(int x, int y) const { return Surface()->Bits()[y * Surface()->RowSpan() + x]; }

private:
    template <typename RowColour>
    static std::unique_ptr<LICE_IBitmap> Filled(int w, int h, RowColour colour)
    {
        auto bitmap = std::make_unique<LICE_MemBitmap>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bitmap->Bits()[y * w + x] = colour(y);
        return bitmap;
    }
};

// A control that records the events it receives and the passes that draw it.
class ProbeControl : public IControl
{
public:
    ProbeControl(IPlugBase* plug, const IRectangle& area, int param = -1)
        : IControl(plug, area, param)
    {
    }
    void OnMouseDown(int, int, const IMouseModifiers& mods) override
    {
        events.push_back(mods.right ? "right down" : "down");
    }
    void OnMouseUp(int, int, const IMouseModifiers&) override { events.push_back("up"); }
    bool OnKeyDown(int, int, int key) override
    {
        events.push_back("key " + std::to_string(key));
        return takesKeys;
    }
    bool Draw(IGraphics&) override
    {
        ++draws;
        return true;
    }

    std::vector<std::string> events;
    int draws = 0;
    bool takesKeys = true;
};

// A knob that draws nothing, for the drag and prompt behaviour of IKnobControl.
class TestKnob : public IKnobControl
{
public:
    using IKnobControl::IKnobControl;
    bool Draw(IGraphics&) override { return true; }
};

#pragma once
#include "editor/IRectangle.h"

// The output ceiling's control in the header band's right part, in the layout's own (1×) pixels.
// The picture generator draws the at-rest text (kOffText) into the background; the control draws
// the mode and level over it while the ceiling is on, after erasing the text with a copy of the
// band from kBlank, a stretch of the band the pictures keep empty.
struct ICeilingLayout
{
    // The whole control, the part of the band right of the reduction meter.
    static IRectangle Area() { return IRectangle(281, 0, 369, 12); }
    // What the control erases when on: the band between its top and bottom edge lines, left of
    // the panel's right frame line.
    static IRectangle TextArea() { return IRectangle(kBlankRight, 1, 368, 12); }
    // The empty stretch of the band the erase copies from.
    static IRectangle Blank() { return IRectangle(kBlankLeft, 1, kBlankRight, 12); }
    // Where the level sits and takes drags, the wheel and double clicks while the ceiling is on
    // (from where its text begins, at the longest text from kLevelLeft); the rest of the area
    // opens the mode menu.
    static IRectangle LevelArea() { return IRectangle(kLevelLeft, 0, 369, 12); }

    static constexpr int kBlankLeft = 284;
    static constexpr int kBlankRight = 308;
    // The texts end here (the right margin of the header's texts): the level right-aligned to
    // kTextRight, the mode's name just before it, right of kModeLeft.
    static constexpr int kTextRight = 360;
    static constexpr int kModeLeft = 316;
    static constexpr int kLevelLeft = 327;
    // The texts' baseline and their em height, as the pictures draw them (7 pixels, the
    // header's small text).
    static constexpr int kBaseline = 9;
    static constexpr int kEmHeight = 7;
    // A drag over the whole level range takes as many pixels as one over a text knob's (4 × its
    // 64 pixels).
    static constexpr double kSweepPixels = 256.0;

    static constexpr const char* kOffText = "CEILING OFF";
};

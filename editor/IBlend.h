#pragma once

// How a picture is laid onto the drawing surface. The weight (0..1) scales the source alpha.
struct IBlend
{
    enum : int
    {
        kBlendAlpha = 0, // blends by the source's alpha (any unknown method acts so)
        kBlendCopy = 1,  // copies, ignoring the source's alpha
        kBlendAdd = 2,   // adds, scaled by alpha
        kBlendDodge = 3, // colour-dodges by alpha
    };

    int method = kBlendAlpha;
    float weight = 1.0f;

    constexpr IBlend() = default;
    constexpr IBlend(int blendMethod, float blendWeight) : method(blendMethod), weight(blendWeight)
    {
    }
};

#pragma once
#include "editor/IColorArgb.h"

#include <cstring>

class LICE_CachedFont;

// How a text is drawn: face, size, colours and placement. Copied by value; each copy keeps its
// own reference to the cached font, found on the first text drawn with it.
struct ITextStyle
{
    enum : int
    {
        kStyleNormal = 0,
        kStyleBold = 1,
        kStyleItalic = 2,
    };
    enum : int
    {
        kAlignNear = 0,
        kAlignCenter = 1,
        kAlignFar = 2,
    };
    enum : int
    {
        kQualityDefault = 0,
        kQualityNonAntiAliased = 1,
        kQualityAntiAliased = 2,
        kQualityClearType = 3,
    };

    char face[32] = "Verdana";
    // Passed unchanged as the system font's height: a positive size is a cell height in pixels.
    int size = 12;
    IColorArgb colour = IColorArgb::Black();
    IColorArgb entryBackground = IColorArgb::White(); // the text-entry box's background
    IColorArgb entryText = IColorArgb::Black();       // and its text
    int style = kStyleNormal;
    int align = kAlignCenter;
    int orientation = 0; // degrees
    int quality = kQualityDefault;
    // A font of the editor's process-wide font cache, not owned; null until first used. Its
    // height in pixels: the size times the display scale it was found for.
    LICE_CachedFont* cachedFont = nullptr;
    int cachedFontHeight = 0;

    ITextStyle() = default;
    ITextStyle(const char* faceName, int sizePx, const IColorArgb& textColour, int fontStyle,
               int alignment, int orientationDegrees = 0, int fontQuality = kQualityDefault,
               const IColorArgb& entryBackgroundColour = IColorArgb::White(),
               const IColorArgb& entryTextColour = IColorArgb::Black())
        : size(sizePx), colour(textColour), entryBackground(entryBackgroundColour),
          entryText(entryTextColour), style(fontStyle), align(alignment),
          orientation(orientationDegrees), quality(fontQuality)
    {
        SetFace(faceName);
    }
    // Copies at most 31 bytes of the name; null gives the empty name.
    void SetFace(const char* faceName)
    {
        std::memset(face, 0, sizeof face);
        if (faceName != nullptr)
            std::strncpy(face, faceName, sizeof face - 1);
    }
};

#pragma once

class LICE_IBitmap;

// A picture of frameCount equal frames, stacked top to bottom (or side by side when
// framesHorizontal), at the layout's own 1× size. The bitmap belongs to the editor's process-wide
// bitmap cache; null when the picture could not be loaded, and such a strip draws nothing. At
// another display scale the editor draws the same strip from a picture of that size.
struct IBitmapStrip
{
    LICE_IBitmap* bitmap = nullptr;
    int width = 0;  // of the whole bitmap
    int height = 0; // of the whole bitmap
    int frameCount = 1;
    bool framesHorizontal = false;
    // The picture's resource id (its larger drawn sizes follow at +100, +200 and +300: 1.5×, 2×
    // and 3×); 0 for a strip that comes from no resource.
    int resourceId = 0;

    // The size of one frame.
    int FrameWidth() const
    {
        return framesHorizontal && frameCount > 0 ? width / frameCount : width;
    }
    int FrameHeight() const
    {
        return !framesHorizontal && frameCount > 0 ? height / frameCount : height;
    }
};

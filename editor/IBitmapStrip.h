#pragma once

class LICE_IBitmap;

// A picture of frameCount equal frames, stacked top to bottom (or side by side when
// framesHorizontal). The bitmap belongs to the editor's process-wide bitmap cache; null when the
// picture could not be loaded, and such a strip draws nothing.
struct IBitmapStrip
{
    LICE_IBitmap* bitmap = nullptr;
    int width = 0;  // of the whole bitmap
    int height = 0; // of the whole bitmap
    int frameCount = 1;
    bool framesHorizontal = false;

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

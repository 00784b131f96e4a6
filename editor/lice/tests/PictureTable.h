#pragma once

// Every picture the editor carries: its "PNG" resource id, its file in resources/img and its
// size. Ids ending in 1 are backgrounds, in 2 knob strips of 43 square frames; the hundreds give
// the scale (1x, 1.5x, 2x, 3x).
struct PictureEntry
{
    int id;
    const char* file;
    int width;
    int height;
};
constexpr PictureEntry kPictureTable[] = {
    {101, "Background.png", 369, 100},      {102, "KNB02uni43.png", 43, 43 * 43},
    {201, "Background@1.5x.png", 554, 150}, {202, "KNB02uni43@1.5x.png", 65, 65 * 43},
    {301, "Background@2x.png", 738, 200},   {302, "KNB02uni43@2x.png", 86, 86 * 43},
    {401, "Background@3x.png", 1107, 300},  {402, "KNB02uni43@3x.png", 129, 129 * 43},
};

// lice-preview: the editor's pictures composed by the kit, for a person to look at. The
// background, the knob at frames 1, 22 and 43 in the first three columns and value texts under
// them, written as a PNG (scaled up by a whole factor if asked).
#include "editor/lice/LICE.h"
#include "editor/lice/tests/PngWriter.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: lice-preview OUT.png [SCALE]\n");
        return 2;
    }
    const int scale = argc > 2 ? std::atoi(argv[2]) : 1;
    const auto background = LICE_LoadPNGFromResource(nullptr, 101);
    const auto knob = LICE_LoadPNGFromResource(nullptr, 102);
    void* handle = LICE_CreateSystemFont(10, 0, 0, 700, false, 0, "Verdana");
    if (!background || !knob || !handle || scale < 1 || scale > 16)
    {
        std::fprintf(stderr, "lice-preview: no pictures or no font\n");
        return 1;
    }
    LICE_CachedFont font;
    font.SetFromHFont(handle, 0x600);
    font.SetTextColor(0xff000000);

    LICE_SysBitmap surface(background->Width(), background->Height());
    LICE_Blit(&surface, background.get(), 0, 0, LICE_Rect{0, 0, 369, 100}, 1.0f,
              LICE_BLIT_MODE_COPY);
    const struct
    {
        int x;
        int frame;
        const char* text;
    } knobs[] = {{25, 1, "10.0 ms"}, {94, 22, "505.0 ms"}, {163, 43, "-60.0 dB"}};
    for (const auto& k : knobs)
    {
        const int top = 43 * (k.frame - 1);
        LICE_Blit(&surface, knob.get(), k.x, 26, LICE_Rect{0, top, 43, top + 43}, 1.0f,
                  LICE_BLIT_USE_ALPHA);
        LICE_Rect box{k.x, 70, k.x + 43, 90};
        font.DrawText(&surface, k.text, -1, &box, LICE_DT_NOCLIP | LICE_DT_CENTER);
    }

    LICE_MemBitmap out(surface.Width() * scale, surface.Height() * scale);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x)
            out.Bits()[y * out.Width() + x] =
                surface.Bits()[(y / scale) * surface.RowSpan() + x / scale] | 0xff000000;
    const Bytes file = EncodeBitmap(out);
    std::FILE* f = std::fopen(argv[1], "wb");
    const bool written =
        f && !file.empty() && std::fwrite(file.data(), 1, file.size(), f) == file.size();
    if (f)
        std::fclose(f);
    return written ? 0 : 1;
}

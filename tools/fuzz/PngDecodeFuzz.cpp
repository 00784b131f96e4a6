// libFuzzer target: arbitrary bytes through the kit's PNG decoder, and through a blit of what
// it returns. Every input either gives a bitmap of sane size or nothing, without a crash, a leak
// or a read outside the input.
#include "editor/lice/LICE.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto bitmap = LICE_LoadPNGFromMemory(data, size);
    if (!bitmap)
        return 0;
    if (bitmap->Width() < 1 || bitmap->Height() < 1 || bitmap->Width() > 16384 ||
        bitmap->Height() > 16384 || !bitmap->Bits())
        __builtin_trap();
    // Every pixel was written by the decoder; blending them reads each once.
    LICE_MemBitmap target(64, 64);
    LICE_Blit(&target, bitmap.get(), 0, 0, LICE_Rect{0, 0, bitmap->Width(), bitmap->Height()}, 0.5f,
              LICE_BLIT_USE_ALPHA);
    return 0;
}

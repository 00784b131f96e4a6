#include "editor/lice/LICE_CachedFont.h"

#include "editor/lice/LICE.h"

// Text drawing is still to come: fonts can't be made yet, so the editor draws no text.
struct LICE_CachedFont::Impl
{
    std::uint32_t color = 0xff000000;
};

LICE_CachedFont::LICE_CachedFont() : impl(new Impl) {}

LICE_CachedFont::~LICE_CachedFont()
{
    delete impl;
}

void LICE_CachedFont::SetFromHFont(void* font, int flags)
{
    if (flags & 0x400)
        LICE_DeleteSystemFont(font);
}

void LICE_CachedFont::SetTextColor(std::uint32_t argb)
{
    impl->color = argb;
}

std::uint32_t LICE_CachedFont::TextColor() const
{
    return impl->color;
}

int LICE_CachedFont::DrawText(LICE_IBitmap*, const char*, int, LICE_Rect*, unsigned)
{
    return 0;
}

void* LICE_CreateSystemFont(int, int, int, int, bool, int, const char*)
{
    return nullptr;
}

void LICE_DeleteSystemFont(void*) {}

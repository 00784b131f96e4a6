#include "editor/lice/LICE.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#ifdef ZARVO_NATIVE_TEXT
#include <windows.h>
#endif

namespace
{
constexpr LICE_pixel kPanel = 0xffd8d4cc; // a light panel, opaque
constexpr unsigned kValueTextFlags = LICE_DT_NOCLIP | LICE_DT_CENTER;

// The editor's value-text font: bold 10-pixel Verdana (or the closest face), black.
std::unique_ptr<LICE_CachedFont> ValueFont(std::uint32_t argb = 0xff000000)
{
    void* handle = LICE_CreateSystemFont(10, 0, 0, 700, false, 0, "Verdana");
    EXPECT_NE(handle, nullptr);
    auto font = std::make_unique<LICE_CachedFont>();
    font->SetFromHFont(handle, 0x600);
    font->SetTextColor(argb);
    return font;
}

void Fill(LICE_IBitmap& bitmap, LICE_pixel value)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Bits()[y * bitmap.RowSpan() + x] = value;
}

int Luma(LICE_pixel p)
{
    return static_cast<int>(((p & 0xff) + ((p >> 8) & 0xff) + ((p >> 16) & 0xff)) / 3);
}

// The bounding box of the pixels that differ from the panel, and the darkest of them.
struct Ink
{
    LICE_Rect box{1 << 20, 1 << 20, -1, -1};
    int changed = 0;
    int darkest = 255;
};

Ink FindInk(LICE_IBitmap& bitmap)
{
    Ink ink;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            const LICE_pixel p = bitmap.Bits()[y * bitmap.RowSpan() + x];
            if ((p & 0xffffff) == (kPanel & 0xffffff))
                continue;
            ++ink.changed;
            ink.darkest = std::min(ink.darkest, Luma(p));
            ink.box.left = std::min(ink.box.left, x);
            ink.box.top = std::min(ink.box.top, y);
            ink.box.right = std::max(ink.box.right, x + 1);
            ink.box.bottom = std::max(ink.box.bottom, y + 1);
        }
    return ink;
}

#ifdef ZARVO_NATIVE_TEXT
bool WineKeyPresent()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}
#endif
} // namespace

#ifdef ZARVO_NATIVE_TEXT
// This program runs in a Wine prefix without the key that tells Wine apart, so the kit takes
// the path real Windows takes: GDI's own text drawing into the DIB section.
TEST(Text, RunsWithoutTheWineKey)
{
    EXPECT_FALSE(WineKeyPresent());
}
#endif

TEST(Text, ValueTextSitsCentredInItsBox)
{
    LICE_SysBitmap surface(100, 100);
    Fill(surface, kPanel);
    const auto font = ValueFont();
    LICE_Rect box{25, 70, 68, 90};
    EXPECT_GT(font->DrawText(&surface, "10.0 ms", -1, &box, kValueTextFlags), 0);
#ifdef ZARVO_NATIVE_TEXT
    EXPECT_EQ(font->GlyphsRasterised(), 0) << "GDI drew the text";
#endif

    const Ink ink = FindInk(surface);
    EXPECT_LT(ink.darkest, 60) << "black text has dark pixels";
    EXPECT_GT(ink.changed, 40);
    EXPECT_GE(ink.box.left, 25);
    EXPECT_LE(ink.box.right, 68);
    EXPECT_GE(ink.box.top, 70);
    EXPECT_LE(ink.box.bottom, 90);
    // Centred: the margins left and right differ by a pixel or two; it sits at the top.
    EXPECT_LE(std::abs((ink.box.left - 25) - (68 - ink.box.right)), 2);
    EXPECT_LE(ink.box.top - 70, 4);
    EXPECT_GE(ink.box.right - ink.box.left, 25) << "a legible width for seven characters";
    EXPECT_GE(ink.box.bottom - ink.box.top, 6);
}

TEST(Text, CalcRectMeasuresAndDrawsNothing)
{
    LICE_SysBitmap surface(100, 40);
    Fill(surface, kPanel);
    const auto font = ValueFont();
    LICE_Rect extent{0, 0, 0, 0};
    const int height =
        font->DrawText(&surface, "10.0 ms", -1, &extent, kValueTextFlags | LICE_DT_CALCRECT);
    EXPECT_EQ(FindInk(surface).changed, 0);
    EXPECT_EQ(extent.left, 0);
    EXPECT_EQ(extent.top, 0);
    EXPECT_GE(extent.right, 25);
    EXPECT_LE(extent.right, 43);
    EXPECT_GE(extent.bottom, 9);
    EXPECT_LE(extent.bottom, 13);
    EXPECT_EQ(height, extent.bottom);

    // Longer texts measure wider, from the rect's own left and top; no bitmap is needed.
    LICE_Rect longer{5, 7, 5, 7};
    font->DrawText(nullptr, "10.0 ms and more", -1, &longer, LICE_DT_CALCRECT);
    EXPECT_GT(longer.right - 5, extent.right);
    EXPECT_EQ(longer.bottom - 7, extent.bottom);
    // len counts bytes.
    LICE_Rect prefix{0, 0, 0, 0};
    font->DrawText(&surface, "10.0 ms and more", 7, &prefix, LICE_DT_CALCRECT);
    EXPECT_EQ(prefix.right, extent.right);
}

TEST(Text, AlignmentAndClipping)
{
    const auto font = ValueFont();
    struct Case
    {
        const char* name;
        unsigned flags;
        LICE_Rect rect;
        LICE_Rect inkWithin; // where every changed pixel must be
        bool inkPastRect;    // some ink outside rect
    };
    const Case cases[] = {
        {"left", 0, {10, 10, 90, 30}, {10, 10, 50, 30}, false},
        {"right", LICE_DT_RIGHT, {10, 10, 90, 30}, {50, 10, 90, 30}, false},
        {"clipped to a narrow rect", 0, {10, 10, 20, 30}, {10, 10, 20, 30}, false},
        {"not clipped", LICE_DT_NOCLIP, {10, 10, 20, 30}, {10, 10, 60, 30}, true},
        {"centred past both sides",
         LICE_DT_CENTER | LICE_DT_NOCLIP,
         {40, 10, 50, 30},
         {20, 10, 70, 30},
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LICE_SysBitmap surface(100, 40);
        Fill(surface, kPanel);
        LICE_Rect rect = c.rect;
        font->DrawText(&surface, "10.0 ms", -1, &rect, c.flags);
        const Ink ink = FindInk(surface);
        ASSERT_GT(ink.changed, 0);
        EXPECT_GE(ink.box.left, c.inkWithin.left);
        EXPECT_LE(ink.box.right, c.inkWithin.right);
        EXPECT_GE(ink.box.top, c.inkWithin.top);
        EXPECT_LE(ink.box.bottom, c.inkWithin.bottom);
        EXPECT_EQ(ink.box.left < c.rect.left || ink.box.right > c.rect.right, c.inkPastRect);
    }
}

TEST(Text, AlphaFlagBlendsByTheColoursAlpha)
{
    struct Case
    {
        std::uint32_t argb;
        unsigned flags;
        int darkestAtLeast;
        int darkestAtMost;
    };
    const Case cases[] = {
        {0xff000000, LICE_DT_USEFGALPHA, 0, 60},   // opaque: as without the flag
        {0x80000000, LICE_DT_USEFGALPHA, 90, 130}, // half: halfway to the panel's ~214
        {0x80000000, 0, 0, 60},                    // without the flag the colour is opaque
        {0x00000000, LICE_DT_USEFGALPHA, 255, 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.argb << " flags " << c.flags);
        LICE_SysBitmap surface(60, 30);
        Fill(surface, kPanel);
        const auto font = ValueFont(c.argb);
        LICE_Rect rect{0, 0, 60, 30};
        font->DrawText(&surface, "10.0 ms", -1, &rect, c.flags | LICE_DT_NOCLIP);
        const Ink ink = FindInk(surface);
        EXPECT_GE(ink.darkest, c.darkestAtLeast);
        EXPECT_LE(ink.darkest, c.darkestAtMost);
    }
}

#ifndef ZARVO_NATIVE_TEXT
TEST(Text, GlyphsAreRasterisedOnce)
{
    LICE_SysBitmap surface(60, 30);
    const auto font = ValueFont();
    LICE_Rect rect{0, 0, 60, 30};
    font->DrawText(&surface, "10.0 ms", -1, &rect, kValueTextFlags);
    EXPECT_EQ(font->GlyphsRasterised(), 6); // 1 0 . space m s
    for (int i = 0; i < 3; ++i)
    {
        font->DrawText(&surface, "10.0 ms", -1, &rect, kValueTextFlags);
        font->DrawText(&surface, "0.1 ms", -1, &rect, kValueTextFlags | LICE_DT_CALCRECT);
    }
    EXPECT_EQ(font->GlyphsRasterised(), 6);
}
#endif

TEST(Text, Utf8DecodesCharactersAndMarksEveryMalformedSequence)
{
    constexpr std::uint32_t kBad = 0xfffd;
    struct Case
    {
        const char* text;
        std::vector<std::uint32_t> expected;
    };
    // A malformed sequence gives one U+FFFD for its first byte; what follows is read afresh, so
    // its continuation bytes are stray ones.
    const Case cases[] = {
        {"dB", {'d', 'B'}},
        {"\xc2\xb5s", {0xb5, 's'}},                     // µ, two bytes
        {"\xe2\x88\x9e", {0x221e}},                     // ∞, three bytes
        {"\xf0\x9f\x8e\xb5", {0x1f3b5}},                // four bytes
        {"\xf4\x8f\xbf\xbf", {0x10ffff}},               // the last character
        {"\x80\x61", {kBad, 'a'}},                      // stray continuation byte
        {"\xc0\xaf", {kBad, kBad}},                     // overlong '/'
        {"\xe0\x80\xaf", {kBad, kBad, kBad}},           // overlong, three bytes
        {"\xed\xa0\x80", {kBad, kBad, kBad}},           // surrogate half
        {"\xf4\x90\x80\x80", {kBad, kBad, kBad, kBad}}, // past U+10FFFF
        {"\xf5\x80\x80\x80", {kBad, kBad, kBad, kBad}}, // leads F5 to FF start nothing
        {"\xf8\x80\x80", {kBad, kBad, kBad}},
        {"\xe2\x88", {kBad, kBad}},   // cut short at the end
        {"\xe2(x", {kBad, '(', 'x'}}, // cut short by a plain byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(LICE_DecodeUtf8(c.text, -1), c.expected) << c.text;
    EXPECT_EQ(LICE_DecodeUtf8("ab\0c", 4), (std::vector<std::uint32_t>{'a', 'b', 0, 'c'}));
}

TEST(Text, FontsForAnyFaceAndStyle)
{
    struct Case
    {
        const char* face;
        int height;
        int weight;
        bool italic;
        int quality;
    };
    const Case cases[] = {
        {"Verdana", 12, 400, false, 0},
        {"Verdana", 10, 700, true, 4},
        {"A face no system has", 10, 400, false, 3}, // falls back to a sans face
        {"", -14, 400, false, 0},                    // negative: em height
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.face);
        void* handle = LICE_CreateSystemFont(c.height, 0, 0, c.weight, c.italic, c.quality, c.face);
        ASSERT_NE(handle, nullptr);
        LICE_CachedFont font;
        font.SetFromHFont(handle, 0x600);
        LICE_Rect extent{0, 0, 0, 0};
        EXPECT_GT(font.DrawText(nullptr, "Abc", -1, &extent, LICE_DT_CALCRECT), 0);
        EXPECT_GT(extent.right, 10);
    }
    // A handle the font does not own stays the caller's.
    void* handle = LICE_CreateSystemFont(10, 0, 0, 400, false, 0, "Verdana");
    {
        LICE_CachedFont font;
        font.SetFromHFont(handle, 0x200);
    }
    LICE_DeleteSystemFont(handle);
}

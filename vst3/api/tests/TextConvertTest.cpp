/*
 * Pins down how text moves between 8-bit and 16-bit buffers of fixed size: what happens to bytes
 * above 0x7F, where text is cut and how the rest of a field is filled.
 */
#include "vst3/api/TextConvert.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

TEST(TextConvert, WidensEachByteWithSignExtension)
{
    String128 out;
    // 0xE9 is -23 as a signed byte and widens to 0xFFE9, not to 0x00E9; 0x7F is positive and stays
    // 0x007F.
    widenText("A\xE9z\x7F\x80", out);
    EXPECT_EQ(out[0], u'A');
    EXPECT_EQ(out[1], 0xFFE9);
    EXPECT_EQ(out[2], u'z');
    EXPECT_EQ(out[3], 0x007F);
    EXPECT_EQ(out[4], 0xFF80);
    EXPECT_EQ(out[5], 0);
}

TEST(TextConvert, WideningKeepsAtMost127UnitsAndTheTerminator)
{
    const std::string longText(200, 'x');
    String128 out;
    // A marker in the last unit, so the zero found there later must have been written by the call.
    out[127] = u'?';
    widenText(longText.c_str(), out);
    EXPECT_EQ(std::u16string(out), std::u16string(127, u'x'));
    EXPECT_EQ(out[127], 0);

    widenText(nullptr, out);
    EXPECT_EQ(out[0], 0);

    TChar small[3] = {u'a', u'b', u'c'};
    // The size counts the terminator: 3 units leave room for two characters.
    widenText("hello", small, 3);
    EXPECT_EQ(std::u16string(small), u"he");
}

TEST(TextConvert, NarrowingKeepsTheLowByteUpToTheFirstZero)
{
    const TChar text[] = {u'R', 0x0165, 0xFFE9, u'!', 0, u'x', 0};
    char8 out[8];
    narrowText(text, out, 8);
    // 0x0165 loses its high byte and becomes 0x65, the letter e.
    EXPECT_EQ(std::string(out), std::string("R\x65\xE9!"));

    char8 shortOut[3];
    narrowText(u"Reaper", shortOut, 3);
    EXPECT_EQ(std::string(shortOut), "Re");
}

TEST(TextConvert, CopyCutsAndZeroFillsTheField)
{
    char8 field[6] = {'#', '#', '#', '#', '#', '#'};
    copyText("ab", field, 6);
    // Comparing with an explicit length of 6 makes the zeros after the text count too.
    EXPECT_EQ(std::string(field, 6), std::string("ab\0\0\0\0", 6));
    copyText("abcdefgh", field, 6);
    EXPECT_EQ(std::string(field, 6), std::string("abcde\0", 6));

    TChar wide[4] = {u'#', u'#', u'#', u'#'};
    copyText(u"wxyz", wide, 4);
    EXPECT_EQ(std::u16string(wide, 4), std::u16string(u"wxy\0", 4));
}
} // namespace

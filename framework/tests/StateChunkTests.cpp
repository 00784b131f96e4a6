/*
 * Fixes the IStateChunk rules that saved state rests on: writes append eight bytes, reads take a
 * position and return the next one or −1, and resizing keeps the leading bytes.
 */
#include "framework/IStateChunk.h"

#include <climits>
#include <gtest/gtest.h>

TEST(StateChunk, DoublesAreLittleEndian)
{
    IStateChunk chunk;
    EXPECT_EQ(chunk.Data(), nullptr);
    ASSERT_TRUE(chunk.PutDouble(10.0));
    ASSERT_TRUE(chunk.PutDouble(-2.0));
    ASSERT_EQ(chunk.Size(), 16);
    const unsigned char expected[16] = {0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xC0};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(chunk.Data()[i], expected[i]) << "byte " << i;

    double v = 0.0;
    EXPECT_EQ(chunk.GetDouble(v, 8), 16);
    EXPECT_EQ(v, -2.0);
}

TEST(StateChunk, GetDoubleOutsideTheBytes)
{
    IStateChunk chunk;
    chunk.PutDouble(1.0);
    // The chunk holds 8 bytes, so position 1 leaves only 7 to read. INT_MAX matters because a
    // check written as pos + 8 > size would overflow.
    const int positions[] = {1, 8, -1, INT_MIN, INT_MAX};
    for (int pos : positions)
    {
        SCOPED_TRACE(pos);
        double v = 7.0;
        EXPECT_EQ(chunk.GetDouble(v, pos), -1);
        EXPECT_EQ(v, 7.0);
    }
}

TEST(StateChunk, SetSizeKeepsTheFirstBytes)
{
    IStateChunk chunk;
    chunk.PutDouble(10.0);
    ASSERT_TRUE(chunk.SetSize(12));
    EXPECT_EQ(chunk.Size(), 12);
    EXPECT_EQ(chunk.Data()[7], 0x40);
    EXPECT_EQ(chunk.Data()[11], 0);
    ASSERT_TRUE(chunk.SetSize(-3));
    EXPECT_EQ(chunk.Size(), 0);
}

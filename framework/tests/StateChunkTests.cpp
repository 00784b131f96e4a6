/*
 * Pins down the byte format that saved state depends on. The IStateChunk tests fix how doubles are
 * laid out, what a read at a bad position returns and how resizing treats existing bytes. The
 * IStateRecords test writes tagged records into a chunk, then reads that chunk back whole, cut
 * short and empty.
 */
#include "framework/IStateChunk.h"
#include "framework/IStateRecords.h"

#include <climits>
#include <gtest/gtest.h>

TEST(StateChunk, DoublesAreLittleEndian)
{
    IStateChunk chunk;
    EXPECT_EQ(chunk.Data(), nullptr);
    ASSERT_TRUE(chunk.PutDouble(10.0));
    ASSERT_TRUE(chunk.PutDouble(-2.0));
    ASSERT_EQ(chunk.Size(), 16);
    // 10.0 is 1.25 * 2^3, so its exponent field is 1023 + 3 = 0x402 and its top bytes are 0x40
    // 0x24, stored last. For -2.0 the sign bit joins exponent 0x400, which gives 0xC0 0x00.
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
    // Eight bytes are stored, so only position 0 holds a whole double: 1 leaves seven bytes and 8
    // is the end. INT_MAX catches a bounds check that overflows on pos + 8.
    const int positions[] = {1, 8, -1, INT_MIN, INT_MAX};
    for (int pos : positions)
    {
        SCOPED_TRACE(pos);
        double v = 7.0;
        // A failed read must leave the caller's value alone, hence the 7.0 set beforehand.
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

TEST(StateRecords, RoundTripSkipsUnknownTagsAndStopsAtACutRecord)
{
    IStateRecords written;
    const double ceiling[2] = {2.0, -0.5};
    written.PutDoubles(IStateRecords::Tag("ceil"), ceiling, 2);
    const unsigned char later[3] = {7, 8, 9};
    written.Put(IStateRecords::Tag("new!"), later, 3);
    written.PutDoubles(IStateRecords::Tag("ceil"), ceiling, 1); // replaces, keeps its place
    IStateChunk chunk;
    ASSERT_TRUE(written.Write(chunk));
    // Each record has an 8-byte header, a 4-byte tag and then a 4-byte length; "ceil" now holds
    // one double and "new!" three bytes, 27 in total.
    ASSERT_EQ(chunk.Size(), 8 + 8 + 8 + 3);
    // Tag "ceil" first character in the most significant byte, stored little-endian.
    EXPECT_EQ(chunk.Data()[3], 'c');
    EXPECT_EQ(chunk.Data()[4], 8);

    IStateRecords read;
    ASSERT_TRUE(read.Read(chunk.Data(), chunk.Size()));
    double values[2] = {0.0, 0.0};
    EXPECT_FALSE(read.GetDoubles(IStateRecords::Tag("ceil"), values, 2)); // only one stored
    ASSERT_TRUE(read.GetDoubles(IStateRecords::Tag("ceil"), values, 1));
    EXPECT_EQ(values[0], 2.0);
    EXPECT_EQ(values[1], 0.0);
    ASSERT_NE(read.Find(IStateRecords::Tag("new!")), nullptr);
    EXPECT_EQ(read.Find(IStateRecords::Tag("new!"))->size(), 3u);
    EXPECT_EQ(read.Find(IStateRecords::Tag("none")), nullptr);

    // A blob cut inside the second record keeps the first.
    EXPECT_FALSE(read.Read(chunk.Data(), chunk.Size() - 1));
    EXPECT_TRUE(read.GetDoubles(IStateRecords::Tag("ceil"), values, 1));
    // The earlier full read had found "new!", so its absence shows that Read drops the old records
    // even when it returns false.
    EXPECT_EQ(read.Find(IStateRecords::Tag("new!")), nullptr);
    EXPECT_TRUE(read.Read(nullptr, 0));
    EXPECT_TRUE(read.Empty());
}

/*
 * Checks that TArray keeps pointers in insertion order, allows duplicates, closes the gap on
 * removal and answers an index outside the list with null or false.
 */
#include "vst3/api/TArray.h"

#include <gtest/gtest.h>

namespace
{
using Steinberg::TArray;

TEST(TArray, AddAtRemoveAndEmptyKeepOrder)
{
    int a = 1, b = 2, c = 3;
    TArray<int> list;
    list.add(&a);
    list.add(&b);
    list.add(&c);
    list.add(&b);
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.at(0), &a);
    EXPECT_EQ(list.at(4), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
    EXPECT_EQ(list.find(&b), 1); // the first equal entry

    EXPECT_TRUE(list.removeAt(1));
    // Three entries are left after the first removal, so the last valid index is now 2.
    EXPECT_FALSE(list.removeAt(3));
    ASSERT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(1), &c);
    EXPECT_EQ(list.at(2), &b);

    list.empty();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.find(&a), -1);
    EXPECT_EQ(a + b + c, 6); // pointees untouched
}
} // namespace

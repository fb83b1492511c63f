#include "pdf/fonts/FontEncodingTables.h"

#include <cstring>

#include <gtest/gtest.h>

namespace {

TEST(MacRomanEncodingNames, NamesSpaceAtBothCodesAndLeavesControlCodesUnnamed)
{
    EXPECT_STREQ(MacRomanEncodingNames[32], "space");
    EXPECT_STREQ(MacRomanEncodingNames[202], "space");
    EXPECT_STREQ(MacRomanEncodingNames[0x41], "A");
    EXPECT_EQ(MacRomanEncodingNames[0], nullptr);
    EXPECT_EQ(MacRomanEncodingNames[31], nullptr);
}

} // namespace

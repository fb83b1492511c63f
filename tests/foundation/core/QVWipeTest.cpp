#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/core/QVWipe.h"

namespace {

TEST(QVWipe, ZeroesExactlyTheGivenBytes)
{
    char secret[] = "guards-the-vault";
    qv_wipe(secret + 1, 6);
    EXPECT_EQ(secret[0], 'g');
    for (int i = 1; i < 7; i++) {
        EXPECT_EQ(secret[i], '\0') << i;
    }
    EXPECT_STREQ(secret + 7, "the-vault");
}

TEST(QVWipe, WipesABlockThatIsFreedRightAfter)
{
    // The store before free() is the one an optimiser would drop; the sanitizer's allocator
    // would report any touch beyond the block.
    const std::string password = "0123456789abcdef";
    char* block = new char[password.size()];
    std::memcpy(block, password.data(), password.size());
    qv_wipe(block, password.size());
    EXPECT_EQ(std::string(block, password.size()), std::string(password.size(), '\0'));
    delete[] block;
}

TEST(QVWipe, NullOrEmptyDoesNothing)
{
    qv_wipe(nullptr, 16);
    char one = 'x';
    qv_wipe(&one, 0);
    EXPECT_EQ(one, 'x');
}

} // namespace

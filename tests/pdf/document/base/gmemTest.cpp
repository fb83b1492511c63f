#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "pdf/document/base/gmem.h"

TEST(gmem, ZeroSizesAnswerNullWithoutThrowing)
{
    EXPECT_EQ(gmalloc(0), nullptr);
    EXPECT_EQ(gmallocn(0, 8), nullptr);
    EXPECT_EQ(gmallocn(0, -1), nullptr);
}

struct BadSizeCase {
    const char* name;
    void (*call)();
};

TEST(gmem, InvalidSizesThrowGMemException)
{
    const BadSizeCase cases[] = {
        {"gmalloc(-1)", [] { gmalloc(-1); }},
        {"grealloc(null, -5)", [] { grealloc(nullptr, -5); }},
        {"gmallocn(-1, 8)", [] { gmallocn(-1, 8); }},
        {"gmallocn(8, 0)", [] { gmallocn(8, 0); }},
        {"gmallocn(8, -4)", [] { gmallocn(8, -4); }},
        {"gmallocn(268435456, 8) overflows", [] { gmallocn(268435456, 8); }},
        {"gmallocn(268435455, 8) is at the bound", [] { gmallocn(INT_MAX / 8, 8); }},
        {"gmallocn(INT_MAX, INT_MAX)", [] { gmallocn(INT_MAX, INT_MAX); }},
        {"greallocn(null, 1 << 30, 4)", [] { greallocn(nullptr, 1 << 30, 4); }},
        {"greallocn(null, -2, 4)", [] { greallocn(nullptr, -2, 4); }},
    };
    for (const BadSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(c.call(), GMemException);
    }
}

TEST(gmem, ReallocnToZeroFreesTheBlock)
{
    void* p = gmallocn(4, 8);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, 32);
    EXPECT_EQ(greallocn(p, 0, 8), nullptr); // the leak checker proves p was freed
    void* q = grealloc(nullptr, 16);
    std::memset(q, 2, 16);
    EXPECT_EQ(grealloc(q, 0), nullptr);
    gfree(nullptr);
}

TEST(gmem, GreallocnKeepsTheBytes)
{
    char* p = static_cast<char*>(gmallocn(4, 1));
    std::memcpy(p, "abcd", 4);
    p = static_cast<char*>(greallocn(p, 1000, 1));
    EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
    gfree(p);
}

TEST(gmem, CopyStringIsAnIndependentCopy)
{
    char src[] = "hello";
    char* copy = copyString(src);
    src[0] = 'j';
    EXPECT_STREQ(copy, "hello");
    gfree(copy);
}

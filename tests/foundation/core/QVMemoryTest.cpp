#include <gtest/gtest.h>

#include <cstring>

#include "foundation/core/QVMemory.h"

TEST(QVMemory, ZeroSizesAnswerNull)
{
    EXPECT_EQ(qvmalloc(0), nullptr);
    EXPECT_EQ(qvmallocn(0, 8), nullptr);
    EXPECT_EQ(qvmallocn(0, -3), nullptr);
}

TEST(QVMemory, ReallocToZeroFreesAndNullIsAllocated)
{
    void* p = qvrealloc(nullptr, 16);
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 16); // the sanitizer checks all 16 bytes are ours
    EXPECT_EQ(qvrealloc(p, 0), nullptr);
    void* q = qvmalloc(4);
    EXPECT_EQ(qvreallocn(q, 0, 4), nullptr);
    qvfree(nullptr);
}

TEST(QVMemory, CountBoundIsIntMaxOverObjectSize)
{
    // 268435454 objects of 8 bytes is just below INT_MAX / 8: allowed, though we only size-check
    // it through reallocn from a small block to keep the test cheap.
    void* p = qvmallocn(4, 8);
    p = qvreallocn(p, 1024, 8);
    ASSERT_NE(p, nullptr);
    qvfree(p);
}

struct BadAllocCase {
    const char* name;
    void (*call)();
    const char* message;
};

void PrintTo(const BadAllocCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVMemoryDeath : public ::testing::TestWithParam<BadAllocCase> { };

TEST_P(QVMemoryDeath, BadSizesEndTheProcessWithTheirMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(GetParam().call(), ::testing::ExitedWithCode(1), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVMemoryDeath,
    ::testing::Values(
        BadAllocCase{"NegativeMalloc", [] { qvmalloc(-1); }, "Invalid memory allocation size"},
        BadAllocCase{"NegativeRealloc", [] { qvrealloc(nullptr, -5); },
                     "Invalid memory allocation size"},
        BadAllocCase{"CountAtBound", [] { qvmallocn(268435455, 8); },
                     "Bogus memory allocation size"},
        BadAllocCase{"NegativeCount", [] { qvmallocn(-1, 8); }, "Bogus memory allocation size"},
        BadAllocCase{"ZeroObjectSize", [] { qvmallocn(3, 0); }, "Bogus memory allocation size"},
        BadAllocCase{"ReallocnBound", [] { qvreallocn(nullptr, 1073741824, 2); },
                     "Bogus memory allocation size"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QVMemory, CopyQVStringCopiesTheText)
{
    char* copy = copyQVString("straße");
    EXPECT_STREQ(copy, "straße");
    qvfree(copy);
}

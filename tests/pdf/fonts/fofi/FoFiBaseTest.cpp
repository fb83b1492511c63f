#include "pdf/fonts/fofi/FoFiBase.h"

#include <climits>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"

namespace {

// FoFiBase has no public constructor; a Type 1 parser over plain bytes keeps them as they are.
using Over = fofitest::HeldParser<FoFiType1>;

TEST(FoFiBase, ReadsBigEndianAndSignedValuesInsideTheProgram)
{
    std::string bytes = "\xff\x80\x01\x02\x03";
    Over p(bytes);
    bool ok = true;
    EXPECT_EQ(p->getS8(0, &ok), -1);
    EXPECT_EQ(p->getU8(0, &ok), 255);
    EXPECT_EQ(p->getS16BE(0, &ok), -128);
    EXPECT_EQ(p->getU16BE(1, &ok), 0x8001);
    EXPECT_EQ(p->getU32BE(1, &ok), 0x80010203u);
    EXPECT_EQ(p->getS32BE(0, &ok), int(0xff800102u));
    EXPECT_EQ(p->getU32LE(1, &ok), 0x03020180u);
    EXPECT_EQ(p->getUVarBE(2, 3, &ok), 0x010203u);
    EXPECT_TRUE(ok);
}

struct OutOfBoundsCase {
    const char* name;
    unsigned (*read)(const FoFiBase& p, bool* ok);
};

const OutOfBoundsCase kOutOfBounds[] = {
    {"U8AtLength", [](const FoFiBase& p, bool* ok) { return unsigned(p.getU8(4, ok)); }},
    {"U8Negative", [](const FoFiBase& p, bool* ok) { return unsigned(p.getU8(-1, ok)); }},
    {"U16LastByte", [](const FoFiBase& p, bool* ok) { return unsigned(p.getU16BE(3, ok)); }},
    {"U16AtIntMax", [](const FoFiBase& p, bool* ok) { return unsigned(p.getU16BE(INT_MAX, ok)); }},
    {"S32PastEnd", [](const FoFiBase& p, bool* ok) { return unsigned(p.getS32BE(1, ok)); }},
    {"U32NearIntMax", [](const FoFiBase& p, bool* ok) { return p.getU32BE(INT_MAX - 3, ok); }},
    {"U32LEPastEnd", [](const FoFiBase& p, bool* ok) { return p.getU32LE(2, ok); }},
    {"UVarSize5", [](const FoFiBase& p, bool* ok) { return p.getUVarBE(0, 5, ok); }},
    {"UVarPastEnd", [](const FoFiBase& p, bool* ok) { return p.getUVarBE(2, 3, ok); }},
    {"UVarNearIntMax", [](const FoFiBase& p, bool* ok) { return p.getUVarBE(INT_MAX - 1, 2, ok); }},
};

class FoFiBaseOutOfBounds : public testing::TestWithParam<OutOfBoundsCase> { };

TEST_P(FoFiBaseOutOfBounds, AnswersZeroAndClearsTheFlag)
{
    Over p("abcd");
    bool ok = true;
    EXPECT_EQ(GetParam().read(*p.get(), &ok), 0u);
    EXPECT_FALSE(ok);
}

INSTANTIATE_TEST_SUITE_P(Reads, FoFiBaseOutOfBounds, testing::ValuesIn(kOutOfBounds),
                         [](const testing::TestParamInfo<OutOfBoundsCase>& info) {
                             return info.param.name;
                         });

TEST(FoFiBase, ReadsNeverSetTheFlagBackToTrue)
{
    Over p("abcd");
    bool ok = false;
    EXPECT_EQ(p->getU8(0, &ok), 'a');
    EXPECT_FALSE(ok);
}

TEST(FoFiBase, VariableReadOfSizeZeroAnswersZeroAndLeavesTheFlag)
{
    Over p("abcd");
    bool ok = true;
    EXPECT_EQ(p->getUVarBE(0, 0, &ok), 0u);
    EXPECT_EQ(p->getUVarBE(INT_MAX, 0, &ok), 0u);
    EXPECT_TRUE(ok);
}

TEST(FoFiBase, CheckRegionTakesTheSumWithoutOverflow)
{
    Over p("abcd");
    EXPECT_TRUE(p->checkRegion(0, 4));
    EXPECT_TRUE(p->checkRegion(4, 0));
    EXPECT_FALSE(p->checkRegion(1, 4));
    EXPECT_FALSE(p->checkRegion(-1, 1));
    EXPECT_FALSE(p->checkRegion(0, -1));
    EXPECT_FALSE(p->checkRegion(INT_MAX, 1));
    EXPECT_FALSE(p->checkRegion(1, INT_MAX));
}

TEST(FoFiBase, ReadFileAnswersTheWholeFileOrNull)
{
    std::string path = fofitest::processFolder() + "fofi-readfile.bin";
    ASSERT_TRUE(fofitest::writeBytes(path, std::string("x\0y", 3)));
    int len = -1;
    char* buf = FoFiBase::readFile(path.c_str(), &len);
    ASSERT_NE(buf, nullptr);
    EXPECT_EQ(std::string(buf, size_t(len)), std::string("x\0y", 3));
    gfree(buf);

    len = -1;
    EXPECT_EQ(FoFiBase::readFile((path + ".missing").c_str(), &len), nullptr);
    EXPECT_EQ(len, -1);
    EXPECT_EQ(FoFiBase::readFile(fofitest::processFolder().c_str(), &len), nullptr);
}

TEST(FoFiBase, ParseRealIgnoresADecimalCommaLocale)
{
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    ASSERT_TRUE(setlocale(LC_NUMERIC, "de_DE.utf8"))
        << "no de_DE.utf8 locale; scripts/install-deps makes it";
    double x = FoFiBase::parseReal("0.001");
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(x, 0.001);
}

TEST(FoFiBase, ClampToIntBoundsHugeAndNaNValues)
{
    EXPECT_EQ(FoFiBase::clampToInt(1e300), INT_MAX);
    EXPECT_EQ(FoFiBase::clampToInt(-1e300), INT_MIN);
    EXPECT_EQ(FoFiBase::clampToInt(std::strtod("nan", nullptr)), 0);
    EXPECT_EQ(FoFiBase::clampToInt(-2.7), -2);
}

} // namespace

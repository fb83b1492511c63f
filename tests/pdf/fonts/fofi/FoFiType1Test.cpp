#include "pdf/fonts/fofi/FoFiType1.h"

#include <clocale>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"

using namespace fofitest;

namespace {

using Held = HeldParser<FoFiType1>;

std::string lines(int n, const std::string& line)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += line;
    }
    return out;
}

struct CodeName {
    int code;
    const char* name; // null: no entry
};

struct Type1Case {
    const char* name;
    std::string program;
    const char* fontName; // null: none found
    bool standardEncoding;
    std::vector<CodeName> codes; // checked in a built table
};

void PrintTo(const Type1Case& c, std::ostream* os)
{
    *os << c.name;
}

const std::string kHead = "%!PS-AdobeFont-1.0: Test 001\n";

std::vector<Type1Case> type1Cases()
{
    return {
        {"NameOnItsLine",
         kHead + "/FontName /Test-Regular def\n/Encoding StandardEncoding def\n",
         "Test-Regular",
         true,
         {}},
        {"NameOnTheNextLine", kHead + "/FontName\n  /Next-Line def\nend\n", "Next-Line", false, {}},
        {"NameWithoutSlashAnywhere", kHead + "/FontName Test def\nend\n", nullptr, false, {}},
        {"StandardEncodingBeforeName",
         kHead + "/Encoding StandardEncoding def\n/FontName /After def\n",
         "After",
         true,
         {}},
        {"TwoEntriesOnALine",
         kHead + "/Encoding 256 array\ndup 65 /A put dup 66 /B put\nreadonly def\n",
         nullptr,
         false,
         {{65, "A"}, {66, "B"}, {67, nullptr}}},
        {"OctalCode",
         kHead + "/Encoding 256 array\ndup 8#101 /Aoct put\nreadonly def\n",
         nullptr,
         false,
         {{65, "Aoct"}}},
        {"CodeOutOfRange",
         kHead + "/Encoding 256 array\ndup 300 /big put\ndup 32 /space put\nreadonly def\n",
         nullptr,
         false,
         {{300 & 0xff, nullptr}, {32, "space"}}},
        {"LaterEntryReplacesEarlier",
         kHead + "/Encoding 256 array\ndup 65 /A put\ndup 65 /Z put\nreadonly def\n",
         nullptr,
         false,
         {{65, "Z"}}},
        {"TableEndsAtDef",
         kHead +
             "/Encoding 256 array\ndup 65 /A put\nreadonly def\ndup 66 /B put\n/FontName /F def\n",
         "F",
         false,
         {{65, "A"}, {66, nullptr}}},
        // Without "readonly def" the table ends after 300 lines; the entry on line 301 is lost.
        {"TableEndsAfter300Lines",
         kHead + "/Encoding 256 array\n" + lines(299, "% filler\n") + "dup 65 /A put\n" +
             "dup 66 /B put\n/FontName /Late def\nend\n",
         "Late",
         false,
         {{65, "A"}, {66, nullptr}}},
        // The last line of a program is never examined.
        {"LastLineNotExamined",
         kHead + "/Encoding 256 array\ndup 65 /A put",
         nullptr,
         false,
         {{65, nullptr}}},
        {"NameAfter100Lines",
         kHead + lines(100, "% comment\n") + "/FontName /TooLate def\n",
         nullptr,
         false,
         {}},
        {"NameAfter98Lines",
         kHead + lines(98, "% comment\n") + "/FontName /InTime def\n",
         "InTime",
         false,
         {}},
        {"CrLfLines",
         kHead + "/Encoding 256 array\r\ndup 65 /A put\r\nreadonly def\r\n/FontName /CrLf def\r\n",
         "CrLf",
         false,
         {{65, "A"}}},
    };
}

class FoFiType1Cases : public testing::TestWithParam<Type1Case> { };

TEST_P(FoFiType1Cases, NameAndEncoding)
{
    const Type1Case& c = GetParam();
    Held p(c.program);
    if (c.fontName) {
        ASSERT_NE(p->getName(), nullptr);
        EXPECT_STREQ(p->getName(), c.fontName);
    } else {
        EXPECT_EQ(p->getName(), nullptr);
    }
    const char* const* enc = p->getEncoding();
    if (c.standardEncoding) {
        EXPECT_EQ(enc, fofiType1StandardEncoding);
    }
    for (const CodeName& cn : c.codes) {
        ASSERT_NE(enc, nullptr);
        if (cn.name) {
            EXPECT_STREQ(enc[cn.code], cn.name) << cn.code;
        } else {
            EXPECT_EQ(enc[cn.code], nullptr) << cn.code;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, FoFiType1Cases, testing::ValuesIn(type1Cases()),
                         [](const testing::TestParamInfo<Type1Case>& info) {
                             return info.param.name;
                         });

TEST(FoFiType1, StandardEncodingIsTheSharedTable)
{
    EXPECT_EQ(fofiType1StandardEncoding, StandardEncodingNames);
    EXPECT_STREQ(fofiType1StandardEncoding[32], "space");
    EXPECT_STREQ(fofiType1StandardEncoding[39], "quoteright");
    EXPECT_STREQ(fofiType1StandardEncoding[96], "quoteleft");
    EXPECT_STREQ(fofiType1StandardEncoding[225], "AE");
    EXPECT_EQ(fofiType1StandardEncoding[127], nullptr);
}

// The standard-encoding line costs two of the 100 passes: with 97 lines before it, the
// name on the line after it is the 100th pass's line.
TEST(FoFiType1, PassLimitCountsTheStandardEncodingLineTwice)
{
    std::string base = kHead + lines(96, "%\n") + "/Encoding StandardEncoding def\n";
    Held inTime(base + "/FontName /Found def\n");
    EXPECT_STREQ(inTime->getName(), "Found");
    Held late(kHead + lines(97, "%\n") + "/Encoding StandardEncoding def\n/FontName /Lost def\n");
    EXPECT_EQ(late->getName(), nullptr);
}

TEST(FoFiType1, FontMatrixIsReadInTheCLocale)
{
    std::string program =
        kHead + "/FontMatrix [0.002 0 0.5 0.002 1e1 -3] readonly def\n/FontName /M def\n";
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    std::string saved = previous ? previous : "C";
    bool comma = setlocale(LC_NUMERIC, "de_DE.utf8") != nullptr;
    Held p(program);
    double m[6];
    p->getFontMatrix(m);
    setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_DOUBLE_EQ(m[0], 0.002);
    EXPECT_DOUBLE_EQ(m[2], 0.5);
    EXPECT_DOUBLE_EQ(m[4], 10);
    EXPECT_DOUBLE_EQ(m[5], -3);
    EXPECT_TRUE(comma) << "no de_DE.utf8 locale to try a decimal comma; scripts/install-deps "
                          "makes it";
}

TEST(FoFiType1, MatrixWithoutBracketsKeepsTheDefault)
{
    Held p(kHead + "/FontMatrix 0.5 def\n/FontName /M def\n");
    double m[6];
    p->getFontMatrix(m);
    EXPECT_DOUBLE_EQ(m[0], 0.001);
    EXPECT_DOUBLE_EQ(m[3], 0.001);
    EXPECT_DOUBLE_EQ(m[1], 0);
    Held q(kHead + "/FontMatrix [0.5 0.25] def\n");
    q->getFontMatrix(m);
    EXPECT_DOUBLE_EQ(m[0], 0.5);
    EXPECT_DOUBLE_EQ(m[1], 0.25);
    EXPECT_DOUBLE_EQ(m[3], 0.001);
}

std::string segment(int type, const std::string& data)
{
    uint32_t n = uint32_t(data.size());
    return std::string{char(0x80),   char(type),    char(n),
                       char(n >> 8), char(n >> 16), char(n >> 24)} +
           data;
}

TEST(FoFiType1, PfbSegmentsAreJoinedAndTheBinaryPartKeptAsIs)
{
    std::string text = kHead + "/FontName /Seg def\ncurrentfile eexec\n";
    std::string binary("\x00\x80\xff\r\n", 5);
    std::string pfb = segment(1, text) + segment(2, binary) + std::string{char(0x80), 3};
    Held p(pfb);
    EXPECT_EQ(p->getLength(), int(text.size() + binary.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p->getData()), size_t(p->getLength())),
              text + binary);
    EXPECT_STREQ(p->getName(), "Seg");
}

TEST(FoFiType1, PfbWhoseFirstSegmentIsType3BecomesEmpty)
{
    Held p(segment(3, kHead + "/FontName /X def\n"));
    EXPECT_EQ(p->getLength(), 0);
    EXPECT_EQ(p->getName(), nullptr);
    EXPECT_EQ(p->getEncoding(), nullptr);
}

TEST(FoFiType1, PfbSegmentRunningPastTheEndIsDropped)
{
    std::string first = segment(1, kHead + "/FontName /Kept def\n");
    std::string cut = segment(2, std::string(100, 'x')).substr(0, 50);
    Held p(first + cut);
    EXPECT_EQ(p->getLength(), int(first.size() - 6));
    EXPECT_STREQ(p->getName(), "Kept");
}

TEST(FoFiType1, NextLineStepsOverCrLfAndStopsAtTheEnd)
{
    std::string text = "a\r\nb\rc\nd";
    Held p(text);
    const char* s = reinterpret_cast<const char*>(p->getData());
    const char* l2 = p->getNextLine(s);
    ASSERT_EQ(l2, s + 3);
    const char* l3 = p->getNextLine(l2);
    ASSERT_EQ(l3, s + 5);
    const char* l4 = p->getNextLine(l3);
    ASSERT_EQ(l4, s + 7);
    EXPECT_EQ(p->getNextLine(l4), nullptr);
    Held q("ends with newline\n");
    EXPECT_EQ(q->getNextLine(reinterpret_cast<const char*>(q->getData())), nullptr);
}

// The header scans stop at the end of the bytes: a program cut inside its keywords or its
// name reads only what is there.
TEST(FoFiType1, ScansStopAtTheEndOfTheProgram)
{
    std::string full =
        kHead + "/FontName /Abcdefgh def\n/Encoding 256 array\ndup 65 /A put\nreadonly def\n";
    for (size_t n = 0; n <= full.size(); ++n) {
        std::string part = full.substr(0, n);
        std::vector<char> exact(part.begin(), part.end());
        FoFiType1* p = FoFiType1::make(exact.data(), int(exact.size()));
        p->getName();
        p->getEncoding();
        delete p;
    }
    Held p(kHead + "/FontName /Abc");
    EXPECT_STREQ(p->getName(), "Abc");
}

TEST(FoFiType1, LoadReadsTheUrwFont)
{
    std::unique_ptr<FoFiType1> p(
        FoFiType1::load((kUrwType1Dir + "NimbusRoman-Regular.t1").c_str()));
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getName(), "NimbusRoman-Regular");
    EXPECT_EQ(p->getEncoding(), fofiType1StandardEncoding);
    EXPECT_EQ(FoFiType1::load("/nonexistent.t1"), nullptr);
}

} // namespace

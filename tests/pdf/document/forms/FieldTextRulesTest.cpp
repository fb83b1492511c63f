#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "pdf/document/Annot.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/forms/FieldDAString.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/XRef.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/forms/FormTestSupport.h"

namespace {

using formtest::FormDocument;
using formtest::FormDocumentSpec;

struct LineCase {
    const char* name;
    std::string text;
    int start;
    double fontSize;
    double wMax;
    int end;
    double width;
    int next;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class NextLineTest : public ::testing::TestWithParam<LineCase> { };

// Without a font every byte is half a unit wide.
TEST_P(NextLineTest, BreaksAsWritten)
{
    const LineCase& c = GetParam();
    GString text(c.text.data(), static_cast<int>(c.text.size()));
    int end = -1, next = -1;
    double width = -1;
    Annot::getNextLine(&text, c.start, nullptr, c.fontSize, c.wMax, &end, &width, &next);
    EXPECT_EQ(end, c.end);
    EXPECT_DOUBLE_EQ(width, c.width);
    EXPECT_EQ(next, c.next);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Lines, NextLineTest,
    ::testing::Values(LineCase{"BreaksAtTheLastSpace", "aaaa bbbb cccc dddd", 0, 1, 6, 9, 4.5, 10},
                      LineCase{"SecondLineToTheEnd", "aaaa bbbb cccc dddd", 10, 1, 6, 19, 4.5, 19},
                      LineCase{"CrLfEndsTheLine", "abc\r\ndef", 0, 1, 100, 3, 1.5, 5},
                      LineCase{"SpacesBeforeBreakStayOnTheLine", "abc  \ndef", 0, 1, 100, 5, 2.5,
                               6},
                      LineCase{"SpaceRunBacksOffToTheWord", "ab   cdef", 0, 1, 2.5, 2, 1, 5},
                      // No space to break at: the byte that went over the limit stays.
                      LineCase{"LongWordKeepsItsOverflow", "abcdefgh", 0, 1, 2, 5, 2.5, 5},
                      LineCase{"NegativeLimitTakesOneByte", "abc", 0, 1, -1, 1, 0.5, 1},
                      LineCase{"BlankLineMovesPastItsBreak", "\nabc", 0, 1, 10, 0, 0, 1}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A size that compares with nothing (NaN from arithmetic on hostile values) still moves on.
TEST(NextLineTest, NaNSizeStillMovesOn)
{
    GString text("abc");
    int end, next;
    double width;
    Annot::getNextLine(&text, 0, nullptr, kNaN, 10, &end, &width, &next);
    EXPECT_TRUE(std::isnan(width));
    EXPECT_EQ(end, 1);
    EXPECT_EQ(next, 1);
}

struct NumberCase {
    const char* name;
    const char* text;
    double value;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << c.name;
}

class DANumberTest : public ::testing::TestWithParam<NumberCase> { };

TEST_P(DANumberTest, ReadsPdfNumbersOnly)
{
    EXPECT_DOUBLE_EQ(FieldDAString::parseNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DANumberTest,
    ::testing::Values(NumberCase{"Integer", "12", 12}, NumberCase{"Decimal", "10.5", 10.5},
                      NumberCase{"Negative", "-3", -3}, NumberCase{"Plus", "+7", 7},
                      NumberCase{"LeadingPoint", ".5", 0.5},
                      NumberCase{"CommaEndsTheNumber", "1,5", 1},
                      NumberCase{"SecondPointEndsTheNumber", "1.2.3", 1.2},
                      NumberCase{"NoExponent", "1e3", 1}, NumberCase{"NoHex", "0x10", 0},
                      NumberCase{"NoNaN", "nan", 0}, NumberCase{"NoInfinity", "inf", 0},
                      NumberCase{"Empty", "", 0},
                      NumberCase{"TooLargeIsZero",
                                 "1000000000000000000000000000000000000000000000000000000000000000"
                                 "0000000000000000000000000000000000000000000000000000000000000000"
                                 "0000000000000000000000000000000000000000000000000000000000000000"
                                 "0000000000000000000000000000000000000000000000000000000000000000"
                                 "0000000000000000000000000000000000000000000000000000000000000000",
                                 0}),
    [](const ::testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

TEST(DAStringTest, FindsTheLastTfAndTm)
{
    struct Case {
        const char* da;
        int tf;
        int tm;
    };
    const Case cases[] = {
        {"/Helv 12 Tf 0 g", 0, -1},
        {"  /A 1 Tf\n/B 2 Tf\r1 0 0 1 5 5 Tm", 3, 6},
        {"1 0 0 1 5 5 Tm 1 0 0 1 6 6 Tm", -1, 7},
        {"0 0 Tm", -1, -1}, // too few operands before it to be a matrix
        {"Tf", -1, -1},
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        GString da(c.da);
        FieldDAString toks(&da);
        EXPECT_EQ(toks.getFontPos(), c.tf) << c.da;
        EXPECT_EQ(toks.getMatrixPos(), c.tm) << c.da;
    }
    FieldDAString none(nullptr);
    EXPECT_EQ(none.getNumTokens(), 0);
}

// Objects 20 on: a Parent chain, a loop, a self loop, a direct parent and an AcroForm with a
// parent of its own.
class FieldLookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FormDocumentSpec spec;
        spec.objects[20] = "<< /A 1 /Parent 21 0 R >>";
        spec.objects[21] = "<< /B 2 /Parent 22 0 R >>";
        spec.objects[22] = "<< /Parent 21 0 R >>";
        spec.objects[23] = "<< /Parent << /C 3 >> >>";
        spec.objects[24] = "<< /D 4 /Parent 25 0 R >>";
        spec.objects[25] = "<< /E 5 >>";
        spec.objects[26] = "<< /Parent 26 0 R >>";
        // A chain longer than any real form (the limit is 100 links), with Z only at its far
        // end.
        int last = 30 + 100 + 2;
        for (int i = 30; i < last; ++i) {
            spec.objects[i] = "<< /Parent " + std::to_string(i + 1) + " 0 R >>";
        }
        spec.objects[last] = "<< /Z 9 >>";
        doc.reset(new FormDocument(spec.objects));
        ASSERT_TRUE(doc->isOk());
    }
    void TearDown() override
    {
        for (Object& o : held) {
            o.free();
        }
    }
    Dict* dict(int num)
    {
        held.emplace_back();
        doc->getDoc()->getXRef()->fetch(num, 0, &held.back());
        return held.back().getDict();
    }

    std::unique_ptr<FormDocument> doc;
    std::vector<Object> held;
};

TEST_F(FieldLookupTest, FollowsParentsThenTheAcroForm)
{
    held.reserve(32);
    struct Case {
        int field;
        const char* key;
        int value; // -1: null
        const char* message;
    };
    const Case cases[] = {
        {20, "A", 1, nullptr},
        {20, "B", 2, nullptr},
        {20, "D", 4, "Loop in form field Parent chain"},
        {20, "E", 5, "Loop in form field Parent chain"},
        {20, "Z", -1, "Loop in form field Parent chain"},
        {23, "C", 3, nullptr},
        {26, "D", 4, "Loop in form field Parent chain"},
        {30, "Z", -1, "Form field Parent chain nested too deeply"},
    };
    for (const Case& c : cases) {
        ErrorCapture errors;
        Object obj;
        Annot::fieldLookup(dict(c.field), dict(24), c.key, &obj);
        if (c.value < 0) {
            EXPECT_TRUE(obj.isNull()) << c.field << c.key;
        } else {
            ASSERT_TRUE(obj.isInt()) << c.field << c.key;
            EXPECT_EQ(obj.getInt(), c.value) << c.field << c.key;
        }
        obj.free();
        if (c.message) {
            EXPECT_GE(errors.count(c.message), 1u) << c.field << c.key;
        } else {
            EXPECT_EQ(errors.count(), 0u) << c.field << c.key;
        }
    }
    Object obj;
    EXPECT_TRUE(Annot::fieldLookup(dict(20), nullptr, "D", &obj)->isNull());
    obj.free();
}

} // namespace

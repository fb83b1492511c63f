// The operator loop: the table, operand checks, the operand stack and the content objects.
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>

#include "tests/pdf/scan/interpreter/GfxTestSupport.h"

using gfxtest::GfxHarness;
using gfxtest::join;

namespace {

struct OperandCase {
    const char* name;
    const char* content;
    // Messages in order, joined by " | ".
    const char* messages;
    // Reports in order, joined by " | ".
    const char* events;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const OperandCase& c, std::ostream* os)
{
    *os << c.name;
}

class GfxOperandTable : public ::testing::TestWithParam<OperandCase> { };

TEST_P(GfxOperandTable, ChecksOperandsBeforeRunningTheOperator)
{
    const OperandCase& c = GetParam();
    GfxHarness h;
    h.run(c.content);
    EXPECT_EQ(join(h.messages()), c.messages);
    EXPECT_EQ(join(h.consumer.lines), c.events);
}

std::string thirtyFourNumbers()
{
    std::string s;
    for (int i = 0; i < 34; ++i) {
        s += "0 ";
    }
    return s;
}

const std::string kThirtyFour = thirtyFourNumbers();

const OperandCase kOperandCases[] = {
    {"ExtraOperandsBeforeMoveAreIgnored", "1 2 3 4 5 6 7 m 10 10 l S", "",
     "path S clip 1: M 6 7 L 10 10"},
    {"TooFewOperands", "5 m 0 0 l S",
     "Too few (1) args to 'm' operator | No current point in lineto", ""},
    {"TooManyForVariableCount", "1 2 3 4 5 sc", "Too many (5) args to 'sc' operator", ""},
    {"WrongTypeNamesIndexAndType", "/F1 /F2 Tf", "Arg #1 to 'Tf' operator is wrong type (Name)",
     ""},
    {"WrongTypeOfFirstOperand", "(a) 2 m", "Arg #0 to 'm' operator is wrong type (String)", ""},
    {"PropertiesTakeDictOrName", "/Tag << /A 1 >> BDC EMC /Tag /P1 DP /Tag 1 BDC",
     "Arg #1 to 'BDC' operator is wrong type (Integer)", ""},
    {"UnknownOperator", "foo", "Unknown operator 'foo'", ""},
    {"UnknownInsideCompatibilitySection", "BX foo BX bar EX baz EX", "", ""},
    {"EndCompatibilityWithoutBegin", "EX foo", "Unknown operator 'foo'", ""},
    {"LeftoverOperands", "0 0 m 1 2", "Leftover args in content stream", ""},
    {"StrokeColourInGray", "/DeviceGray CS 1 SC", "", ""},
    {"BooleanIsNotANumber", "true w", "Arg #0 to 'w' operator is wrong type (Boolean)", ""},
    {"IdAndEiOutsideAnImage", "ID EI", "Got 'ID' operator | Got 'EI' operator", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, GfxOperandTable, ::testing::ValuesIn(kOperandCases),
                         [](const ::testing::TestParamInfo<OperandCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GfxOperand, ThirtyThreeOperandsReachTheOperatorAndLaterOnesAreThrownAway)
{
    GfxHarness h;
    // 34 numbers before "SCN": one is thrown away, 33 reach the operator, which accepts that
    // many and then finds them wrong for a one-component space.
    h.run(kThirtyFour + "SCN");
    EXPECT_EQ(join(h.messages()),
              "Too many args in content stream | Incorrect number of arguments in 'SCN' command");
}

TEST(GfxOperand, TableIsSortedAndComplete)
{
    ASSERT_EQ(Gfx::numOps, 73);
    for (int i = 1; i < Gfx::numOps; ++i) {
        EXPECT_LT(std::strcmp(Gfx::opTab[i - 1].name, Gfx::opTab[i].name), 0) << Gfx::opTab[i].name;
    }
    for (int i = 0; i < Gfx::numOps; ++i) {
        EXPECT_EQ(Gfx::findOp(Gfx::opTab[i].name), &Gfx::opTab[i]);
    }
    EXPECT_EQ(Gfx::findOp("r"), nullptr);
    EXPECT_EQ(Gfx::findOp("ree"), nullptr);
    EXPECT_EQ(Gfx::findOp(""), nullptr);
    // Names an operator starts, or that differ from one in a single byte.
    for (const char* near : {"BDCx", "scnx", "rex", "Sc", "\xffm", "m\xff", "q\x01", "EM"}) {
        EXPECT_EQ(Gfx::findOp(near), nullptr) << near;
    }
}

TEST(GfxOperand, CheckArgRefusesUnknownTypes)
{
    Object n;
    n.initInt(3);
    EXPECT_TRUE(Gfx::checkArg(&n, tchkNum));
    EXPECT_TRUE(Gfx::checkArg(&n, tchkSCN));
    EXPECT_FALSE(Gfx::checkArg(&n, tchkNone));
    EXPECT_FALSE(Gfx::checkArg(&n, static_cast<TchkType>(42)));
}

// Content arrays: one element that is not a stream stops the whole content.
TEST(GfxContents, ArrayWithANonStreamRunsNothing)
{
    GfxHarness h;
    scantest::ScopedObject arr;
    arr->initArray(nullptr);
    Object elem;
    scantest::makeStream("<< >>", "0 0 m 1 1 l S", &elem);
    arr->arrayAdd(&elem);
    scantest::makeStream("<< >>", "0 0 m 2 2 l S", &elem);
    arr->arrayAdd(&elem);
    scantest::parseObj("<< /A 1 >>", &elem);
    arr->arrayAdd(&elem);
    h.gfx()->display(arr.get());
    EXPECT_EQ(join(h.messages()), "Weird page contents");
    EXPECT_TRUE(h.consumer.lines.empty());
}

TEST(GfxContents, StreamsOfAnArrayRunAsOneContent)
{
    GfxHarness h;
    scantest::ScopedObject arr;
    arr->initArray(nullptr);
    Object elem;
    // The operands of "l" are in the first stream, the operator in the second.
    scantest::makeStream("<< >>", "0 0 m 5 5", &elem);
    arr->arrayAdd(&elem);
    scantest::makeStream("<< >>", " l S", &elem);
    arr->arrayAdd(&elem);
    h.gfx()->display(arr.get());
    EXPECT_EQ(join(h.messages()), "");
    EXPECT_EQ(join(h.consumer.lines), "path S clip 1: M 0 0 L 5 5");
}

TEST(GfxContents, EmptyArrayAndOtherObjects)
{
    GfxHarness h;
    scantest::ScopedObject arr;
    arr->initArray(nullptr);
    h.gfx()->display(arr.get());
    EXPECT_EQ(h.errors.count(), 0u);

    scantest::ScopedObject dict;
    scantest::parseObj("<< /Length 3 >>", dict.get());
    h.gfx()->display(dict.get());
    EXPECT_EQ(join(h.messages()), "Weird page contents");
}

TEST(GfxContents, InlineImageDataIsNotReadAsOperators)
{
    GfxHarness h;
    // Binary data that would read as operators; the image is reported and the path after it runs.
    h.run("BI /W 2 /H 1 /BPC 8 /CS /G ID \x01S f\xff EI 0 0 m 3 3 l S");
    EXPECT_EQ(join(h.messages()), "");
    EXPECT_EQ(join(h.consumer.lines), "image 2x1 Inline | path S clip 1: M 0 0 L 3 3");
}

TEST(GfxContents, StateStackIsUnwoundAtTheEnd)
{
    GfxHarness h;
    // Unbalanced saves inside the content: the interpreter deletes them with itself (the
    // leak checker would see a lost state), and the caller's own pair still balances.
    h.gfx()->saveState();
    h.run("q q 2 w q");
    EXPECT_EQ(h.state()->lineWidth, 2);
    h.gfx()->restoreState();
    EXPECT_EQ(h.state()->lineWidth, 2);
    EXPECT_TRUE(h.state()->hasSaves());
}

} // namespace

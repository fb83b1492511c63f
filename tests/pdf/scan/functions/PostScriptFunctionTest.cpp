// Evaluation of PostScript calculator programs, with the messages met while they run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pdf/scan/functions/Function.h"
#include "pdf/scan/functions/PSStack.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/functions/ScanObjectSupport.h"

using namespace scantest;

namespace {

struct ProgramCase {
    const char* name;
    const char* program;
    std::vector<double> in;
    std::vector<double> out;
    const char* message; // the one message while running, or null for none
};

void PrintTo(const ProgramCase& c, std::ostream* os)
{
    *os << c.name;
}

std::unique_ptr<Function> program(const std::string& code, int inputs, int outputs)
{
    std::string dict = "<< /FunctionType 4 /Domain [";
    for (int i = 0; i < inputs; ++i) {
        dict += " -100000000000.0 100000000000.0";
    }
    dict += "] /Range [";
    for (int i = 0; i < outputs; ++i) {
        dict += " -100000000000.0 100000000000.0";
    }
    dict += "] >>";
    ScopedObject obj;
    makeStream(dict, code, obj.get());
    return std::unique_ptr<Function>(Function::parse(obj.get()));
}

class PostScriptProgram : public ::testing::TestWithParam<ProgramCase> { };

} // namespace

TEST_P(PostScriptProgram, GivesItsOutputs)
{
    const ProgramCase& c = GetParam();
    auto f = program(c.program, static_cast<int>(c.in.size()), static_cast<int>(c.out.size()));
    ASSERT_NE(f, nullptr);
    ErrorCapture errors;
    double in[32] = {}, out[32] = {};
    for (size_t i = 0; i < c.in.size(); ++i) {
        // Away from the domain minima, whose result the construction already cached.
        in[i] = c.in[i];
    }
    f->transform(in, out);
    for (size_t i = 0; i < c.out.size(); ++i) {
        EXPECT_NEAR(out[i], c.out[i], 1e-9) << "output " << i;
    }
    if (c.message) {
        EXPECT_EQ(errors.count(), 1u);
        EXPECT_EQ(errors.count(c.message), 1u);
    } else {
        EXPECT_EQ(errors.count(), 0u) << errors.all()[0].text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, PostScriptProgram,
    ::testing::Values(
        ProgramCase{"AddLeavesTheInput", "{ 2 3 add }", {0.5}, {5}, nullptr},
        ProgramCase{"PopUnderflows",
                    "{ pop }",
                    {0.5},
                    {0},
                    "Stack underflow in PostScript function"},
        ProgramCase{"RoundHalfUp", "{ pop 2.5 round }", {0.5}, {3}, nullptr},
        ProgramCase{"RoundHalfDownBelowZero", "{ pop -2.5 round }", {0.5}, {-3}, nullptr},
        ProgramCase{"TruncateTowardZero", "{ pop -1.7 truncate }", {0.5}, {-1}, nullptr},
        ProgramCase{"CviTowardZero", "{ pop -1.7 cvi }", {0.5}, {-1}, nullptr},
        ProgramCase{"Idiv", "{ pop 7 -2 idiv }", {0.5}, {-3}, nullptr},
        ProgramCase{"Mod", "{ pop 7 -2 mod }", {0.5}, {1}, nullptr},
        ProgramCase{"SinDegrees", "{ pop 90 sin }", {0.5}, {1}, nullptr},
        ProgramCase{"CosDegrees", "{ pop 180 cos }", {0.5}, {-1}, nullptr},
        ProgramCase{"AtanSecondQuadrant", "{ pop 1 -1 atan }", {0.5}, {135}, nullptr},
        ProgramCase{"AtanStraightDown", "{ pop -1 0 atan }", {0.5}, {270}, nullptr},
        ProgramCase{"AtanOrigin", "{ pop 0 0 atan }", {0.5}, {0}, nullptr},
        ProgramCase{"Roll31", "{ pop 1 2 3 3 1 roll }", {0.5}, {3, 1, 2}, nullptr},
        ProgramCase{"RollNegative", "{ pop 1 2 3 3 -1 roll }", {0.5}, {2, 3, 1}, nullptr},
        ProgramCase{"RollJZero", "{ pop 1 2 3 3 0 roll }", {0.5}, {1, 2, 3}, nullptr},
        ProgramCase{"RollNZero", "{ pop 1 2 3 0 1 roll }", {0.5}, {1, 2, 3}, nullptr},
        ProgramCase{"RollMoreThanTheStack", "{ pop 1 2 3 9 1 roll }", {0.5}, {1, 2, 3}, nullptr},
        ProgramCase{"RollSmallestInt",
                    "{ pop 1 2 3 3 -2147483648 roll }",
                    {0.5},
                    {3, 1, 2},
                    nullptr},
        ProgramCase{"IfTrue", "{ 0.5 gt { 7 } if }", {0.7}, {7}, nullptr},
        ProgramCase{"IfFalse", "{ dup 0.5 gt { pop 7 } if }", {0.2}, {0.2}, nullptr},
        ProgramCase{"IfelseThen", "{ 0.5 gt { 1 } { 2 } ifelse }", {0.7}, {1}, nullptr},
        ProgramCase{"IfelseElse", "{ 0.5 gt { 1 } { 2 } ifelse }", {0.2}, {2}, nullptr},
        ProgramCase{"NestedConditionals",
                    "{ dup 0.5 gt { 0.9 gt { 3 } { 2 } ifelse } { pop 1 } "
                    "ifelse }",
                    {0.7},
                    {2},
                    nullptr},
        ProgramCase{"RealExponentPart", "{ pop 1.5 }", {0.5}, {1.5}, nullptr},
        ProgramCase{"Comment", "{ % the input\n pop 4 }", {0.5}, {4}, nullptr},
        ProgramCase{"ExchDupIndexCopy",
                    "{ pop 1 2 exch dup 2 index 2 copy }",
                    {0.5},
                    {2, 1, 1, 2, 1, 2},
                    nullptr},
        ProgramCase{"BitshiftBothWays",
                    "{ pop 1 4 bitshift -16 -2 bitshift }",
                    {0.5},
                    {16, 1073741820},
                    nullptr},
        ProgramCase{"BooleanLogic",
                    "{ pop true false or { 1 } { 0 } ifelse 12 10 and 5 not }",
                    {0.5},
                    {1, 8, -6},
                    nullptr},
        ProgramCase{"Comparisons",
                    "{ pop 1 1.0 eq { 1 } { 0 } ifelse 2 3 ge { 1 } { 0 } ifelse }",
                    {0.5},
                    {1, 0},
                    nullptr},
        ProgramCase{"Exp", "{ pop 2 10 exp 100 log 1 ln }", {0.5}, {1024, 2, 0}, nullptr},
        ProgramCase{"TypeMismatch",
                    "{ pop true 1 add }",
                    {0.5},
                    {1},
                    "Type mismatch in PostScript function"},
        ProgramCase{"IdivByZero",
                    "{ pop 7 0 idiv }",
                    {0.5},
                    {0},
                    "Invalid integer division in PostScript function"},
        ProgramCase{"ModByZero",
                    "{ pop 7 0 mod }",
                    {0.5},
                    {0},
                    "Invalid integer division in PostScript function"},
        ProgramCase{"SmallestIntByMinusOne",
                    "{ pop -2147483648 -1 idiv }",
                    {0.5},
                    {0},
                    "Invalid integer division in PostScript function"},
        ProgramCase{"AddWraps", "{ pop 2147483647 1 add }", {0.5}, {-2147483648.0}, nullptr},
        ProgramCase{"MulWraps", "{ pop 65536 65536 mul }", {0.5}, {0}, nullptr},
        ProgramCase{"NegWraps", "{ pop -2147483648 neg }", {0.5}, {-2147483648.0}, nullptr},
        ProgramCase{"AbsWraps", "{ pop -2147483648 abs }", {0.5}, {-2147483648.0}, nullptr},
        ProgramCase{"CviSaturates", "{ cvi }", {1e10}, {2147483647.0}, nullptr},
        ProgramCase{"CviSaturatesBelow", "{ cvi }", {-1e10}, {-2147483648.0}, nullptr},
        ProgramCase{"IndexPastTheBottom",
                    "{ pop 1 5 index }",
                    {0.5},
                    {1},
                    "Stack underflow in PostScript function"},
        ProgramCase{"IndexNegative",
                    "{ pop 1 -1 index }",
                    {0.5},
                    {1},
                    "Stack underflow in PostScript function"},
        ProgramCase{"CopyNegative",
                    "{ pop 1 -1 copy }",
                    {0.5},
                    {1},
                    "Stack underflow in PostScript function"},
        ProgramCase{"CopyOverflow",
                    "{ pop 1 2 3 4 5 6 7 8 9 10 10 copy 10 copy 10 copy 10 copy "
                    "10 copy 10 copy 10 copy 10 copy 11 copy }",
                    {0.5},
                    {10},
                    "Stack overflow in PostScript function"}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

TEST(PostScriptFunction, EqualInputsGiveIdenticalOutputs)
{
    auto f = program("{ dup mul 3 add }", 1, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), 4);
    double in[32] = {1.5}, a[32] = {}, b[32] = {};
    f->transform(in, a);
    f->transform(in, b);
    EXPECT_EQ(a[0], 5.25);
    EXPECT_EQ(b[0], a[0]);
    std::unique_ptr<Function> copy(f->copy());
    f.reset();
    in[0] = 2;
    copy->transform(in, a);
    EXPECT_EQ(a[0], 7);
}

TEST(PostScriptFunction, OutputsAreClippedToTheRange)
{
    ScopedObject obj;
    makeStream("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1] >>", "{ 5 exch neg }", obj.get());
    std::unique_ptr<Function> f(Function::parse(obj.get()));
    ASSERT_NE(f, nullptr);
    double in[32] = {0.5}, out[32] = {};
    f->transform(in, out);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 0);
}

TEST(PostScriptFunction, DeepButAllowedNestingRuns)
{
    std::string code = "{";
    for (int i = 0; i < 90; ++i) {
        code += " true {";
    }
    code += " pop 9";
    for (int i = 0; i < 90; ++i) {
        code += " } if";
    }
    code += " }";
    auto f = program(code, 1, 1);
    ASSERT_NE(f, nullptr);
    double in[32] = {0.5}, out[32] = {};
    f->transform(in, out);
    EXPECT_EQ(out[0], 9);
}

TEST(PSStack, PushOnAFullStackDropsTheValue)
{
    PSStack stack;
    ErrorCapture errors;
    for (int i = 0; i < psStackSize; ++i) {
        stack.pushInt(i);
    }
    EXPECT_EQ(errors.count(), 0u);
    stack.pushReal(1.5);
    EXPECT_EQ(errors.count("Stack overflow in PostScript function"), 1u);
    EXPECT_EQ(stack.popInt(), psStackSize - 1);
    stack.index(0);
    EXPECT_EQ(stack.popInt(), psStackSize - 2);
}

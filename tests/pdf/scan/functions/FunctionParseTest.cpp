// Refusals of function objects, each with the one message that names the problem.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/scan/functions/Function.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/functions/ScanObjectSupport.h"

using namespace scantest;

namespace {

struct RefusalCase {
    const char* name;
    std::string dict;    // the object, or the stream's dictionary
    const char* data;    // stream data; null for a plain object
    const char* message; // the one expected message
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string domainOf(int numbers)
{
    std::string s = "[";
    for (int i = 0; i < numbers; ++i) {
        s += i % 2 ? " 1" : " 0";
    }
    return s + "]";
}

std::string deepPostScript(int depth)
{
    std::string s = "{";
    for (int i = 0; i < depth; ++i) {
        s += " true {";
    }
    for (int i = 0; i < depth; ++i) {
        s += " } if";
    }
    return s + " }";
}

class FunctionRefusal : public ::testing::TestWithParam<RefusalCase> { };

} // namespace

TEST_P(FunctionRefusal, IsRefusedWithItsMessage)
{
    const RefusalCase& c = GetParam();
    ScopedObject obj;
    if (c.data) {
        makeStream(c.dict, c.data, obj.get());
    } else {
        parseObj(c.dict, obj.get());
    }
    ErrorCapture errors;
    std::unique_ptr<Function> f(Function::parse(obj.get()));
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(errors.count(), 1u) << (errors.count() ? errors.all()[0].text : "");
    EXPECT_EQ(errors.all()[0].text, c.message);
    EXPECT_EQ(errors.all()[0].category, errSyntaxError);
    EXPECT_EQ(errors.all()[0].pos, -1);
}

const std::string kExp = "/FunctionType 2 /Domain [0 1] /N 1";
const std::string kSampled = "/FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 8";
const std::string kPS = "<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>";
const std::string kSub = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
const std::string kDeep1000 = deepPostScript(1000);
const std::string kSub2 = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0] /C1 [1 1] /N 1 >>";

INSTANTIATE_TEST_SUITE_P(
    Functions, FunctionRefusal,
    ::testing::Values(
        RefusalCase{"OtherName", "/Foo", nullptr, "Expected function dictionary or stream"},
        RefusalCase{"Number", "5", nullptr, "Expected function dictionary or stream"},
        RefusalCase{"NoType", "<< /Domain [0 1] >>", nullptr,
                    "Function type is missing or wrong type"},
        RefusalCase{"Type1", "<< /FunctionType 1 /Domain [0 1] >>", nullptr,
                    "Unimplemented function type (1)"},
        RefusalCase{"NoDomain", "<< /FunctionType 2 /N 1 >>", nullptr,
                    "Function is missing domain"},
        RefusalCase{"Domain66", "<< /FunctionType 4 /Domain " + domainOf(66) + " /Range [0 1] >>",
                    "{ }", "Functions with more than 32 inputs are unsupported"},
        RefusalCase{"DomainName", "<< /FunctionType 2 /Domain [0 /x] /N 1 >>", nullptr,
                    "Illegal value in function domain array"},
        RefusalCase{"Range66", "<< /FunctionType 4 /Domain [0 1] /Range " + domainOf(66) + " >>",
                    "{ }", "Functions with more than 32 outputs are unsupported"},
        RefusalCase{"RangeString", "<< " + kExp + " /Range [0 (1)] >>", nullptr,
                    "Illegal value in function range array"},
        RefusalCase{"SampledNoRange", "<< /FunctionType 0 /Domain [0 1] >>", "",
                    "Type 0 function is missing range"},
        RefusalCase{"SampledNotStream", "<< " + kSampled + " /Size [2] >>", nullptr,
                    "Type 0 function isn't a stream"},
        RefusalCase{"Sampled17Inputs",
                    "<< /FunctionType 0 /Domain " + domainOf(34) + " /Range [0 1] >>", "",
                    "Sampled functions with more than 16 inputs are unsupported"},
        RefusalCase{"SizeWrongLength", "<< " + kSampled + " /Size [2 2] >>", "",
                    "Function has missing or invalid size array"},
        RefusalCase{"SizeReal", "<< " + kSampled + " /Size [2.5] >>", "",
                    "Illegal value in function size array"},
        RefusalCase{"SizeZero", "<< " + kSampled + " /Size [0] >>", "",
                    "Illegal non-positive value in function size array"},
        RefusalCase{"BitsPerSample3",
                    "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 3 /Size [2] >>",
                    "\xff", "Function has missing or invalid BitsPerSample"},
        RefusalCase{"BitsPerSample64",
                    "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /BitsPerSample 64 /Size [2] >>",
                    "\xff", "Function has missing or invalid BitsPerSample"},
        RefusalCase{"SamplesPastInt",
                    "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1] /BitsPerSample 8 "
                    "/Size [65536 32768] >>",
                    "", "Sampled function has too many samples"},
        RefusalCase{"EncodeName", "<< " + kSampled + " /Size [2] /Encode [0 /a] >>", "\xff\xff",
                    "Illegal value in function encode array"},
        RefusalCase{"ExponentialTwoInputs", "<< /FunctionType 2 /Domain [0 1 0 1] /N 1 >>", nullptr,
                    "Exponential function with more than one input"},
        RefusalCase{"C0WrongLength", "<< " + kExp + " /Range [0 1] /C0 [0 0] >>", nullptr,
                    "Function's C0 array is wrong length"},
        RefusalCase{"NoC0TwoRanges", "<< " + kExp + " /Range [0 1 0 1] >>", nullptr,
                    "Function's C0 array is wrong length"},
        RefusalCase{"C1WrongLength", "<< " + kExp + " /C0 [0 0] /C1 [1] >>", nullptr,
                    "Function's C1 array is wrong length"},
        RefusalCase{"C1Name", "<< " + kExp + " /C1 [/x] >>", nullptr,
                    "Illegal value in function C1 array"},
        RefusalCase{"NoN", "<< /FunctionType 2 /Domain [0 1] >>", nullptr,
                    "Function has missing or invalid N"},
        RefusalCase{"StitchingNoFunctions", "<< /FunctionType 3 /Domain [0 1] >>", nullptr,
                    "Missing 'Functions' entry in stitching function"},
        RefusalCase{"StitchingEmptyFunctions",
                    "<< /FunctionType 3 /Domain [0 1] /Functions [] /Bounds [] /Encode [] >>",
                    nullptr, "Missing or invalid 'Bounds' entry in stitching function"},
        RefusalCase{"StitchingIncompatible",
                    "<< /FunctionType 3 /Domain [0 1] /Functions [" + kSub + kSub2 +
                        "] /Bounds [0.5] /Encode [0 1 0 1] >>",
                    nullptr, "Incompatible subfunctions in stitching function"},
        RefusalCase{"StitchingBoundsName",
                    "<< /FunctionType 3 /Domain [0 1] /Functions [" + kSub + kSub +
                        "] /Bounds [/a] /Encode [0 1 0 1] >>",
                    nullptr, "Invalid type in 'Bounds' array in stitching function"},
        RefusalCase{"StitchingShortEncode",
                    "<< /FunctionType 3 /Domain [0 1] /Functions [" + kSub +
                        "] /Bounds [] /Encode [0] >>",
                    nullptr, "Missing or invalid 'Encode' entry in stitching function"},
        RefusalCase{
            "StitchingBadSub",
            "<< /FunctionType 3 /Domain [0 1] /Functions [/Foo] /Bounds [] /Encode [0 1] >>",
            nullptr, "Expected function dictionary or stream"},
        RefusalCase{"PostScriptNoRange", "<< /FunctionType 4 /Domain [0 1] >>", "{ }",
                    "Type 4 function is missing range"},
        RefusalCase{"PostScriptNotStream", kPS, nullptr, "Type 4 function isn't a stream"},
        RefusalCase{"PostScriptNoBrace", kPS, "2 3 add",
                    "Expected '{' at start of PostScript function"},
        RefusalCase{"IfWithTwoBlocks", kPS, "{ true {1} {2} if }",
                    "Got 'if' operator with two blocks in PostScript function"},
        RefusalCase{"IfelseWithOneBlock", kPS, "{ true {1} ifelse }",
                    "Got 'ifelse' operator with one block in PostScript function"},
        RefusalCase{"BlockWithoutOperator", kPS, "{ true {1} pop }",
                    "Expected if/ifelse operator in PostScript function"},
        RefusalCase{"UnknownOperator", kPS, "{ 1 frobnicate }",
                    "Unknown operator 'frobnicate' in PostScript function"},
        RefusalCase{"MissingClosingBrace", kPS, "{ 1 2 add",
                    "Unknown operator '\xff' in PostScript function"},
        RefusalCase{"ExponentInteger", kPS, "{ pop 1e5 }",
                    "Unknown operator 'e5' in PostScript function"},
        RefusalCase{"ExponentReal", kPS, "{ pop 1.5e2 }",
                    "Unknown operator 'e2' in PostScript function"},
        RefusalCase{"Nesting1000", kPS, kDeep1000.c_str(),
                    "PostScript function nested too deeply"}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(FunctionParse, IdentityCopiesAll32Values)
{
    ScopedObject obj;
    parseObj("/Identity", obj.get());
    std::unique_ptr<Function> f(Function::parse(obj.get()));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getType(), -1);
    EXPECT_EQ(f->getInputSize(), 32);
    EXPECT_EQ(f->getOutputSize(), 32);
    double in[32], out[32] = {};
    for (int i = 0; i < 32; ++i) {
        in[i] = i * 0.5 - 3;
    }
    f->transform(in, out);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(out[i], in[i]) << i;
    }
}

TEST(FunctionParse, DomainOf65NumbersGives32Inputs)
{
    ScopedObject obj;
    makeStream("<< /FunctionType 4 /Domain " + domainOf(65) + " /Range [0 1] >>", "{ }", obj.get());
    std::unique_ptr<Function> f(Function::parse(obj.get()));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getInputSize(), 32);
}

namespace {

// A stitching function whose innermost exponential function lies leafDepth levels below it.
std::string stitchingChain(int leafDepth)
{
    std::string f = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [2] /N 1 >>";
    for (int i = 0; i < leafDepth; ++i) {
        f = "<< /FunctionType 3 /Domain [0 1] /Functions [" + f + "] /Bounds [] /Encode [0 1] >>";
    }
    return f;
}

} // namespace

TEST(FunctionParse, StitchingNestsEightLevelsButNotNine)
{
    ScopedObject eight, nine;
    parseObj(stitchingChain(8), eight.get());
    parseObj(stitchingChain(9), nine.get());
    ErrorCapture errors;
    std::unique_ptr<Function> ok(Function::parse(eight.get()));
    ASSERT_NE(ok, nullptr);
    double in[32] = {0.25}, out[32] = {};
    ok->transform(in, out);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    EXPECT_EQ(errors.count(), 0u);

    std::unique_ptr<Function> refused(Function::parse(nine.get()));
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.count("Loop detected in function objects"), 1u);
}

TEST(FunctionParse, SharedSubFunctionsCannotMultiplyWithoutBound)
{
    // Each level's 20 entries are one shared dictionary, as one indirect object named 20 times
    // would be: eight levels would name 20^8 functions; the walk stops after a few thousand.
    Object f;
    parseObj("<< /FunctionType 2 /Domain [0 1] /N 1 >>", &f);
    std::string bounds, encode;
    for (int i = 0; i < 20; ++i) {
        encode += " 0 1";
        if (i) {
            bounds += " " + std::to_string(i / 20.0);
        }
    }
    for (int level = 0; level < 8; ++level) {
        Object funcs, elem, next;
        funcs.initArray(nullptr);
        for (int i = 0; i < 20; ++i) {
            funcs.arrayAdd(f.copy(&elem));
        }
        f.free();
        parseObj("<< /FunctionType 3 /Domain [0 1] /Bounds [" + bounds + "] /Encode [" + encode +
                     "] >>",
                 &next);
        next.dictAdd(copyString("Functions"), &funcs);
        f = next;
    }
    ErrorCapture errors;
    std::unique_ptr<Function> func(Function::parse(&f));
    f.free();
    EXPECT_EQ(func, nullptr);
    EXPECT_EQ(errors.count(), 1u);
    EXPECT_EQ(errors.count("Too many function objects"), 1u);
}

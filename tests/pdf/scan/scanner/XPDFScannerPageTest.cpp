// Hand-written pages run through the interpreter and the scanner: the events a page parser
// sees for paths, clips, dashes, opacity, non-marking colour, pattern fills and "gs".
#include <gtest/gtest.h>

#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"

namespace {

struct PageCase {
    const char* name;
    std::string content;
    std::vector<std::string> expected;
    ScanDetail detail = ScanDetail::Plain;
    std::string resources = "<< >>";
    std::vector<std::string> objects = {};
    // A message error() must report while the page runs ("" for none expected).
    std::string message = "";
};

void PrintTo(const PageCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string caseName(const testing::TestParamInfo<PageCase>& info)
{
    return info.param.name;
}

class ScannerPage : public testing::TestWithParam<PageCase> { };

TEST_P(ScannerPage, ReportsExpectedEvents)
{
    const PageCase& c = GetParam();
    ErrorCapture errors;
    int result = 0;
    std::vector<std::string> lines =
        scanLines(c.content, c.detail, c.resources, c.objects, &result);
    EXPECT_EQ(result, kXPDFScanDone);
    EXPECT_EQ(lines, c.expected);
    if (!c.message.empty()) {
        EXPECT_EQ(errors.count(c.message), 1u) << "missing message: " << c.message;
    }
}

// Right-angled paths are split into their subpaths unless that would change what is painted.
const PageCase kSplitting[] = {
    {"TwoRectsSameOrientationSplit",
     "0 0 100 100 re 200 0 100 100 re f",
     {"path F 0 0 100 100", "path F 200 0 300 100"}},
    {"OppositeOrientationsNonZeroWhole",
     "0 0 100 100 re 200 0 m 200 100 l 300 100 l 300 0 l h f",
     {"path F 0 0 300 100"}},
    {"OppositeOrientationsEvenOddSplit",
     "0 0 100 100 re 200 0 m 200 100 l 300 100 l 300 0 l h f*",
     {"path FE 0 0 100 100", "path FE 200 0 300 100"}},
    {"SingleStrokedRectOneEvent", "0 0 100 100 re S", {"path S 0 0 100 100"}},
    {"TwoStrokedRectsSplit",
     "0 0 100 100 re 200 0 100 100 re S",
     {"path S 0 0 100 100", "path S 200 0 300 100"}},
    {"FiveWideNeverSplit", "0 0 5 10 re 0 20 5 10 re f", {"path F 0 0 5 30"}},
    {"StrokeAndFillNeverSplit", "0 0 100 100 re 200 0 100 100 re B", {"path SF 0 0 300 100"}},
    {"DiagonalSegmentWhole",
     "0 0 m 100 100 l 100 0 l h 200 0 100 100 re f",
     {"path F 0 0 300 100"}},
    {"CurveWhole",
     "0 0 m 0 50 50 100 100 100 c 100 0 l h 200 0 100 100 re f",
     {"path F 0 0 300 100"}},
};
INSTANTIATE_TEST_SUITE_P(Splitting, ScannerPage, testing::ValuesIn(kSplitting), caseName);

// What the operand checks let through reaches the scanner; what they refuse does not.
const PageCase kOperands[] = {
    {"SevenNumbersBeforeMoveUseLastTwo", "1 2 3 4 5 10 20 m 100 200 l S", {"path S 10 20 100 200"}},
    {"MoveWithOneNumberChangesNothing",
     "0 0 m 5 m 100 0 l S",
     {"path S 0 0 100 0"},
     ScanDetail::Plain,
     "<< >>",
     {},
     "Too few (1) args to 'm' operator"},
    {"WrongTypeOperandRefused",
     "0 0 m /x 100 l 50 50 l S",
     {"path S 0 0 50 50"},
     ScanDetail::Plain,
     "<< >>",
     {},
     "Arg #0 to 'l' operator is wrong type (Name)"},
    {"ScWithFiveNumbersTooMany",
     "0.5 g 1 2 3 4 5 sc 0 0 10 10 re f",
     {"path F 0 0 10 10 fill 128,128,128 stroke 0,0,0"},
     ScanDetail::Color,
     "<< >>",
     {},
     "Too many (5) args to 'sc' operator"},
    {"UnknownOperatorReported",
     "0 0 10 10 re foo f",
     {"path F 0 0 10 10"},
     ScanDetail::Plain,
     "<< >>",
     {},
     "Unknown operator 'foo'"},
    {"UnknownOperatorSilentInsideBX", "BX 0 0 10 10 re foo f EX", {"path F 0 0 10 10"}},
    {"LeftoverArgs",
     "0 0 10 10 re f 1 2",
     {"path F 0 0 10 10"},
     ScanDetail::Plain,
     "<< >>",
     {},
     "Leftover args in content stream"},
    {"GrayAboveOneClamped",
     "1.5 g 0 0 10 10 re f",
     {"path F 0 0 10 10 fill 255,255,255 stroke 0,0,0"},
     ScanDetail::Color},
    {"RgbFill",
     "1 0 0 rg 0 0 1 RG 0 0 10 10 re B",
     {"path SF 0 0 10 10 fill 255,0,0 stroke 0,0,255"},
     ScanDetail::Color},
    {"LinetoWithoutCurrentPoint",
     "BT 10 10 l ET 0 0 10 10 re f",
     {"path F 0 0 10 10"},
     ScanDetail::Plain,
     "<< >>",
     {},
     "No current point in lineto"},
    {"QWithoutqKeepsState",
     "Q 0.5 g Q 0 0 10 10 re f",
     {"path F 0 0 10 10 fill 128,128,128 stroke 0,0,0"},
     ScanDetail::Color},
};
INSTANTIATE_TEST_SUITE_P(Operands, ScannerPage, testing::ValuesIn(kOperands), caseName);

// "W n" keeps its path in the state's clip ring; "W* f" clips without entering it.
const PageCase kClips[] = {
    {"ClipWithEndPathEntersRing",
     "0 0 100 100 re W n 10 10 50 50 re f",
     {"path F 10 10 60 60 clips 1"},
     ScanDetail::Clip},
    {"EvenOddClipWithFillDoesNotEnterRing",
     "0 0 100 100 re W* f 10 10 50 50 re f",
     {"path F 0 0 100 100 clips 0", "path F 10 10 60 60 clips 0"},
     ScanDetail::Clip},
    {"ClipRestoredWithState",
     "q 0 0 100 100 re W n Q 10 10 50 50 re f",
     {"path F 10 10 60 60 clips 0"},
     ScanDetail::Clip},
    {"StrokeOfEmptyPathKeepsPendingClip",
     "W S 0 0 100 100 re n 10 10 50 50 re f",
     {"path F 10 10 60 60 clips 1"},
     ScanDetail::Clip},
};
INSTANTIATE_TEST_SUITE_P(Clips, ScannerPage, testing::ValuesIn(kClips), caseName);

const PageCase kDashes[] = {
    {"DashArrayAndPhase",
     "[3 2] 1 d 2 w 0 0 m 100 0 l S",
     {"path S 0 0 100 0 w 2 dash [3 2] 1"},
     ScanDetail::Dash},
    {"EmptyDashIsSolid",
     "[3 2] 1 d [] 0 d 0 0 m 100 0 l S",
     {"path S 0 0 100 0 w 1 dash [] 0"},
     ScanDetail::Dash},
    {"DashFromExtGState",
     "/G gs 0 0 m 100 0 l S",
     {"path S 0 0 100 0 w 4 dash [6 1] 2"},
     ScanDetail::Dash,
     "<< /ExtGState << /G << /LW 4 /D [[6 1] 2] >> >> >>"},
};
INSTANTIATE_TEST_SUITE_P(Dashes, ScannerPage, testing::ValuesIn(kDashes), caseName);

const char* const kOpacityResources =
    "<< /ExtGState << /Clear << /ca 0.005 /CA 0.005 >> /FillClear << /ca 0.005 >> "
    "/StrokeClear << /CA 0.005 >> /High << /ca 1.7 >> /Low << /ca -0.2 >> >> >>";

// Invisible paints are dropped; a path that is still visible in one of its paints is kept.
const PageCase kOpacity[] = {
    {"TransparentFillDropped",
     "/FillClear gs 0 0 100 100 re f",
     {},
     ScanDetail::Opacity,
     kOpacityResources},
    {"TransparentFillStrokeKept",
     "/FillClear gs 0 0 100 100 re S",
     {"path S 0 0 100 100 ca 0.005 CA 1 form 1"},
     ScanDetail::Opacity,
     kOpacityResources},
    {"TransparentStrokeDropped",
     "/StrokeClear gs 0 0 100 100 re S",
     {},
     ScanDetail::Opacity,
     kOpacityResources},
    {"TransparentStrokeWithVisibleFillKept",
     "/StrokeClear gs 0 0 100 100 re B",
     {"path SF 0 0 100 100 ca 1 CA 0.005 form 1"},
     ScanDetail::Opacity,
     kOpacityResources},
    {"BothTransparentDropped",
     "/Clear gs 0 0 100 100 re B",
     {},
     ScanDetail::Opacity,
     kOpacityResources},
    {"OpacityAboveOneClamped",
     "/High gs 0 0 100 100 re f",
     {"path F 0 0 100 100 ca 1 CA 1 form 1"},
     ScanDetail::Opacity,
     kOpacityResources},
    {"NegativeOpacityClampedAndDropped",
     "/Low gs 0 0 100 100 re f",
     {},
     ScanDetail::Opacity,
     kOpacityResources},
};
INSTANTIATE_TEST_SUITE_P(Opacity, ScannerPage, testing::ValuesIn(kOpacity), caseName);

const char* const kNoneResources =
    "<< /ColorSpace << /None [/Separation /None /DeviceGray << /FunctionType 2 /Domain [0 1] "
    "/C0 [1] /C1 [0] /N 1 >>] >> >>";

// A /None colour space marks nothing; each paint looks at its own space.
const PageCase kNonMarking[] = {
    {"NoneFillDropped", "/None cs 1 sc 0 0 100 100 re f", {}, ScanDetail::Plain, kNoneResources},
    {"NoneFillStrokeOnlyReported",
     "/None cs 1 sc 0 0 100 100 re S",
     {"path S 0 0 100 100"},
     ScanDetail::Plain,
     kNoneResources},
    {"NoneStrokeDropped", "/None CS 1 SC 0 0 100 100 re S", {}, ScanDetail::Plain, kNoneResources},
    {"NoneFillOfFillStrokeLeavesStroke",
     "/None cs 1 sc 0 0 100 100 re B",
     {"path S 0 0 100 100"},
     ScanDetail::Plain,
     kNoneResources},
    {"NoneStrokeOfFillStrokeLeavesFill",
     "/None CS 1 SC 0 0 100 100 re B",
     {"path F 0 0 100 100"},
     ScanDetail::Plain,
     kNoneResources},
    {"NoneBothDropped",
     "/None cs /None CS 0 0 100 100 re B",
     {},
     ScanDetail::Plain,
     kNoneResources},
};
INSTANTIATE_TEST_SUITE_P(NonMarking, ScannerPage, testing::ValuesIn(kNonMarking), caseName);

const char* const kPatternResources = "<< /Pattern << /P 3 0 R >> >>";
const std::vector<std::string> kPatternObjects = {
    "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 100 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>"};

// A pattern fill leaves the plain event and reaches the pattern event.
const PageCase kPatterns[] = {
    {"FillStrokeWithPatternFillSplitsInTwo",
     "/Pattern cs /P scn 0 0 100 100 re B",
     {"path S 0 0 100 100", "pattern F 0 0 100 100"},
     ScanDetail::Plain,
     kPatternResources,
     kPatternObjects},
    {"PatternFill",
     "/Pattern cs /P scn 0 0 100 100 re 200 0 100 100 re f",
     {"pattern F 0 0 300 100"},
     ScanDetail::Plain,
     kPatternResources,
     kPatternObjects},
    {"PatternFillTransparentDropped",
     "/T gs /Pattern cs /P scn 0 0 100 100 re f",
     {},
     ScanDetail::Plain,
     "<< /Pattern << /P 3 0 R >> /ExtGState << /T << /ca 0.005 >> >> >>",
     kPatternObjects},
};
INSTANTIATE_TEST_SUITE_P(Patterns, ScannerPage, testing::ValuesIn(kPatterns), caseName);

const char* const kGsResources =
    "<< /ExtGState << /Half << /ca 0.6 >> /Mask << /SMask << /S /Luminosity /G 3 0 R >> >> "
    "/OP << /OP true >> /TR << /TR << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >> >> "
    "/TRId << /TR /Identity >> /TRBad << /TR [1 2 3] >> >> >>";
const std::vector<std::string> kGsObjects = {
    "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Group << /S /Transparency >> "
    "/Length 0 >>\nstream\n\nendstream"};

// "gs" entries as the page parsers see them in the state of the next event.
const PageCase kGs[] = {
    {"SoftMaskHalvesFillOpacity",
     "/Half gs /Mask gs 0 0 100 100 re f",
     {"path F 0 0 100 100 ca 0.3 CA 1 form 1"},
     ScanDetail::Opacity,
     kGsResources,
     kGsObjects},
    {"SoftMaskTwiceDoesNotCompound",
     "/Half gs /Mask gs /Mask gs 0 0 100 100 re f",
     {"path F 0 0 100 100 ca 0.3 CA 1 form 1"},
     ScanDetail::Opacity,
     kGsResources,
     kGsObjects},
    {"SoftMaskLeavesFullOpacity",
     "/Mask gs 0 0 100 100 re f",
     {"path F 0 0 100 100 ca 1 CA 1 form 1"},
     ScanDetail::Opacity,
     kGsResources,
     kGsObjects},
    {"OverprintWithoutFillEntrySetsBoth",
     "/OP gs 0 0 100 100 re f",
     {"path F 0 0 100 100 op 1 OP 1 tr 0"},
     ScanDetail::State,
     kGsResources,
     kGsObjects},
    {"TransferFunction",
     "/TR gs 0 0 100 100 re f",
     {"path F 0 0 100 100 op 0 OP 0 tr 1"},
     ScanDetail::State,
     kGsResources,
     kGsObjects},
    {"TransferIdentityClears",
     "/TR gs /TRId gs 0 0 100 100 re f",
     {"path F 0 0 100 100 op 0 OP 0 tr 0"},
     ScanDetail::State,
     kGsResources,
     kGsObjects},
    {"TransferBadArrayKeeps",
     "/TR gs /TRBad gs 0 0 100 100 re f",
     {"path F 0 0 100 100 op 0 OP 0 tr 1"},
     ScanDetail::State,
     kGsResources,
     kGsObjects,
     "Invalid transfer function in ExtGState"},
    {"UnknownExtGState",
     "/Nope gs 0 0 100 100 re f",
     {"path F 0 0 100 100 op 0 OP 0 tr 0"},
     ScanDetail::State,
     kGsResources,
     kGsObjects,
     "ExtGState 'Nope' is unknown"},
};
INSTANTIATE_TEST_SUITE_P(ExtGState, ScannerPage, testing::ValuesIn(kGs), caseName);

} // namespace

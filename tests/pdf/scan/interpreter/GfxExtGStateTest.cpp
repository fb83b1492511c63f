// The "gs" operator: each entry of a parameter dictionary and the soft mask.
#include <gtest/gtest.h>

#include <ostream>

#include "pdf/scan/functions/Function.h"
#include "tests/pdf/scan/interpreter/GfxTestSupport.h"

using gfxtest::GfxHarness;
using gfxtest::join;
using gfxtest::num;

namespace {

#define GFX_FN "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"

const char* const kExtGStates =
    "<< /ExtGState << "
    "/Ca17 << /ca 1.7 >> "
    "/CaNeg << /ca -0.2 /CA 0.25 >> "
    "/Ca06 << /ca 0.6 >> "
    "/OPOnly << /OP true >> "
    "/OPBoth << /op false /OP true >> "
    "/OPM << /OPM 1 /SA true >> "
    "/Line << /LW 3 /LC 1 /LJ 2 /ML 4 /D [[2 1] 0.5] /FL 2.9 >> "
    "/BadDash << /D [[2 1]] /LW (x) >> "
    "/Blend << /BM /Multiply >> "
    "/BlendArray << /BM [/Nope /Screen] >> "
    "/BadBlend << /BM /Nope >> "
    "/TRIdentity << /TR /Identity >> "
    "/TRFunc << /TR " GFX_FN " >> "
    "/TRFour << /TR [" GFX_FN " " GFX_FN " " GFX_FN " " GFX_FN "] >> "
    "/TRThree << /TR [" GFX_FN " " GFX_FN " " GFX_FN "] >> "
    "/TRBadElement << /TR [" GFX_FN " " GFX_FN " 5 " GFX_FN "] >> "
    "/TR2First << /TR2 /Default /TR " GFX_FN " >> "
    "/Mask << /SMask << /S /Luminosity >> >> "
    "/MaskCa << /ca 0.6 /SMask << /S /Luminosity >> >> "
    "/MaskNoGroup << /SMask << /S /Luminosity >> >> "
    "/MaskNoBBox << /SMask << /S /Luminosity >> >> "
    "/MaskFormType << /SMask << /S /Luminosity >> >> "
    "/MaskBadTR << /SMask << /S /Luminosity /TR << /FunctionType 2 /Domain [0 1] /C0 [0 0] "
    "/C1 [1 1] /N 1 >> >> >> "
    "/MaskNone << /SMask /None >> "
    "/MaskBad << /SMask 5 >> "
    "/Wrong 5 "
    ">> >>";

#undef GFX_FN

// The harness with the soft-mask group streams added.
void addMaskStreams(GfxHarness& h)
{
    const std::string group = "/Group << /S /Transparency /CS /DeviceRGB /I true >>";
    h.addStream({"ExtGState", "Mask", "SMask"}, "G", "<< " + group + " /BBox [0 0 1 1] >>", "");
    h.addStream({"ExtGState", "MaskCa", "SMask"}, "G", "<< " + group + " /BBox [0 0 1 1] >>", "");
    h.addStream({"ExtGState", "MaskNoGroup", "SMask"}, "G", "<< /BBox [0 0 1 1] >>", "");
    h.addStream({"ExtGState", "MaskNoBBox", "SMask"}, "G", "<< " + group + " >>", "");
    h.addStream({"ExtGState", "MaskFormType", "SMask"}, "G",
                "<< " + group + " /FormType 2 /BBox [0 0 1 1] >>", "");
    h.addStream({"ExtGState", "MaskBadTR", "SMask"}, "G", "<< " + group + " /BBox [0 0 1 1] >>",
                "");
}

std::string summary(GfxState* s)
{
    int transfers = 0;
    for (Function* f : s->transfer) {
        transfers += f ? 1 : 0;
    }
    std::string dash;
    for (int i = 0; i < s->lineDashLength; ++i) {
        dash += (i ? " " : "") + num(s->lineDash[i]);
    }
    return "ca " + num(s->fillOpacity) + " CA " + num(s->strokeOpacity) + " op " +
           std::to_string(s->fillOverprint) + " OP " + std::to_string(s->strokeOverprint) +
           " opm " + std::to_string(s->overprintMode) + " sa " + std::to_string(s->strokeAdjust) +
           " w " + num(s->lineWidth) + " cap " + std::to_string(s->lineCap) + " join " +
           std::to_string(s->lineJoin) + " miter " + num(s->miterLimit) + " dash [" + dash + "] " +
           num(s->lineDashStart) + " flat " + std::to_string(s->flatness) + " bm " +
           std::to_string(s->blendMode) + " tr " + std::to_string(transfers);
}

struct GsCase {
    const char* name;
    const char* content;
    const char* summary;
    const char* messages;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const GsCase& c, std::ostream* os)
{
    *os << c.name;
}

class GfxExtGStateTable : public ::testing::TestWithParam<GsCase> { };

TEST_P(GfxExtGStateTable, AppliesTheDictionary)
{
    const GsCase& c = GetParam();
    GfxHarness h(kExtGStates);
    addMaskStreams(h);
    h.run(c.content);
    EXPECT_EQ(summary(h.state()), c.summary);
    EXPECT_EQ(join(h.messages()), c.messages);
}

#define GFX_REST " w 1 cap 0 join 0 miter 10 dash [] 0 flat 1 bm 0 tr 0"

const GsCase kGsCases[] = {
    {"OpacityClampedAboveOne", "0.5 g /Ca17 gs", "ca 1 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"OpacityClampedBelowZero", "/CaNeg gs", "ca 0 CA 0.25 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"StrokeOverprintAlsoSetsFill", "/OPOnly gs", "ca 1 CA 1 op 1 OP 1 opm 0 sa 0" GFX_REST, ""},
    {"FillOverprintGivenApart", "/OPBoth gs", "ca 1 CA 1 op 0 OP 1 opm 0 sa 0" GFX_REST, ""},
    {"OverprintModeAndAdjust", "/OPM gs", "ca 1 CA 1 op 0 OP 0 opm 1 sa 1" GFX_REST, ""},
    {"LineEntries", "/Line gs",
     "ca 1 CA 1 op 0 OP 0 opm 0 sa 0 w 3 cap 1 join 2 miter 4 dash [2 1] 0.5 flat 2 bm 0 tr 0", ""},
    {"DashOfWrongShapeIgnored", "/BadDash gs", "ca 1 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"BlendMode", "/Blend gs",
     "ca 1 CA 1 op 0 OP 0 opm 0 sa 0 w 1 cap 0 join 0 miter 10 dash [] 0 flat 1 bm 1 tr 0", ""},
    {"BlendModeArray", "/BlendArray gs",
     "ca 1 CA 1 op 0 OP 0 opm 0 sa 0 w 1 cap 0 join 0 miter 10 dash [] 0 flat 1 bm 2 tr 0", ""},
    {"UnknownBlendMode", "/Blend gs /BadBlend gs",
     "ca 1 CA 1 op 0 OP 0 opm 0 sa 0 w 1 cap 0 join 0 miter 10 dash [] 0 flat 1 bm 1 tr 0",
     "Invalid blend mode in ExtGState"},
    {"TransferFunction", "/TRFunc gs",
     "ca 1 CA 1 op 0 OP 0 opm 0 sa 0 w 1 cap 0 join 0 miter 10 dash [] 0 flat 1 bm 0 tr 1", ""},
    {"FourTransferFunctions", "/TRFour gs",
     "ca 1 CA 1 op 0 OP 0 opm 0 sa 0 w 1 cap 0 join 0 miter 10 dash [] 0 flat 1 bm 0 tr 4", ""},
    {"IdentityClearsTransfer", "/TRFour gs /TRIdentity gs",
     "ca 1 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"TransferArrayOfThree", "/TRFunc gs /TRThree gs",
     "ca 1 CA 1 op 0 OP 0 opm 0 sa 0 w 1 cap 0 join 0 miter 10 dash [] 0 flat 1 bm 0 tr 1",
     "Invalid transfer function in ExtGState"},
    {"TR2BeforeTR", "/TRFour gs /TR2First gs", "ca 1 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"SoftMaskHalvesFillOpacity", "/Ca06 gs /Mask gs", "ca 0.3 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST,
     ""},
    {"SoftMaskTwiceHalvesOnce", "/Ca06 gs /Mask gs /Mask gs",
     "ca 0.3 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"SameDictionaryTwice", "/MaskCa gs /MaskCa gs", "ca 0.3 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST,
     ""},
    {"SoftMaskAfterSaveAndRestore", "/Ca06 gs /Mask gs q /Mask gs Q /Mask gs",
     "ca 0.3 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"NewOpacityHalvedAgain", "/MaskCa gs /Ca06 gs /Mask gs",
     "ca 0.3 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"SoftMaskLeavesFullOpacity", "/Mask gs", "ca 1 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"SoftMaskWithoutGroup", "/Ca06 gs /MaskNoGroup gs",
     "ca 0.6 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, "Invalid soft mask in ExtGState - missing group"},
    {"SoftMaskWithoutBBox", "/Ca06 gs /MaskNoBBox gs", "ca 0.6 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST,
     "Bad form bounding box"},
    {"SoftMaskOfOtherFormType", "/Ca06 gs /MaskFormType gs",
     "ca 0.3 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, "Unknown form type"},
    {"SoftMaskTransferOfTwoOutputs", "/Ca06 gs /MaskBadTR gs",
     "ca 0.3 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST,
     "Invalid transfer function in soft mask in ExtGState"},
    {"SoftMaskNone", "/Ca06 gs /MaskNone gs", "ca 0.6 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST, ""},
    {"SoftMaskOfWrongType", "/MaskBad gs", "ca 1 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST,
     "Invalid soft mask in ExtGState"},
    {"WrongType", "/Wrong gs", "ca 1 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST,
     "ExtGState 'Wrong' is wrong type"},
    {"Unknown", "/Missing gs", "ca 1 CA 1 op 0 OP 0 opm 0 sa 0" GFX_REST,
     "ExtGState 'Missing' is unknown"},
};

#undef GFX_REST

INSTANTIATE_TEST_SUITE_P(Cases, GfxExtGStateTable, ::testing::ValuesIn(kGsCases),
                         [](const ::testing::TestParamInfo<GsCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GfxExtGState, BadTransferArrayElementChangesNothing)
{
    GfxHarness h(kExtGStates);
    h.run("/TRFunc gs /TRBadElement gs");
    int transfers = 0;
    for (Function* f : h.state()->transfer) {
        transfers += f ? 1 : 0;
    }
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(h.errors.count("Invalid transfer function in ExtGState"), 0u);
}

TEST(GfxExtGState, OpacityReachesThePaintEvent)
{
    GfxHarness h(kExtGStates);
    h.consumer.detail = [](GfxState* s) {
        return "ca " + num(s->fillOpacity) + " CA " + num(s->strokeOpacity);
    };
    h.run("q /CaNeg gs 0 0 m 1 1 l S Q 0 0 m 2 2 l S");
    EXPECT_EQ(join(h.consumer.lines),
              "path S clip 1: M 0 0 L 1 1 | ca 0 CA 0.25 | path S clip 1: M 0 0 L 2 2 | ca 1 CA 1");
}

} // namespace

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pdf/document/objects/Object.h"
#include "pdf/scan/patterns/GfxAxialShading.h"
#include "pdf/scan/patterns/GfxFunctionShading.h"
#include "pdf/scan/patterns/GfxRadialShading.h"
#include "pdf/scan/patterns/GfxShadingPattern.h"
#include "pdf/scan/patterns/GfxTilingPattern.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/scan/functions/ScanObjectSupport.h"

using scantest::makeStream;
using scantest::parseObj;
using scantest::ScopedObject;

namespace {

TEST(GfxPattern, WithoutPatternTypeIsNullSilently)
{
    ErrorCapture errors;
    ScopedObject obj;
    parseObj("<< /PaintType 1 >>", obj.get());
    EXPECT_EQ(GfxPattern::parse(obj.get()), nullptr);
    EXPECT_EQ(errors.count(), 0u);
}

TEST(GfxPattern, TilingWithoutResourcesHasNullResources)
{
    ErrorCapture errors;
    ScopedObject obj;
    makeStream("<< /PatternType 1 /PaintType 2 /TilingType 3 /BBox [0 0 10 20] /XStep 10 "
               "/YStep 20 /Matrix [2 0 0 2 5 6] >>",
               "0 0 10 20 re f", obj.get());
    std::unique_ptr<GfxPattern> pattern(GfxPattern::parse(obj.get()));
    ASSERT_NE(pattern, nullptr);
    ASSERT_EQ(pattern->getType(), 1);
    EXPECT_EQ(errors.count("Invalid or missing Resources in pattern"), 1u);
    EXPECT_EQ(errors.count(), 1u);
    auto* tiling = static_cast<GfxTilingPattern*>(pattern.get());
    EXPECT_TRUE(tiling->resDict.isNull());
    EXPECT_EQ(tiling->paintType, 2);
    EXPECT_EQ(tiling->tilingType, 3);
    EXPECT_EQ(tiling->bbox[3], 20);
    EXPECT_EQ(tiling->yStep, 20);
    EXPECT_EQ(tiling->matrix[4], 5);
    EXPECT_TRUE(tiling->contentStream.isStream());
    EXPECT_STREQ(tiling->name, "TilingPattern");
    std::unique_ptr<GfxPattern> copy(pattern->copy());
    EXPECT_EQ(static_cast<GfxTilingPattern*>(copy.get())->xStep, 10);
}

TEST(GfxPattern, TilingDefaultsWithWarnings)
{
    ErrorCapture errors;
    ScopedObject obj;
    makeStream("<< /PatternType 1 /Resources << >> >>", "", obj.get());
    std::unique_ptr<GfxPattern> pattern(GfxPattern::parse(obj.get()));
    ASSERT_NE(pattern, nullptr);
    auto* tiling = static_cast<GfxTilingPattern*>(pattern.get());
    EXPECT_EQ(tiling->paintType, 1);
    EXPECT_EQ(tiling->bbox[2], 1);
    EXPECT_EQ(tiling->xStep, 1);
    EXPECT_TRUE(tiling->resDict.isDict());
    EXPECT_EQ(errors.count("Invalid or missing PaintType in pattern"), 1u);
    EXPECT_EQ(errors.all()[0].category, errSyntaxWarning);
    EXPECT_EQ(errors.count("Invalid or missing BBox in pattern"), 1u);
}

TEST(GfxPattern, ShadingPatternNamesSurviveCopy)
{
    ScopedObject obj;
    parseObj("<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray "
             "/Coords [0 0 100 0] /Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] "
             "/N 1 >> >> >>",
             obj.get());
    std::unique_ptr<GfxPattern> pattern(GfxPattern::parse(obj.get()));
    ASSERT_NE(pattern, nullptr);
    EXPECT_STREQ(pattern->name, "ShadingPattern");
    auto* sp = static_cast<GfxShadingPattern*>(pattern.get());
    sp->shading->setName("Sh1");
    std::unique_ptr<GfxPattern> copy(pattern->copy());
    EXPECT_STREQ(copy->name, "ShadingPattern");
    auto* sc = static_cast<GfxShadingPattern*>(copy.get());
    EXPECT_NE(sc->shading, sp->shading);
    EXPECT_STREQ(sc->shading->name, "Sh1");
    EXPECT_EQ(sc->shading->getType(), 2);
}

struct RefusalCase {
    const char* name;
    const char* dict;
    const char* message;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class ShadingRefusal : public testing::TestWithParam<RefusalCase> { };

TEST_P(ShadingRefusal, ReportsAndGivesNull)
{
    ErrorCapture errors;
    ScopedObject obj;
    parseObj(GetParam().dict, obj.get());
    EXPECT_EQ(GfxShading::parse(obj.get()), nullptr);
    EXPECT_EQ(errors.count(GetParam().message), 1u);
}

#define LIN "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>"

INSTANTIATE_TEST_SUITE_P(
    Cases, ShadingRefusal,
    testing::Values(
        RefusalCase{"AxialSixCoords",
                    "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1 2 2] " LIN " >>",
                    "Missing or invalid Coords in shading dictionary"},
        RefusalCase{"RadialFourCoords",
                    "<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 1 1] " LIN " >>",
                    "Missing or invalid Coords in shading dictionary"},
        RefusalCase{"NoShadingType", "<< /ColorSpace /DeviceGray >>",
                    "Invalid ShadingType in shading dictionary"},
        RefusalCase{"UnknownType", "<< /ShadingType 9 >>", "Unknown shading type 9"},
        RefusalCase{"MeshNotStream", "<< /ShadingType 4 >>", "Invalid Type 4 shading object"},
        RefusalCase{"BadColorSpace",
                    "<< /ShadingType 2 /ColorSpace /Nope /Coords [0 0 1 1] " LIN " >>",
                    "Bad color space in shading dictionary"},
        RefusalCase{"TooManyFunctions",
                    "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] /Function [1 2 3 "
                    "4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 "
                    "31 32 33] >>",
                    "Invalid Function array in shading dictionary"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(GfxShading, BadBackgroundIsReportedAndIgnored)
{
    ErrorCapture errors;
    ScopedObject obj;
    parseObj("<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] /Background [1 0 0] "
             "/BBox [1 2 3 4] " LIN " >>",
             obj.get());
    std::unique_ptr<GfxShading> shading(GfxShading::parse(obj.get()));
    ASSERT_NE(shading, nullptr);
    EXPECT_EQ(errors.count("Bad Background in shading dictionary"), 1u);
    EXPECT_EQ(shading->hasBackground, 0);
    EXPECT_EQ(shading->hasBBox, 1);
    EXPECT_EQ(shading->yMax, 4);
}

TEST(GfxShading, AxialThreeFunctionsEqualOneThreeOutputFunction)
{
    ScopedObject three, one;
    parseObj("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Domain [0 2] "
             "/Extend [true false] /Function ["
             "<< /FunctionType 2 /Domain [0 2] /C0 [0] /C1 [1] /N 1 >>"
             "<< /FunctionType 2 /Domain [0 2] /C0 [0] /C1 [0.5] /N 1 >>"
             "<< /FunctionType 2 /Domain [0 2] /C0 [0] /C1 [0.25] /N 1 >> ] >>",
             three.get());
    parseObj("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /Function "
             "<< /FunctionType 2 /Domain [0 2] /C0 [0 0 0] /C1 [1 0.5 0.25] /N 1 >> >>",
             one.get());
    std::unique_ptr<GfxShading> a(GfxShading::parse(three.get()));
    std::unique_ptr<GfxShading> b(GfxShading::parse(one.get()));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    auto* axA = static_cast<GfxAxialShading*>(a.get());
    auto* axB = static_cast<GfxAxialShading*>(b.get());
    EXPECT_EQ(axA->t1, 2);
    EXPECT_EQ(axA->extend0, 1);
    EXPECT_EQ(axA->extend1, 0);
    GfxColor ca, cb;
    axA->getColor(0.5, &ca);
    axB->getColor(0.5, &cb);
    EXPECT_EQ(ca.c[0], 32768);
    EXPECT_EQ(ca.c[1], 16384);
    EXPECT_EQ(ca.c[2], 8192);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ca.c[i], cb.c[i]) << i;
    }
    std::unique_ptr<GfxShading> copy(a->copy());
    GfxColor cc;
    static_cast<GfxAxialShading*>(copy.get())->getColor(0.5, &cc);
    EXPECT_EQ(cc.c[2], 8192);
}

TEST(GfxShading, FunctionAndRadialShadings)
{
    ScopedObject r;
    parseObj("<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [0 0 1 5 5 10] " LIN " >>",
             r.get());
    std::unique_ptr<GfxShading> radial(GfxShading::parse(r.get()));
    ASSERT_NE(radial, nullptr);
    auto* rs = static_cast<GfxRadialShading*>(radial.get());
    EXPECT_EQ(rs->r1, 10);
    GfxColor c;
    rs->getColor(0.25, &c);
    EXPECT_EQ(c.c[0], 16384);

    ScopedObject f2;
    parseObj("<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 10 20 30] "
             "/Function << /FunctionType 2 /Domain [0 100] /C0 [0] /C1 [1] /N 1 >> >>",
             f2.get());
    std::unique_ptr<GfxShading> fs(GfxShading::parse(f2.get()));
    ASSERT_NE(fs, nullptr);
    auto* fn = static_cast<GfxFunctionShading*>(fs.get());
    EXPECT_EQ(fn->x0, 0);
    EXPECT_EQ(fn->x1, 10);
    EXPECT_EQ(fn->y0, 20);
    EXPECT_EQ(fn->y1, 30);
}

} // namespace

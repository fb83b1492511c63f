// The resource stack: lookups walk down the levels, and each kind reports a missing name.
#include <gtest/gtest.h>

#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "tests/pdf/scan/interpreter/GfxTestSupport.h"

namespace {

const char* const kPageResources =
    "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
    "/XObject << /Im0 5 0 R /Im1 (direct) >> "
    "/ColorSpace << /CS0 /DeviceRGB >> "
    "/ExtGState << /GS0 << /ca 0.5 >> >> "
    "/Properties << /MC0 << /Type /OCG >> >> "
    "/Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >> "
    "/Bad << /ShadingType 99 >> >> >>";

const char* const kFormResources =
    "<< /Font << /F2 << /Type /Font /Subtype /Type1 /BaseFont /Courier >> >> "
    "/ColorSpace << /CS0 /DeviceCMYK >> >>";

class GfxResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scantest::parseObj(kPageResources, page.get());
        scantest::parseObj(kFormResources, form.get());
        pageLevel = new GfxResources(nullptr, page->getDict(), nullptr);
        formLevel = new GfxResources(nullptr, form->getDict(), pageLevel);
    }
    void TearDown() override
    {
        delete formLevel;
        delete pageLevel;
    }

    ErrorCapture errors;
    scantest::ScopedObject page, form;
    GfxResources* pageLevel = nullptr;
    GfxResources* formLevel = nullptr;
};

TEST_F(GfxResourcesTest, FontsAreFoundDownTheStackAndRememberTheirTag)
{
    GfxFont* f1 = formLevel->lookupFont("F1");
    ASSERT_NE(f1, nullptr);
    EXPECT_STREQ(f1->getResourceName(), "F1");
    GfxFont* f2 = formLevel->lookupFont("F2");
    ASSERT_NE(f2, nullptr);
    EXPECT_STREQ(f2->getResourceName(), "F2");
    // The page level does not see the form's fonts.
    EXPECT_EQ(pageLevel->lookupFont("F2"), nullptr);
    EXPECT_EQ(errors.count("Unknown font tag 'F2'"), 1u);
}

TEST_F(GfxResourcesTest, UpperLevelHidesTheLowerOne)
{
    scantest::ScopedObject cs;
    formLevel->lookupColorSpace("CS0", cs.get());
    EXPECT_TRUE(cs->isName("DeviceCMYK"));
    cs->free();
    pageLevel->lookupColorSpace("CS0", cs.get());
    EXPECT_TRUE(cs->isName("DeviceRGB"));
    cs->free();
    formLevel->lookupColorSpace("Nope", cs.get());
    EXPECT_TRUE(cs->isNull());
    EXPECT_EQ(errors.count(), 0u);
}

TEST_F(GfxResourcesTest, XObjectsResolvedOrAsStored)
{
    scantest::ScopedObject obj;
    EXPECT_EQ(formLevel->lookupXObjectNF("Im0", obj.get()), 1);
    EXPECT_TRUE(obj->isRef());
    obj->free();
    EXPECT_EQ(formLevel->lookupXObject("Im1", obj.get()), 1);
    EXPECT_TRUE(obj->isString());
    obj->free();
    EXPECT_EQ(formLevel->lookupXObject("Im9", obj.get()), 0);
    EXPECT_EQ(errors.count("XObject 'Im9' is unknown"), 1u);
}

TEST_F(GfxResourcesTest, OtherKindsReportMissingNames)
{
    scantest::ScopedObject obj;
    EXPECT_EQ(formLevel->lookupGState("GS0", obj.get()), 1);
    EXPECT_TRUE(obj->isDict());
    obj->free();
    EXPECT_EQ(formLevel->lookupGState("GS9", obj.get()), 0);
    EXPECT_EQ(formLevel->lookupPropertiesNF("MC0", obj.get()), 1);
    obj->free();
    EXPECT_EQ(formLevel->lookupPropertiesNF("MC9", obj.get()), 0);
    EXPECT_EQ(formLevel->lookupPattern("P9"), nullptr);
    EXPECT_EQ(formLevel->lookupShading("Sh9"), nullptr);
    EXPECT_EQ(errors.count("ExtGState 'GS9' is unknown"), 1u);
    EXPECT_EQ(errors.count("Properties 'MC9' is unknown"), 1u);
    EXPECT_EQ(errors.count("Unknown pattern 'P9'"), 1u);
    EXPECT_EQ(errors.count("Unknown shading 'Sh9'"), 1u);
}

TEST_F(GfxResourcesTest, ShadingIsParsedAndNamed)
{
    GfxShading* sh = formLevel->lookupShading("Sh0");
    ASSERT_NE(sh, nullptr);
    EXPECT_STREQ(sh->name, "Sh0");
    delete sh;
    EXPECT_EQ(formLevel->lookupShading("Bad"), nullptr);
}

TEST(GfxResourcesLevel, WithoutDictionaryEverythingIsMissing)
{
    ErrorCapture errors;
    GfxResources level(nullptr, nullptr, nullptr);
    scantest::ScopedObject obj;
    EXPECT_EQ(level.getFonts(), nullptr);
    EXPECT_EQ(level.lookupFont("F1"), nullptr);
    EXPECT_EQ(level.lookupXObject("X", obj.get()), 0);
    EXPECT_EQ(errors.count(), 2u);
}

TEST(GfxResourcesLevel, FontEntryThatIsNotADictionaryGivesNoFonts)
{
    scantest::ScopedObject res;
    scantest::parseObj("<< /Font [1 2] >>", res.get());
    GfxResources level(nullptr, res->getDict(), nullptr);
    EXPECT_EQ(level.getFonts(), nullptr);
}

TEST(GfxCropBox, CropClipsWithoutEnteringTheRing)
{
    ErrorCapture errors;
    PDFRectangle box(0, 0, 612, 792);
    PDFRectangle crop(10, 20, 300, 400);
    gfxtest::AbortProbe probe;
    Gfx gfx(nullptr, 1, nullptr, 72, 72, &box, &crop, 0, &gfxtest::AbortProbe::check, &probe);
    GfxState* s = gfx.getState();
    EXPECT_EQ(s->clipPathCount, 0);
    EXPECT_EQ(s->clipXMin, 10);
    EXPECT_EQ(s->clipYMin, 20);
    EXPECT_EQ(s->clipXMax, 300);
    EXPECT_EQ(s->clipYMax, 400);
    EXPECT_FALSE(s->isCurPt());
    EXPECT_EQ(errors.count(), 0u);
}

} // namespace

#include <gtest/gtest.h>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/Page.h"
#include "pdf/document/QVPDFUtilities.h"
#include "pdf/scan/color/GfxColor.h"
#include "tests/pdf/document/CatalogFixture.h"

namespace {

struct BoxCase {
    const char* name;
    int page;
    QVPDFMediaBoxType type;
    int angle;
    QVRect expected;
};

void PrintTo(const BoxCase& c, std::ostream* os)
{
    *os << c.name;
}

class QVPDFUtilitiesBoxes : public ::testing::TestWithParam<BoxCase> { };

void expectRect(QVRect got, QVRect want)
{
    EXPECT_FLOAT_EQ(got.origin.x, want.origin.x);
    EXPECT_FLOAT_EQ(got.origin.y, want.origin.y);
    EXPECT_FLOAT_EQ(got.size.width, want.size.width);
    EXPECT_FLOAT_EQ(got.size.height, want.size.height);
}

} // namespace

TEST_P(QVPDFUtilitiesBoxes, ChoosesRotatesAndFallsBack)
{
    CatalogFixture fx("rotated_boxes.pdf");
    ASSERT_NE(fx.catalog, nullptr);
    Page* page = fx.catalog->getPage(GetParam().page);
    ASSERT_NE(page, nullptr);
    expectRect(QVPDFUtilities::GetPDFPageRectRotated(page, GetParam().type, GetParam().angle),
               GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVPDFUtilitiesBoxes,
    ::testing::Values(BoxCase{"Media0", 1, QVPDFMediaBox, 0, QVRectMake(0, 0, 612, 792)},
                      BoxCase{"Media90", 1, QVPDFMediaBox, 90, QVRectMake(0, 0, 792, 612)},
                      BoxCase{"MediaMinus270", 1, QVPDFMediaBox, -270, QVRectMake(0, 0, 792, 612)},
                      BoxCase{"Media180", 1, QVPDFMediaBox, 180, QVRectMake(0, 0, 612, 792)},
                      BoxCase{"Media450", 1, QVPDFMediaBox, 450, QVRectMake(0, 0, 792, 612)},
                      // an empty crop box falls back to A4
                      BoxCase{"EmptyCropIsA4", 1, QVPDFCropBox, 0, QVRectMake(0, 0, 595, 842)},
                      BoxCase{"UnknownTypeIsCrop", 2, static_cast<QVPDFMediaBoxType>(9), 0,
                              QVRectMake(10, 20, 300, 200)},
                      BoxCase{"Crop270SwapsOrigin", 2, QVPDFCropBox, 270,
                              QVRectMake(20, 10, 200, 300)},
                      BoxCase{"Bleed", 2, QVPDFBleedBox, 0, QVRectMake(1, 2, 400, 300)},
                      BoxCase{"Trim", 2, QVPDFTrimBox, 0, QVRectMake(3, 4, 200, 100)},
                      BoxCase{"Art", 2, QVPDFArtBox, 0, QVRectMake(5, 6, 50, 20)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QVPDFUtilities, PageRotationIsAppliedByTheShortcuts)
{
    CatalogFixture fx("rotated_boxes.pdf");
    ASSERT_NE(fx.catalog, nullptr);
    Page* page = fx.catalog->getPage(1);
    ASSERT_NE(page, nullptr);
    expectRect(QVPDFUtilities::MediaBoxOfPDFPageRotated(page), QVRectMake(0, 0, 792, 612));
    expectRect(QVPDFUtilities::CropBoxOfPDFPageRotated(page), QVRectMake(0, 0, 842, 595));
}

TEST(QVPDFUtilities, RectFromPDFRectangleKeepsOriginAndSize)
{
    PDFRectangle box(-10.5, 20, 100, 50.25);
    expectRect(QVRectFromPDFRectangle(&box), QVRectMake(-10.5f, 20, 110.5f, 30.25f));
}

TEST(QVColorFromGfxRGB, RoundsFixedPointToBytesWithOpaqueAlpha)
{
    QVAutoReleasePoolScope pool;
    GfxRGB rgb = {65536, 32768, 0};
    QVColor* color = QVColorFromGfxRGB(&rgb);
    ASSERT_NE(color, nullptr);
    EXPECT_FLOAT_EQ(color->components[0], 1.0f);
    EXPECT_FLOAT_EQ(color->components[1], 128 / 255.0f);
    EXPECT_FLOAT_EQ(color->components[2], 0.0f);
    EXPECT_FLOAT_EQ(color->components[3], 1.0f);
    EXPECT_EQ(QVColorFromGfxRGB(nullptr), nullptr);
}

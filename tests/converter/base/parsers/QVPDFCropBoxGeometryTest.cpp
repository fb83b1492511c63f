/*
 * Checks how a page's crop box becomes the geometry of the page model: a scale, a scaled
 * rectangle, a rotation and a transform from user space to display space. The first table feeds
 * rectangles straight to QVCropBoxGeometryMake and follows two points through the resulting
 * transform. A short test then covers the reduction of angles. The second table builds one-page
 * PDFs in memory and runs setUpCropBoxGeometry of a minimal parser on them, so the page's own
 * /Rotate and /CropBox entries take part. The last test covers a null page.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/PdfBuilder.h"

namespace {

// One row of the pure geometry table. The input rectangle is already turned, so at 90 and 270 its
// origin and sides are exchanged against user space: with rotation 270, {20, 10} and {100, 200}
// describe a user-space box from (10, 20) to (210, 120).
struct CropCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    QVRect rotatedCrop; // as GetPDFPageRectRotated answers it for the rotation
    int rotation;
    float scale;
    // The size after scaling, not the size of the input: 400 x 5 at scale 1.4 is expected as 560 x
    // 7.
    QVSize size;
    // Two user-space points and where they land.
    QVPoint user1, display1, user2, display2;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const CropCase& c, std::ostream* os)
{
    *os << c.name;
}

// Near for numbers; the same kind for a size that is not a finite number.
void expectSide(float actual, float expected)
{
    // NaN compares unequal even to itself, so neither a near nor an equal check could accept it.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual));
    } else if (std::isinf(expected)) {
        // The difference of two equal infinities is NaN, so they are compared for equality, which
        // also tells the signs apart.
        EXPECT_EQ(actual, expected);
    } else {
        EXPECT_NEAR(actual, expected, 0.01);
    }
}

// Needs no set-up, as each case is a plain calculation on its parameter.
class CropBoxGeometry : public ::testing::TestWithParam<CropCase> { };

TEST_P(CropBoxGeometry, ClampsScalesAndMapsTheCropBoxOntoThePageModel)
{
    const CropCase& c = GetParam();
    const QVCropBoxGeometry g = QVCropBoxGeometryMake(c.rotatedCrop, c.rotation);
    // Tighter than the checks on sizes and points, whose expected values are rounded to two
    // decimals in some rows, such as 744.94 for 800 * 1583 / 1700.
    EXPECT_NEAR(g.scale, c.scale, 1e-5);
    expectSide(g.cropRect.size.width, c.size.width);
    expectSide(g.cropRect.size.height, c.size.height);
    // Only the sign of the origin is checked here. Its effect shows in the points: with origin
    // (-10, -20) counted as zero, user (0, 800) lands on (0, 0).
    EXPECT_GE(g.cropRect.origin.x, 0.0f);
    EXPECT_GE(g.cropRect.origin.y, 0.0f);
    // Where the sides are finite, the two points are opposite corners of the box, so a wrong turn,
    // a missing flip of y or a forgotten offset moves at least one of them.
    const QVPoint p1 = QVPointApplyAffineTransform(c.user1, g.transform);
    const QVPoint p2 = QVPointApplyAffineTransform(c.user2, g.transform);
    EXPECT_NEAR(p1.x, c.display1.x, 0.01);
    EXPECT_NEAR(p1.y, c.display1.y, 0.01);
    EXPECT_NEAR(p2.x, c.display2.x, 0.01);
    EXPECT_NEAR(p2.y, c.display2.y, 0.01);
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The rows pin two limits: a longer side above 1583 is scaled down to it, and a short side below 7
// is lifted to it. For 400 x 0.01 the lift alone would need a scale of 700, but the long side
// stops it at 1583 / 400 = 3.9575. In the rows with a NaN or infinite width both points have x =
// 0, so the expected positions stay finite and it is the vertical mapping that they test.
INSTANTIATE_TEST_SUITE_P(
    Cases, CropBoxGeometry,
    ::testing::Values(CropCase{"WideIsScaledTo1583",
                               {{0, 0}, {1700, 800}},
                               0,
                               1583.0f / 1700.0f,
                               {1583, 744.94f},
                               {0, 800},
                               {0, 0},
                               {1700, 0},
                               {1583, 744.94f}},
                      CropCase{"QuarterTurnExchangesTheSides",
                               {{0, 0}, {800, 600}},
                               90,
                               1,
                               {800, 600},
                               {600, 0},
                               {0, 600},
                               {0, 800},
                               {800, 0}},
                      CropCase{"FivePointsHighIsLiftedToSeven",
                               {{0, 0}, {400, 5}},
                               0,
                               1.4f,
                               {560, 7},
                               {0, 5},
                               {0, 0},
                               {400, 0},
                               {560, 7}},
                      CropCase{"Exactly1583IsKept",
                               {{0, 0}, {1583, 500}},
                               0,
                               1,
                               {1583, 500},
                               {1583, 0},
                               {1583, 500},
                               {0, 500},
                               {0, 0}},
                      CropCase{"HalfAPointMoreIsScaled",
                               {{0, 0}, {1583.5f, 500}},
                               0,
                               1583.0f / 1583.5f,
                               {1583, 499.84f},
                               {1583.5f, 0},
                               {1583, 499.84f},
                               {0, 500},
                               {0, 0}},
                      CropCase{"PresentationWide",
                               {{0, 0}, {3000, 1000}},
                               0,
                               1583.0f / 3000.0f,
                               {1583, 527.67f},
                               {3000, 0},
                               {1583, 527.67f},
                               {0, 1000},
                               {0, 0}},
                      CropCase{"NegativeOriginCountsAsZero",
                               {{-10, -20}, {600, 800}},
                               0,
                               1,
                               {600, 800},
                               {0, 800},
                               {0, 0},
                               {600, 0},
                               {600, 800}},
                      CropCase{"OffsetCrop",
                               {{36, 50}, {600, 800}},
                               0,
                               1,
                               {600, 800},
                               {36, 850},
                               {0, 0},
                               {636, 50},
                               {600, 800}},
                      CropCase{"OffsetHalfTurn",
                               {{10, 20}, {200, 100}},
                               180,
                               1,
                               {200, 100},
                               {10, 20},
                               {200, 0},
                               {210, 120},
                               {0, 100}},
                      CropCase{"OffsetThreeQuarters",
                               {{20, 10}, {100, 200}},
                               270,
                               1,
                               {100, 200},
                               {10, 20},
                               {100, 200},
                               {210, 120},
                               {0, 0}},
                      CropCase{"OffsetQuarterScaled",
                               {{20, 10}, {100, 2000}},
                               90,
                               1583.0f / 2000.0f,
                               {79.15f, 1583},
                               {10, 20},
                               {0, 0},
                               {2010, 120},
                               {79.15f, 1583}},
                      // The lift of the short side never carries the long side past 1583.
                      CropCase{"ThinPageStopsAt1583",
                               {{0, 0}, {400, 0.01f}},
                               0,
                               1583.0f / 400.0f,
                               {1583, 0.039575f},
                               {400, 0},
                               {1583, 0.039575f},
                               {0, 0.01f},
                               {0, 0}},
                      CropCase{"NaNWidthCountsAsTheHeight",
                               {{0, 0}, {kNaN, 2000}},
                               0,
                               1583.0f / 2000.0f,
                               {kNaN, 1583},
                               {0, 2000},
                               {0, 0},
                               {0, 0},
                               {0, 1583}},
                      CropCase{"InfiniteSizeIsNotScaled",
                               {{0, 0}, {kInf, 100}},
                               0,
                               1,
                               {kInf, 100},
                               {0, 100},
                               {0, 0},
                               {0, 0},
                               {0, 100}}),
    [](const ::testing::TestParamInfo<CropCase>& info) { return info.param.name; });

// The square box keeps its sides under a quarter turn, so only the angle matters. An angle is
// reduced to 0 up to 359 and not snapped to a quarter turn: -90 gives 270, 450 gives 90, and 45
// stays 45.
TEST(CropBoxGeometryRotation, AnyAngleIsBroughtIntoAFullTurn)
{
    for (const auto& [angle, expected] :
         std::vector<std::pair<int, int>>{{-90, 270}, {450, 90}, {360, 0}, {45, 45}}) {
        EXPECT_EQ(QVCropBoxGeometryMake({{0, 0}, {100, 100}}, angle).rotation, expected) << angle;
    }
}

// Gives the abstract base a concrete form. The tests call only setUpCropBoxGeometry and read the
// fields it sets, so the overrides do nothing and return false or null.
class CropSetUpParser final : public QVPDFPageParserBase {
public:
    using QVPDFPageParserBase::QVPDFPageParserBase;
    bool convertPDFPage(Page*, int, bool, bool, bool) override { return false; }
    QVObject* pageModel() const override { return nullptr; }
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override { }
};

std::string pageWith(const std::string& entries)
{
    // The order of the objects matters, as the references count on it: the catalog is object 1,
    // the page tree 2 and the page 3. The entries go into the page dictionary after a MediaBox of
    // 600 x 800.
    return testsupport::pdfFromObjects(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] " + entries + " >>"});
}

// One row of the PDF table. The size is that of the scaled crop box, while media is the media box
// turned with the page but left unscaled.
struct SetUpCase {
    const char* name;
    const char* entries;
    // Taken away from the page's own /Rotate: 90 - 90 gives 0, and 0 - 90 gives -90, which is
    // brought to 270.
    int extraAngle;
    int rotation;
    QVSize size;
    QVSize media;
};

void PrintTo(const SetUpCase& c, std::ostream* os)
{
    *os << c.name;
}

class CropBoxSetUp : public ::testing::TestWithParam<SetUpCase> {
protected:
    // As a fixture member it is made before the test body and destroyed after it, so it outlives
    // the document and the parser, which are locals of the body.
    QVAutoReleasePoolScope pool;
};

TEST_P(CropBoxSetUp, TheExtraAngleTurnsThePageBackAndPageSizeIsTheScaledCrop)
{
    const SetUpCase& c = GetParam();
    ScanDocument pdf(pageWith(c.entries));
    // Stops the test here if the built PDF did not load, since a null page would only make the
    // set-up below fail with a less direct message.
    ASSERT_NE(pdf.page(1), nullptr);
    CropSetUpParser parser(nullptr);
    // The size, rotation and media box below are results of this call, so they mean nothing if it
    // fails.
    ASSERT_TRUE(parser.setUpCropBoxGeometry(pdf.page(1), c.extraAngle));
    EXPECT_EQ(parser.rotation, c.rotation);
    EXPECT_NEAR(parser.pageSize().width, c.size.width, 0.01);
    EXPECT_NEAR(parser.pageSize().height, c.size.height, 0.01);
    // Compared apart from the page size because the scale must not reach it: the crop of 600 x 5
    // is lifted to 840 x 7 while the media box stays 600 x 800.
    EXPECT_FLOAT_EQ(parser.mediaRect.size.width, c.media.width);
    EXPECT_FLOAT_EQ(parser.mediaRect.size.height, c.media.height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CropBoxSetUp,
    ::testing::Values(
        SetUpCase{"Upright", "", 0, 0, {600, 800}, {600, 800}},
        SetUpCase{"RotateQuarter", "/Rotate 90", 0, 90, {800, 600}, {800, 600}},
        SetUpCase{"QuarterTurnedBackIsUpright", "/Rotate 90", 90, 0, {600, 800}, {600, 800}},
        SetUpCase{"UprightTurnedBackAQuarter", "", 90, 270, {800, 600}, {800, 600}},
        SetUpCase{"MinusQuarter", "/Rotate -90", 0, 270, {800, 600}, {800, 600}},
        SetUpCase{"CropIsThePage", "/CropBox [100 100 400 300]", 0, 0, {300, 200}, {600, 800}},
        SetUpCase{"SmallCropIsLifted", "/CropBox [0 0 600 5]", 0, 0, {840, 7}, {600, 800}}),
    [](const ::testing::TestParamInfo<SetUpCase>& info) { return info.param.name; });

TEST(CropBoxSetUpNoPage, ANullPageIsRefusedAndLeavesTheFieldsAlone)
{
    CropSetUpParser parser(nullptr);
    // The angle is deliberately not 0: had the rotation been worked out before the page was
    // checked, it would no longer be 0 below.
    EXPECT_FALSE(parser.setUpCropBoxGeometry(nullptr, 90));
    EXPECT_EQ(parser.rotation, 0);
    EXPECT_EQ(parser.pageSize().width, 0.0f);
    EXPECT_FLOAT_EQ(parser.pageScale, 1.0f);
}

} // namespace

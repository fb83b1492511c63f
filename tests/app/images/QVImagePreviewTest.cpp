/*
 * Draws previews and page captures from fixture PDFs and from PNGs written on the spot, and
 * compares their sizes and single pixels with values worked out beforehand; one test measures
 * captures against mutool's output instead. The geometry helpers for fitting, covering and placing
 * are tested on plain numbers, without files. The last two suites feed damaged and hostile PDFs to
 * the same calls and judge what is left on disk, not the pictures. For that the order matters:
 * TMPDIR is pointed at a fresh folder, the calls run, the shared private folder is removed, and
 * only then is the fresh folder listed.
 */
#include <gtest/gtest.h>

#include <agg2/agg_rendering_buffer.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/images/QVImageGeometry.h"
#include "app/images/QVImagePreview.h"
#include "app/items/QVCPDFUtilities.h"
#include "app/items/QVPageImageExtraction.h"
#include "app/utilities/QVPrivateTempFolder.h"
#include "foundation/images/QVAggImage.h"
#include "tests/imaging/render/RenderLimitCases.h"
#include "tests/imaging/render/RenderTestSupport.h"
#include "tests/support/FolderNames.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// NaN makes every ordered comparison false, so a check such as size <= 0 does not catch it. That
// is why it is tried next to zero, negative and infinite values.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::string fixture(const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/" + name;
}

// Writes an RGBA picture as a PNG through the foundation's writer.
bool savePNG(const std::string& path, int width, int height, uint32_t rgba)
{
    // The sizes are widened before they are multiplied, so the product is formed in size_t and not
    // in int.
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // The highest byte is red and the lowest alpha: 0x336699FF is stored as 33 66 99 FF. The
        // tests expect pixel() to give back a number in this same order.
        pixels[i] = rgba >> 24;
        pixels[i + 1] = (rgba >> 16) & 0xFF;
        pixels[i + 2] = (rgba >> 8) & 0xFF;
        pixels[i + 3] = rgba & 0xFF;
    }
    // The buffer only points into the vector, which therefore has to live until the save is done.
    // The positive stride of width * 4 puts the top row first.
    agg::rendering_buffer buffer(pixels.data(), width, height, width * 4);
    return agg_save_png(path.c_str(), buffer) == 1;
}

// Gives an empty picture when the file cannot be loaded, so a caller has to test isEmpty() before
// it uses the pixels.
QVRGBAPicture loadPNG(const std::string& path)
{
    agg::rendering_buffer buffer;
    QVRGBAPicture picture;
    if (!agg_load_image_rgba32(path.c_str(), buffer, 0)) {
        return picture;
    }
    picture.width = int(buffer.width());
    picture.height = int(buffer.height());
    for (int y = 0; y < picture.height; ++y) {
        // Rows are copied one at a time through row_ptr, which leaves the result tightly packed
        // and top row first whatever stride the loader chose.
        picture.rgba.insert(picture.rgba.end(), buffer.row_ptr(y),
                            buffer.row_ptr(y) + size_t(picture.width) * 4);
    }
    // A rendering_buffer does not own its memory, so the loader's allocation is released here,
    // after the last row has been copied.
    free(buffer.buf());
    return picture;
}

TEST(QVImagePreviewTest, ProtectedPageFitsTheRequestOnWhite)
{
    const std::string path = fixture("items/protected-600x800.pdf");
    // The smaller ratio decides: 400 / 600 is 0.67 and 220 / 800 is 0.275, so the page becomes 600
    // * 0.275 = 165 wide and 220 high.
    QVRGBAPicture picture =
        QVImagePreview::imageWithPreviewForPasswordProtectedPDFAtURL(path, "user", 400, 220);
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(picture.width, 165);
    EXPECT_EQ(picture.height, 220);
    EXPECT_DOUBLE_EQ(picture.pointWidth, 165);
    EXPECT_DOUBLE_EQ(picture.pointHeight, 220);
    // White background at the top right, the blue rectangle (20, 20, 300 x 266 points) at
    // the bottom left.
    EXPECT_EQ(picture.pixel(160, 3), 0xFFFFFFFFu);
    // At scale 0.275 the rectangle covers columns 5.5 to 88 and, counted from the top, rows 141 to
    // 214, so (20, 200) lies well inside it.
    EXPECT_EQ(picture.pixel(20, 200), 0x0000FFFFu);

    // A wrong password and a missing one are tried separately, and both have to end in an empty
    // picture.
    EXPECT_TRUE(
        QVImagePreview::imageWithPreviewForPasswordProtectedPDFAtURL(path, "wrong", 400, 220)
            .isEmpty());
    EXPECT_TRUE(
        QVImagePreview::imageWithPreviewForPasswordProtectedPDFAtURL(path, std::nullopt, 400, 220)
            .isEmpty());
    // Without encryption the password does not matter.
    for (const char* password : {"", "anything"}) {
        QVRGBAPicture plain = QVImagePreview::imageWithPreviewForPasswordProtectedPDFAtURL(
            fixture("items/plain.pdf"), std::string(password), 400, 220);
        EXPECT_EQ(plain.width, 330) << password; // 300 x 200 points scaled by 1.1
        EXPECT_EQ(plain.height, 220) << password;
    }
}

TEST(QVImagePreviewTest, UnusableSizesGiveNoPicture)
{
    const std::string path = fixture("items/plain.pdf");
    // Each row spoils one side and leaves the other usable, so a check of the width alone or the
    // height alone would not pass.
    const double sizes[][2] = {{0, 220}, {400, 0}, {-1, 220}, {kNaN, 220}, {400, kInf}};
    for (const auto& size : sizes) {
        EXPECT_TRUE(
            QVImagePreview::imageWithPreviewForPasswordProtectedPDFAtURL(path, "", size[0], size[1])
                .isEmpty())
            << size[0] << " x " << size[1];
        EXPECT_TRUE(QVImagePreview::imageWithPreviewOfFileAtPath(path, size[0], size[1], false, "")
                        .isEmpty());
    }
    for (double dpi : {0.0, -72.0, kNaN, kInf}) {
        auto document = QVCPDFUtilities::initPDFDocumentAtPath(path, std::nullopt);
        // Only the first resolution is bad; the 72 on the other axis must not rescue the capture.
        EXPECT_TRUE(QVImagePreview::capturePage(document->page(1), dpi, 72).isEmpty()) << dpi;
    }
}

TEST(QVImagePreviewTest, ImageFileAndIconThumbnails)
{
    TempFolder folder("items-preview");
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(savePNG(folder / "wide.png", 800, 200, 0x336699FF));
    // 800 x 200 in 400 x 220 gives ratios of 0.5 and 1.1; the smaller one makes the preview 400 x
    // 100.
    QVRGBAPicture picture =
        QVImagePreview::imageWithPreviewOfFileAtPath(folder / "wide.png", 400, 220, false, "");
    EXPECT_EQ(picture.width, 400);
    EXPECT_EQ(picture.height, 100);
    EXPECT_EQ(picture.pixel(200, 50), 0x336699FFu);
    EXPECT_TRUE(QVImagePreview::isImageDocumentValidAtPath(folder / "wide.png"));
    // Pixel (799, 199) is the last one of the original, so this also shows that initImageAtPath
    // keeps the full size where the preview halves it.
    EXPECT_EQ(QVImagePreview::initImageAtPath(folder / "wide.png").pixel(799, 199), 0x336699FFu);
    for (const std::string& other :
         {folder.path(), folder / "none.png", fixture("items/plain.pdf")}) {
        EXPECT_FALSE(QVImagePreview::isImageDocumentValidAtPath(other)) << other;
    }
    // A small image is not blown up.
    ASSERT_TRUE(savePNG(folder / "small.png", 40, 20, 0x112233FF));
    // The ratios here are 10 and 11, so plain fitting would give a width of 400. The expected 40
    // means that the scale for images stops at 1.
    EXPECT_EQ(
        QVImagePreview::imageWithPreviewOfFileAtPath(folder / "small.png", 400, 220, false, "")
            .width,
        40);
    // Anything else shows its type icon, fitted to the size.
    const std::string icons = folder / "icons";
    ASSERT_EQ(mkdir(icons.c_str(), 0700), 0);
    // This is the sole icon in the folder, so the PDF below can show nothing else.
    ASSERT_TRUE(savePNG(icons + "/icon_unknown.png", 64, 64, 0xAA0000FFu));
    QVRGBAPicture icon = QVImagePreview::imageWithPreviewOfFileAtPath(fixture("items/plain.pdf"),
                                                                      400, 220, false, icons);
    // Unlike a small image, an icon is enlarged: the smaller ratio is 220 / 64 = 3.4375, which
    // makes the 64 pixel square 220 wide.
    EXPECT_EQ(icon.width, 220);
    EXPECT_EQ(icon.pixel(100, 100), 0xAA0000FFu);
    EXPECT_TRUE(QVImagePreview::imageWithPreviewOfFileAtPath(fixture("items/plain.pdf"), 400, 220,
                                                             false, "")
                    .isEmpty());
}

TEST(QVImageGeometryTest, AspectFit)
{
    // The fitted size is centred in the target, whose origin is added. In the third row 100 x 100
    // shrinks to 50 x 50 and starts at 10 + (100 - 50) / 2 = 35. The fourth row shows that the
    // rounding comes before the centring: (100 - 67) / 2 = 16.5. An empty image or a NaN target
    // gives a zero rectangle.
    const struct {
        double iw, ih;
        QVRectD target;
        QVRectD expected;
    } cases[] = {
        {200, 100, {0, 0, 100, 100}, {0, 25, 100, 50}},
        {100, 200, {0, 0, 100, 100}, {25, 0, 50, 100}},
        {100, 100, {10, 20, 100, 50}, {35, 20, 50, 50}},
        {3, 2, {0, 0, 100, 100}, {0, 16.5, 100, 67}}, // 66.67 rounds to 67
        {0, 100, {0, 0, 100, 100}, {0, 0, 0, 0}},
        {100, 100, {0, 0, kNaN, 100}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const QVRectD r = QVImageGeometry::aspectFitRect(c.iw, c.ih, c.target);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x) << c.iw << "x" << c.ih;
        EXPECT_DOUBLE_EQ(r.y, c.expected.y) << c.iw << "x" << c.ih;
        EXPECT_DOUBLE_EQ(r.width, c.expected.width) << c.iw << "x" << c.ih;
        EXPECT_DOUBLE_EQ(r.height, c.expected.height) << c.iw << "x" << c.ih;
    }
}

TEST(QVImageGeometryTest, CoverDrawingSize)
{
    // Covering uses the larger ratio, capped at 1. For 300 x 300 in 100 x 50 the ratios are 1/3
    // and 1/6, so 100 x 100 is drawn and half its height falls outside. For 50 x 40 in 100 x 100
    // both ratios exceed 1 and the size stays. Sides of zero or less give 0 x 0.
    const struct {
        int pw, ph, mw, mh, w, h;
    } cases[] = {
        {400, 100, 100, 100, 400, 100}, // wide: height fits, width cut
        {100, 400, 100, 100, 100, 400}, {300, 300, 100, 50, 100, 100},
        {50, 40, 100, 100, 50, 40}, // not larger: unchanged
        {0, 10, 100, 100, 0, 0},        {10, 10, 0, 100, 0, 0},
        {10, 10, -5, 100, 0, 0},
    };
    for (const auto& c : cases) {
        const QVSizeI s = QVImageGeometry::coverDrawingSize(c.pw, c.ph, c.mw, c.mh);
        EXPECT_EQ(s.width, c.w) << c.pw << "x" << c.ph << " in " << c.mw << "x" << c.mh;
        EXPECT_EQ(s.height, c.h) << c.pw << "x" << c.ph << " in " << c.mw << "x" << c.mh;
    }
}

TEST(QVImageGeometryTest, MediaBoxAndTransforms)
{
    // Quarter turns swap the sides, also when given as -90 or as 450, which is 360 + 90. An empty
    // or non-finite box is replaced by 595 x 842 before the turn is applied, so the infinite box
    // at 90 degrees comes out as 842 x 595.
    const struct {
        QVRectD box;
        int rotation;
        double w, h;
    } boxes[] = {
        {{10, 20, 300, 200}, 0, 300, 200}, {{10, 20, 300, 200}, 90, 200, 300},
        {{0, 0, 300, 200}, -90, 200, 300}, {{0, 0, 300, 200}, 450, 200, 300},
        {{0, 0, 300, 200}, 180, 300, 200}, {{0, 0, 0, 200}, 0, 595, 842},
        {{0, 0, kInf, 200}, 90, 842, 595}, {{0, 0, kNaN, 1}, 0, 595, 842},
    };
    for (const auto& c : boxes) {
        const QVRectD r = QVImageGeometry::MediaBoxOfPDFPage(c.box, c.rotation);
        // The box's own origin, such as (10, 20), is dropped: the result starts at zero.
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_DOUBLE_EQ(r.width, c.w) << c.rotation;
        EXPECT_DOUBLE_EQ(r.height, c.h) << c.rotation;
    }
    // The scales are 200 / 100 = 2 and 200 / 50 = 4, and the shifts -10 * 2 = -20 and -20 * 4 =
    // -80. The far corner then lands on 110 * 2 - 20 = 200 and 70 * 4 - 80 = 200.
    const QVAffine t =
        QVImageGeometry::CGAffineTransformFromRect({10, 20, 100, 50}, {0, 0, 200, 200});
    // (10, 20) goes to (0, 0); (110, 70) to (200, 200).
    EXPECT_DOUBLE_EQ(t.a * 10 + t.tx, 0);
    EXPECT_DOUBLE_EQ(t.d * 20 + t.ty, 0);
    EXPECT_DOUBLE_EQ(t.a * 110 + t.tx, 200);
    EXPECT_DOUBLE_EQ(t.d * 70 + t.ty, 200);
    // A source without width has no finite scale, so the identity is expected in place of a
    // division by zero.
    const QVAffine identity =
        QVImageGeometry::CGAffineTransformFromRect({0, 0, 0, 5}, {0, 0, 1, 1});
    EXPECT_EQ(identity.a, 1);
    EXPECT_EQ(identity.tx, 0);

    const std::vector<std::string> list = {"a", "b", "c", "b"};
    // The result is in list order, not in the order asked for. The "b" at index 3 is not reported,
    // since the first match counts; the unknown "z" and the second "c" add nothing.
    EXPECT_EQ(QVImageGeometry::indexSetOfObjects(list, {"c", "b", "z", "c"}),
              (std::vector<size_t>{1, 2}));
    EXPECT_TRUE(QVImageGeometry::indexSetOfObjects(list, {}).empty());
}

// The plain page (300 x 200 points, blue rectangle at 20, 20 of 150 x 66) placed in a target.
TEST(QVImagePreviewTest, CapturePlacesThePage)
{
    auto document = QVCPDFUtilities::initPDFDocumentAtPath(
        std::string(VC_FIXTURES_DIR) + "/items/plain.pdf", std::nullopt);
    ASSERT_NE(document, nullptr);
    Page* page = document->page(1);
    // In these rows scaling 0 keeps the proportions, 1 stretches to the target and 2 keeps the
    // page's own size; alignment 0 centres, 1 is top and 5 bottom. With fit set the picture is cut
    // down to the drawn page, so 300 x 300 becomes 300 x 200. Unscaled, the blue rectangle covers
    // columns 20 to 170 and page rows 114 to 180, which is where (30, 170) falls; at the bottom
    // alignment the same spot is row 270.
    const struct {
        double w, h;
        int scaling, alignment;
        bool fit;
        int width, height;
        int px, py;      // a pixel to look at
        uint32_t colour; // what it is
    } cases[] = {
        // Centred, proportional: 300 x 200 in 300 x 300 leaves 50 rows above and below.
        {300, 300, 0, 0, false, 300, 300, 150, 25, 0x00000000},
        {300, 300, 0, 0, false, 300, 300, 150, 60, 0xFFFFFFFF},
        {300, 300, 0, 0, true, 300, 200, 30, 170, 0x0000FFFF},
        // Top: the page at rows 0..199.
        {300, 300, 0, 1, false, 300, 300, 30, 170, 0x0000FFFF},
        {300, 300, 0, 1, false, 300, 300, 150, 250, 0x00000000},
        // Bottom: above the page stays transparent, the page is white where it draws nothing.
        {300, 300, 0, 5, false, 300, 300, 150, 50, 0x00000000},
        {300, 300, 0, 5, false, 300, 300, 290, 110, 0xFFFFFFFF},
        {300, 300, 0, 5, false, 300, 300, 30, 270, 0x0000FFFF},
        // Fill stretches to the whole target (drawn at the larger scale, then brought to its
        // place); own size keeps it.
        {600, 200, 1, 0, true, 600, 200, 60, 170, 0x0000FFFF},
        {600, 200, 1, 0, true, 600, 200, 400, 100, 0xFFFFFFFF},
        {600, 400, 2, 6, true, 300, 200, 30, 170, 0x0000FFFF},
        // Both zero: the page's own size.
        {0, 0, 0, 0, true, 300, 200, 30, 170, 0x0000FFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " s" +
                     std::to_string(c.scaling) + " a" + std::to_string(c.alignment));
        const QVRGBAPicture p =
            QVImagePreview::capturePDFDocument(page, c.w, c.h, c.scaling, c.alignment, c.fit);
        // The sizes are asserted first because the pixel coordinates below are chosen for exactly
        // this size.
        ASSERT_EQ(p.width, c.width);
        ASSERT_EQ(p.height, c.height);
        EXPECT_EQ(p.pixel(c.px, c.py), c.colour) << std::hex << p.pixel(c.px, c.py);
    }
    // Two zeros ask for the page's own size, but a negative or NaN side is refused, and so is a
    // null page.
    EXPECT_TRUE(QVImagePreview::capturePDFDocument(page, -5, 100, 0, 0, true).isEmpty());
    EXPECT_TRUE(QVImagePreview::capturePDFDocument(page, kNaN, 100, 0, 0, true).isEmpty());
    EXPECT_TRUE(QVImagePreview::capturePDFDocument(nullptr, 10, 10, 0, 0, true).isEmpty());
}

// Previews are drawn under the renderer's one limit: a page size and resolution the other page
// pictures refuse gives no capture; an admitted one comes out at the same pixel size. The
// admitted pages too large to draw in a test are left to the roads that need not draw them.
std::vector<rendertest::LimitCase> previewLimitCases()
{
    std::vector<rendertest::LimitCase> cases;
    for (const rendertest::LimitCase& c : rendertest::kLimitCases) {
        // The bound is 64 * 2^20 = 67,108,864 bytes. Refused cases stay in whatever their size,
        // since no picture is expected from them.
        if (!c.admitted || c.bytes() <= (uint64_t(64) << 20)) {
            cases.push_back(c);
        }
    }
    return cases;
}

class PreviewLimitTable : public ::testing::TestWithParam<rendertest::LimitCase> { };

TEST_P(PreviewLimitTable, CaptureAdmitsOrRefusesAsEveryPagePicture)
{
    const rendertest::LimitCase& c = GetParam();
    rendertest::MemoryPdf pdf(rendertest::onePagePdf("", c.mediaBox, "<< >>", c.pageEntries));
    ASSERT_NE(pdf.page(), nullptr);
    const QVRGBAPicture picture = QVImagePreview::capturePage(pdf.page(), c.dpi, c.dpi);
    // Comparing the two flags checks both directions at once: a picture for a refused case fails
    // just as a missing one for an admitted case does.
    EXPECT_EQ(picture.isEmpty(), !c.admitted);
    if (c.admitted) {
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
    }
}

// The table is built when the tests are registered. Each case's name becomes part of the test
// name, so it has to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Pages, PreviewLimitTable, ::testing::ValuesIn(previewLimitCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The capture of small generated pages (paths, a picture, a rotated page) equals mutool's
// rendering in size and comes close in mean difference.
TEST(QVImagePreviewTest, CaptureMatchesMutool)
{
    TempFolder folder("items-capture");
    ASSERT_TRUE(folder.ok());
    const std::string path = fixture("items/capture-pages.pdf");
    auto document = QVCPDFUtilities::initPDFDocumentAtPath(path, std::nullopt);
    ASSERT_NE(document, nullptr);
    for (int dpi : {72, 144}) {
        // mutool replaces %d with the page number, so 72 dpi yields m72-1.png to m72-3.png, the
        // names loaded below.
        const std::string pattern = folder / ("m" + std::to_string(dpi) + "-%d.png");
        const auto run = testsupport::runProgram(
            {"mutool", "draw", "-q", "-r", std::to_string(dpi), "-o", pattern, path});
        ASSERT_EQ(run.status, 0) << run.err;
        for (int page = 1; page <= 3; ++page) {
            SCOPED_TRACE("dpi " + std::to_string(dpi) + " page " + std::to_string(page));
            const QVRGBAPicture theirs =
                loadPNG(folder / ("m" + std::to_string(dpi) + "-" + std::to_string(page) + ".png"));
            const QVRGBAPicture ours = QVImagePreview::capturePage(document->page(page), dpi, dpi);
            ASSERT_FALSE(theirs.isEmpty());
            // Equal sizes have to be certain before the loop, which uses one index for both pixel
            // arrays.
            ASSERT_EQ(ours.width, theirs.width);
            ASSERT_EQ(ours.height, theirs.height);
            double sum = 0;
            for (size_t i = 0; i < ours.rgba.size(); i += 4) {
                // Only red, green and blue are compared; alpha is skipped.
                for (size_t k = 0; k < 3; ++k) {
                    sum += std::abs(int(ours.rgba[i + k]) - int(theirs.rgba[i + k]));
                }
            }
            // The divisor is the number of colour samples: a 100 x 100 picture has 40,000 bytes
            // and 30,000 samples. A mean below 6 of 255 leaves room for differently smoothed
            // edges.
            EXPECT_LT(sum / double(ours.rgba.size() / 4 * 3), 6.0);
        }
    }
}

std::vector<std::string> pdfFilesIn(const char* set)
{
    std::vector<std::string> files;
    for (const std::string& name : testsupport::namesIn(fixture(set))) {
        // The length test comes first because size() - 4 would wrap around for a shorter name and
        // compare would then throw. The match is case-sensitive, and a file called just ".pdf" is
        // left out.
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) {
            files.push_back(fixture(std::string(set) + "/" + name));
        }
    }
    return files;
}

// Every damaged and encrypted file through every check, preview, capture and extraction:
// answers, never a crash (the sanitizers watch), and nothing written outside the private
// folder (the temporary folder is empty once it is gone). One test per file, so that shards
// share the work.
class DamagedFileTest : public ::testing::TestWithParam<std::string> { };

TEST_P(DamagedFileTest, ChecksAndPicturesAreSafe)
{
    TempFolder tmp("items-damaged");
    ASSERT_TRUE(tmp.ok());
    // TMPDIR has to be set before the first call that may write a temporary file. Being declared
    // after tmp, this object is also destroyed before it.
    testsupport::ScopedEnvironment tmpdir("TMPDIR", tmp.path());
    const std::string file = GetParam();
    // The answers are ignored on purpose: they differ from file to file, and the test only needs
    // the calls to return.
    QVCPDFUtilities::isPDFDocumentValidAtPath(file);
    QVCPDFUtilities::isPDFDocumentLockedAtPath(file);
    QVCPDFUtilities::isPDFDocumentLockPritingAtPath(file);
    QVCPDFUtilities::isUnlockPDFDcoumentAtPath(file, std::string("x"));
    QVImagePreview::imageWithPreviewForPasswordProtectedPDFAtURL(file, "x", 120, 90);
    QVImagePreview::imageWithPreviewOfFileAtPath(file, 120, 90, false, "");
    QVImagePreview::capturePDFDocument(file, std::nullopt, 1, 60, 60);
    // Many of these files may not open, so the page is asked for only when there is a document.
    if (auto document = QVCPDFUtilities::initPDFDocumentAtPath(file, std::nullopt)) {
        QVPageImageExtraction::extractJPEGFromPDFPage(document->page(1), 0.8f);
    }
    // Extracted files live in the private folder only; with it gone nothing is left.
    EXPECT_TRUE(QVPrivateTempFolder::shared().removeMadeFolder());
    EXPECT_EQ(testsupport::namesIn(tmp.path()).size(), 0u);
}

std::vector<std::string> damagedAndItemFiles()
{
    std::vector<std::string> files = pdfFilesIn("damaged");
    for (const std::string& f : pdfFilesIn("items")) {
        files.push_back(f);
    }
    return files;
}

// Test names must be unique and free of punctuation. The prefix separates equal file names from
// the two folders, and other characters become underscores: ".../items/capture-pages.pdf" turns
// into items_capture_pages.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest, ::testing::ValuesIn(damagedAndItemFiles()),
                         [](const auto& info) {
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             const bool item = info.param.find("/items/") != std::string::npos;
                             name =
                                 (item ? "items_" : "damaged_") + name.substr(0, name.size() - 4);
                             for (char& c : name) {
                                 // isalnum is undefined for negative values, which a plain char
                                 // can hold for bytes above 127; hence the cast.
                                 c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

// Hostile files (page trees that loop or repeat, fan-outs of forms, huge strings), one test
// each since the reader's own budgets take a while under the sanitizers: one open, the page
// capture, the extraction and the file preview.
class HostileFileTest : public ::testing::TestWithParam<std::string> { };

TEST_P(HostileFileTest, OpensAndDrawsWithinBudgets)
{
    TempFolder tmp("items-hostile");
    ASSERT_TRUE(tmp.ok());
    testsupport::ScopedEnvironment tmpdir("TMPDIR", tmp.path());
    const std::string file = fixture("hostile/" + GetParam());
    if (auto document = QVCPDFUtilities::initPDFDocumentAtPath(file, std::nullopt)) {
        // 18 dpi is a quarter of 72, so a page of 300 x 200 points takes just 75 x 50 pixels and
        // the time goes into reading, not into filling pixels.
        QVImagePreview::capturePage(document->page(1), 18, 18);
        QVPageImageExtraction::extractJPEGFromPDFPage(document->page(1), 0.8f);
    }
    QVImagePreview::imageWithPreviewOfFileAtPath(file, 120, 90, false, "");
    EXPECT_TRUE(QVPrivateTempFolder::shared().removeMadeFolder());
    EXPECT_EQ(testsupport::namesIn(tmp.path()).size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileFileTest,
                         ::testing::Values("forms-fan-out.pdf", "kids-repeat.pdf", "kids-self.pdf",
                                           "long-string.pdf", "unmatched-q.pdf"),
                         [](const auto& info) {
                             // Cuts off ".pdf" and replaces hyphens, so "kids-self.pdf" is
                             // reported as kids_self.
                             std::string name = info.param.substr(0, info.param.size() - 4);
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

} // namespace

/*
 * Checks the pictures the kit makes from PDF pages in two ways. The parameterised test builds a
 * small page, scans it with a delegate that passes the one shading, image or pattern to the kit,
 * then finds where the saved PNG belongs on the page and compares it pixel by pixel with mutool's
 * render. The delegate's list of results carries data from the scan callbacks to the checks, so
 * the scan must finish before the list is read. The threads test makes two fixed pictures once
 * alone and then on sixteen threads into the same folder, and expects new file names but identical
 * pixels.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "imaging/pictures/XPDFShadingPictures.h"
#include "pdf/scan/items/XPDFShapePath.h"
#include "pdf/scan/paths/XPDFPathConversion.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "tests/imaging/pictures/PictureTestSupport.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RunProgram.h"

namespace {

using namespace picturetest;

// One picture the kit made while the page was scanned.
struct MadePicture {
    std::string kind;
    std::string path; // empty when the kit answered null
    // In page points, not pixels; pictureOrigin scales it to 300 dpi.
    QVRect out;
    // In pixels: it is compared with the dimensions of the saved file.
    QVSize size;
    bool topLeftOrigin; // the canvas was bottom-up and the rectangle flipped
};

QVTransform transformOf(const double* m)
{
    return QVTransformMake(static_cast<float>(m[0]), static_cast<float>(m[1]),
                           static_cast<float>(m[2]), static_cast<float>(m[3]),
                           static_cast<float>(m[4]), static_cast<float>(m[5]));
}

// Hands every shading, image and pattern fill of the page to the kit at 300 pixels per inch,
// as the page parsers do: shadings and patterns in page user space (bottom-up canvas), images
// in the top-down page context.
class KitDelegate : public XPDFScannerDelegate {
public:
    explicit KitDelegate(const std::string& folderA) : folder(folderA) { }

    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override { }

    void XPDFScannerDelegate_didScanShadingFill(XPDFScanner*, GfxState* state,
                                                GfxShading* shading) override
    {
        QVArray* clips = QVPathsFromGfxPaths(state->clipPathArray, state->clipPathCount, 1);
        const QVTransform ctm = transformOf(state->ctm);
        // The page rectangle in the shading's user space.
        QVPath* page = rectPath(QVRectMake(0, 0, 612, 792));
        // The kit receives ctm together with the area, so the inverse cancels it and the area
        // covers the whole page whatever the matrix. Under a scale of 2 the rectangle becomes 306
        // x 396, which ctm brings back to 612 x 792.
        page->applyTransform(QVTransformInvert(ctm));
        GfxPath* area = GfxPathFromQVPath(page, 1);
        page->release();
        // This local hides the member list of the same name; record() adds it to that list. The
        // negative start values expose a kit that fills nothing in: the size would print as "-3
        // -3" and not match the file.
        MadePicture made{"shading", "", kUntouchedRect, kUntouchedSize, true};
        QVString* path = XPDFDrawShadingInContextSize(kLetter, area, shading, ctm, scale(),
                                                      QVTransformIdentity, clips, &made.out,
                                                      &made.size, shading->name, folderString());
        delete area;
        clips->release();
        record(made, path);
    }

    void XPDFScannerDelegate_didScanImage(XPDFScanner*, GfxState* state,
                                          XPDFXObjectImage* image) override
    {
        QVArray* clips = QVPathsFromGfxPaths(state->clipPathArray, state->clipPathCount, 1);
        // The image matrix comes first, then the flip. For the matrix 200 0 0 200 50 50 the unit
        // square lands at x 50 to 250 and, top-down, y 542 to 742, because 792 - 250 = 542 and 792
        // - 50 = 742.
        const QVTransform placed = QVTransformConcat(transformOf(state->ctm), kFlipLetter);
        const QVRect rect = QVRectApplyAffineTransform(QVRectMake(0, 0, 1, 1), placed);
        MadePicture made{"clipped image", "", kUntouchedRect, kUntouchedSize, false};
        QVString* path = XPDFClipImageInContextSize(kLetter, image->imagePath, scale(), kFlipLetter,
                                                    placed, rect, clips, &made.out, &made.size,
                                                    "Im0", folderString(), 1);
        clips->release();
        // Compares pointers, not text: it fails if the kit hands back the very string object it
        // was given.
        EXPECT_NE(path, image->imagePath) << "the clip cuts the image";
        record(made, path);
    }

    void XPDFScannerDelegate_didScanPathPattern(XPDFScanner*, GfxState* state, QVPath*, bool stroke,
                                                bool fill, bool eoFill) override
    {
        QVArray* clips = QVPathsFromGfxPaths(state->clipPathArray, state->clipPathCount, 1);
        MadePicture made{"pattern", "", kUntouchedRect, kUntouchedSize, true};
        // The unnamed path argument is not used; the kit gets the path from the graphics state
        // together with the matrix that places it.
        QVString* path = XPDFDrawPatternInContextSize(
            kLetter, state->path, state->fillPattern, state->strokePattern, stroke, fill, eoFill,
            transformOf(state->ctm), scale(), QVTransformIdentity, clips, &made.out, &made.size,
            "Pat", folderString());
        clips->release();
        record(made, path);
    }

    std::vector<MadePicture> made;

private:
    static QVTransform scale() { return QVTransformMakeScale(kScale300, kScale300); }
    QVString* folderString() { return _QVStringFromChar(folder.c_str()); }
    void record(MadePicture m, QVString* path)
    {
        // Copies the text, so the result doesn't depend on the lifetime of the kit's string. A
        // null answer becomes an empty path, which the test rejects before it opens the file.
        m.path = path ? path->UTF8String() : "";
        made.push_back(m);
    }

    std::string folder;
};

std::string streamObject(const std::string& entries, const std::string& data)
{
    // Length counts the data alone, without the line break before endstream. The pattern's content
    // "q 32 0 0 32 0 0 cm /Im0 Do Q" gives 28. The data may hold zero bytes, so it must stay a
    // std::string and not pass through a C string.
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// A one-page Letter PDF: the content, its resources, and further objects numbered from 6.
std::string letterPage(const std::string& content, const std::string& resources,
                       const std::vector<std::string>& more = {})
{
    // The position in this list is the object number that the references rely on: catalog 1, page
    // tree 2, page 3, content 4, resources 5. Inserting or reordering an entry breaks those
    // references.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources 5 0 R /Contents 4 0 R >>",
        streamObject("", content),
        resources,
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return testsupport::pdfFromObjects(objects);
}

// RGB samples, rows top first.
std::string rgbSamples(int width, int height, const std::function<Rgba(int, int)>& colorAt)
{
    std::string data;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Alpha is dropped, as DeviceRGB at 8 bits takes exactly three bytes a pixel: a 64 x
            // 64 image yields 12288 bytes.
            const Rgba c = colorAt(x, y);
            data += static_cast<char>(c.r);
            data += static_cast<char>(c.g);
            data += static_cast<char>(c.b);
        }
    }
    return data;
}

std::string imageObject(int width, int height, const std::function<Rgba(int, int)>& colorAt)
{
    return streamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(width) +
                            " /Height " + std::to_string(height) +
                            " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                        rgbSamples(width, height, colorAt));
}

struct RenderCase {
    const char* name;
    std::string pdf;
    // Must equal the text the delegate records for this sort of fill; it also selects the test's
    // name suffix.
    const char* kind;
};

// GoogleTest finds this overload by argument type and prints the case name in place of the bytes
// of the struct.
void PrintTo(const RenderCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<RenderCase> renderCases()
{
    // A circle of radius 150 around (306, 400), four cubic curves.
    const std::string circle = "456 400 m 456 482.85 388.85 550 306 550 c "
                               "223.15 550 156 482.85 156 400 c 156 317.15 223.15 250 306 250 c "
                               "388.85 250 456 317.15 456 400 c h";
    // The axis runs between the circle's left and right edges, 306 - 150 = 156 and 306 + 150 =
    // 456, so the colour changes across the whole visible width.
    const std::string shading =
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [156 0 456 0] /Function << "
        "/FunctionType 2 /Domain [0 1] /C0 [1 0.2 0] /C1 [0 0.3 1] /N 1 >> /Extend [true true] >>";
    // Smooth samples, so that the way a renderer interpolates them hardly matters.
    auto smooth = [](int x, int y) {
        // Meant for a 64 x 64 image: the largest value is 63 * 4 = 252, which still fits a byte. A
        // larger image would wrap around and lose its smoothness.
        return Rgba{static_cast<unsigned>(x * 4), static_cast<unsigned>(y * 4), 128, 255};
    };
    // A tile that repeats smoothly: sines with the tile's period.
    auto periodic = [](int x, int y) {
        // One full turn over 32 samples, so column 32 would equal column 0 and neighbouring tiles
        // join without a jump. Red stays within 110 to 190 and green within 80 to 160, so nothing
        // is cut off.
        const double k = 2 * M_PI / 32;
        return Rgba{static_cast<unsigned>(150 + 40 * std::sin(k * x)),
                    static_cast<unsigned>(120 + 40 * std::cos(k * y)), 60, 255};
    };
    // In the image case the clip is set before cm and so stays in page units: it keeps 100 to 200
    // of an image covering 50 to 250, cutting all four sides. In the pattern case the 200 x 150
    // rectangle is no multiple of the 32-point cell, so partial tiles are drawn too.
    return {
        {"two-stop axial shading under a circular clip",
         letterPage("q " + circle + " W n /Sh0 sh Q", "<< /Shading << /Sh0 6 0 R >> >>", {shading}),
         "shading"},
        {"image under a rectangular clip",
         letterPage("q 100 100 100 100 re W n 200 0 0 200 50 50 cm /Im0 Do Q",
                    "<< /XObject << /Im0 6 0 R >> >>", {imageObject(64, 64, smooth)}),
         "clipped image"},
        {"tiling pattern whose one image fills its cell",
         letterPage("/Pattern cs /P0 scn 100 100 200 150 re f", "<< /Pattern << /P0 6 0 R >> >>",
                    {streamObject("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 32 32] "
                                  "/XStep 32 /YStep 32 /Resources << /XObject << /Im0 7 0 R >> >>",
                                  "q 32 0 0 32 0 0 cm /Im0 Do Q"),
                     imageObject(32, 32, periodic)}),
         "pattern"},
    };
}

// Where the picture's top-left pixel lies in the 300-dpi page render.
void pictureOrigin(const MadePicture& m, int* left, int* top)
{
    const QVTransform scale = QVTransformMakeScale(kScale300, kScale300);
    QVRect unflipped = m.out;
    if (m.topLeftOrigin) {
        // Back to bottom-up coordinates, so that rounding to whole pixels happens in the
        // orientation of the canvas. With y 192 and height 300 this gives 300; scaled, the
        // rectangle spans 1250 to 2500, and the top row is 3300 - 2500 = 800.
        unflipped.origin.y = 792 - m.out.origin.y - m.out.size.height;
    }
    const QVRect pixels = QVRectIntegral(QVRectApplyAffineTransform(unflipped, scale));
    *left = static_cast<int>(pixels.origin.x);
    *top = m.topLeftOrigin ? 3300 - static_cast<int>(pixels.origin.y + pixels.size.height)
                           : static_cast<int>(pixels.origin.y);
}

class PictureRenderComparisonTest : public testing::TestWithParam<RenderCase> { };

TEST_P(PictureRenderComparisonTest, PictureMatchesTheReferenceRenderer)
{
    const RenderCase& c = GetParam();
    {
        // Declared first and therefore destroyed last, after the scanner, document, delegate and
        // folder, also when an ASSERT leaves the test early.
        QVAutoReleasePoolScope pool;
        testsupport::TempFolder dir("vc-pictures");
        ASSERT_TRUE(dir.ok());
        const std::string pictures = dir.file("pictures");
        ASSERT_EQ(mkdir(pictures.c_str(), 0700), 0);
        const std::string pdfPath = dir.file("page.pdf");
        // mutool needs a file, while the scanner's document is built from the same bytes in
        // memory.
        ASSERT_TRUE(testsupport::writeFile(pdfPath, c.pdf));

        // The scanner keeps calling into the delegate during the scan, so the delegate is declared
        // before it and outlives it.
        KitDelegate delegate(pictures);
        ScanDocument doc(c.pdf);
        XPDFScanner scanner(&delegate, _QVStringFromChar(dir.path().c_str()), nullptr);
        EXPECT_EQ(scanner.scanPageAtIndex(doc.page(1), 0, false, false), kXPDFScanDone) << c.name;
        // Stops before an empty list is indexed. It also demands a single callback: the image
        // inside the tiling pattern must not arrive as a picture of its own.
        ASSERT_EQ(delegate.made.size(), 1u) << c.name;
        const MadePicture& m = delegate.made[0];
        EXPECT_EQ(m.kind, c.kind);
        ASSERT_FALSE(m.path.empty()) << c.name;

        const testsupport::RunResult check = testsupport::runProgram({"pngcheck", m.path});
        EXPECT_EQ(check.status, 0) << c.name << ": " << check.out << check.err;
        const testsupport::RunResult size =
            testsupport::runProgram({"identify", "-format", "%w %h", m.path});
        EXPECT_EQ(size.status, 0) << c.name << ": " << size.err;
        char expectedSize[64];
        // %g prints whole numbers without decimals, as identify does, so the texts can be compared
        // directly; a fractional size would fail here.
        std::snprintf(expectedSize, sizeof expectedSize, "%g %g", m.size.width, m.size.height);
        EXPECT_EQ(size.out, expectedSize) << c.name;

        const std::string refPath = dir.file("reference.png");
        const testsupport::RunResult draw = testsupport::runProgram(
            {"mutool", "draw", "-q", "-r", "300", "-o", refPath, pdfPath, "1"});
        ASSERT_EQ(draw.status, 0) << draw.err;
        const Picture reference = load(refPath);
        // 612 / 72 * 300 = 2550 and 792 / 72 * 300 = 3300. pictureOrigin relies on this height
        // when it turns rows around.
        ASSERT_EQ(reference.width, 2550);
        ASSERT_EQ(reference.height, 3300);

        const Picture ours = load(m.path);
        ASSERT_EQ(ours.width, static_cast<int>(m.size.width));
        ASSERT_EQ(ours.height, static_cast<int>(m.size.height));
        // Keeps a tiny picture from passing on a few matching pixels, and keeps the divisor of the
        // mean above zero.
        ASSERT_GT(ours.width * ours.height, 10000) << c.name << ": a picture worth comparing";
        int left = 0;
        int top = 0;
        pictureOrigin(m, &left, &top);
        // With the picture wholly inside the reference, the loop needs no bounds checks of its
        // own; pixel() would otherwise report a failure for each pixel outside.
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        ASSERT_LE(left + ours.width, reference.width);
        ASSERT_LE(top + ours.height, reference.height);
        double sum[3] = {0, 0, 0};
        for (int y = 0; y < ours.height; ++y) {
            for (int x = 0; x < ours.width; ++x) {
                const Rgba o = pixel(ours, x, y);
                const Rgba r = pixel(reference, left + x, top + y);
                const unsigned ov[3] = {o.r, o.g, o.b};
                const unsigned rv[3] = {r.r, r.g, r.b};
                for (int k = 0; k < 3; ++k) {
                    // Over white, as the reference renders the page.
                    const double over = (ov[k] * o.a + 255.0 * (255 - o.a)) / 255.0;
                    // Colours count as not premultiplied: 200 at alpha 128 gives (25600 + 32385) /
                    // 255, about 227.4. A fully transparent pixel becomes 255 whatever its colour,
                    // so the area outside the clip has to match the white page.
                    sum[k] += std::fabs(over - rv[k]);
                }
            }
        }
        const double n = static_cast<double>(ours.width) * ours.height;
        for (int k = 0; k < 3; ++k) {
            // The limit is on the mean, so edge pixels that two renderers smooth differently may
            // differ widely: one pixel in a hundred off by 255 adds just 2.55. Separate channels
            // keep an error in one from being diluted by the others.
            EXPECT_LE(sum[k] / n, 3.0) << c.name << ", channel " << k;
        }
    }
}

// One case a shard: each renders a Letter page at 300 dpi twice.
INSTANTIATE_TEST_SUITE_P(Pages, PictureRenderComparisonTest, testing::ValuesIn(renderCases()),
                         [](const testing::TestParamInfo<RenderCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // needs unique names, so the free-text case name won't do, and a
                             // second case of the same kind would clash.
                             return std::string(
                                 info.param.kind == std::string("shading")   ? "Shading"
                                 : info.param.kind == std::string("pattern") ? "Pattern"
                                                                             : "ClippedImage");
                         });

// A shape group drawn through a clip and a shading, made by one thread into the shared folder.
std::vector<std::string> makePictures(const std::string& folder)
{
    // Each call has its own pool scope; the answers are copied into std::string before it ends.
    QVAutoReleasePoolScope pool;
    QVString* into = _QVStringFromChar(folder.c_str());
    std::vector<std::string> paths;

    QVPath* square = rectPath(QVRectMake(20, 20, 200, 150));
    XPDFShapePath* shape = new XPDFShapePath(square);
    square->release();
    // The colours, like the dash array below, are passed by pointer and live on the stack until
    // after the merge.
    QVColor green(0.1f, 0.7f, 0.2f, 1.0f);
    QVColor black(0.0f, 0.0f, 0.0f, 1.0f);
    shape->setFillcolor(&green);
    shape->setStrokecolor(&black);
    shape->filled = true;
    shape->stroked = true;
    shape->strokeweight = 3;
    shape->fillAlpha = 0.7f;
    double dash[] = {6, 3};
    shape->setStrokeDash(dash, 2, 0);
    // The circle shares the square's centre (120, 95). Its radius of 80 lies between the half
    // height 75 and the half width 100, so it cuts off the left and right sides but crosses the
    // top and bottom edges.
    shape->clipPaths = listOf({circlePath(120, 95, 80)});
    shape->displayX = 20;
    shape->displayY = 20;
    shape->displayWidth = 200;
    shape->displayHeight = 150;
    QVArray* shapes = listOf({shape});
    // Both pictures use the name "T" and every thread the same folder, so distinct file names have
    // to come from the kit itself.
    QVString* merged =
        XPDFMergePathsToImage(shapes, QVSizeMake(300, 200), QVTransformMakeScale(2, 2),
                              QVTransformIdentity, true, nullptr, nullptr, "T", into);
    // The list took over the only reference held here to the shape, so shape must not be used
    // after this.
    shapes->release();
    // A failure adds an empty string, so the result has two entries either way and the caller can
    // compare them by index.
    paths.push_back(merged ? merged->UTF8String() : "");

    GfxShading* shading = shadingFrom(axialText(0, 300, "[1 1 0]", "[0 0.5 1]"));
    GfxPath* area = rectGfxPath(0, 0, 300, 200);
    QVArray* clips = listOf({circlePath(150, 100, 90)});
    QVString* shaded = XPDFDrawShadingInContextSize(
        QVSizeMake(300, 200), area, shading, QVTransformIdentity, QVTransformMakeScale(2, 2),
        QVTransformIdentity, clips, nullptr, nullptr, "T", into);
    clips->release();
    // The engine's path and shading are plain objects to delete, unlike the reference-counted list
    // above; all three must last until the kit has returned.
    delete area;
    delete shading;
    paths.push_back(shaded ? shaded->UTF8String() : "");
    return paths;
}

TEST(PictureThreadsTest, SixteenThreadsMakeDistinctFilesWithTheSamePixels)
{
    testsupport::TempFolder dir("vc-pictures");
    ASSERT_TRUE(dir.ok());
    // Made before any thread starts, as the undisturbed standard for names and pixels.
    const std::vector<std::string> alone = makePictures(dir.path());
    ASSERT_EQ(alone.size(), 2u);

    constexpr int kThreads = 16;
    // Sized up front: each thread assigns only its own element and the outer vector never
    // reallocates, so no lock is needed.
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it; the rest is captured by reference
        // and stays alive past the joins.
        threads.emplace_back([&, t] { made[t] = makePictures(dir.path()); });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    std::set<std::string> names(alone.begin(), alone.end());
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(made[t].size(), 2u);
        for (size_t k = 0; k < 2; ++k) {
            ASSERT_FALSE(made[t][k].empty()) << "thread " << t;
            // The set starts with the names made alone, so a clash with those is caught as well as
            // one between threads.
            EXPECT_TRUE(names.insert(made[t][k]).second) << "a file name made twice";
            const Picture single = load(alone[k]);
            const Picture threaded = load(made[t][k]);
            EXPECT_EQ(threaded.width, single.width);
            EXPECT_EQ(threaded.height, single.height);
            // Exact equality with no tolerance, since the same code draws the same input.
            EXPECT_TRUE(threaded.rgba == single.rgba) << "thread " << t << ", picture " << k;
        }
    }
    // 2 * (16 + 1) = 34. This also catches the two pictures made alone sharing a name, which the
    // insertions above would not show.
    EXPECT_EQ(names.size(), size_t(2 * (kThreads + 1)));
}

} // namespace

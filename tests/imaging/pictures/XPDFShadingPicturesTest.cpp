/*
 * Draws shadings and patterns through XPDFDrawShadingInContextSize and
 * XPDFDrawPatternInContextSize, then loads the PNG files they write and checks pixels, sizes,
 * rectangles and file names. The first tests call the two functions directly with hand-built
 * shadings, tiling patterns and areas. The last test goes the whole way: it builds small PDF
 * pages, scans them with a delegate that makes the calls from the graphics state, and compares
 * each picture with PageRenderer's output for the same page. Rectangles that come back are in page
 * units from the top-left corner, while paths go in with PDF's bottom-left origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "imaging/pictures/XPDFShadingPictures.h"
#include "imaging/render/PageRenderer.h"
#include "pdf/document/base/gmem.h"
#include "pdf/scan/paths/XPDFPathConversion.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "pdf/scan/patterns/GfxTilingPattern.h"
#include "tests/imaging/pictures/PictureTestSupport.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/PdfBuilder.h"

namespace {

using namespace picturetest;

// Stands in for each of the three transforms the drawing calls take, so in the direct tests one
// page unit is one picture pixel and expected sizes can be read straight off the rectangles.
const QVTransform kId = QVTransformIdentity;

// An RGB image XObject of 2 x 2 samples, one colour per quadrant (rows top first).
void quadrantImage(Object* out)
{
    // Twelve raw bytes, three for each of four samples. The order must be row by row from the top,
    // because that is how PDF image data is laid out.
    std::string data;
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 2; ++x) {
            const Rgba c = quadrant(x, y);
            data += static_cast<char>(c.r);
            data += static_cast<char>(c.g);
            data += static_cast<char>(c.b);
        }
    }
    exporttest::imageObject("<< /Type /XObject /Subtype /Image /Width 2 /Height 2 "
                            "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                            data, out);
}

// A one-colour RGB image XObject of 1 x 1 sample.
void plainImage(Object* out, unsigned char r, unsigned char g, unsigned char b)
{
    exporttest::imageObject(
        "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 "
        "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
        std::string{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)}, out);
}

// A tiling pattern whose resources hold the given image XObjects (moved in), in order, with
// the Matrix given.
std::unique_ptr<GfxTilingPattern> tilingPattern(const char* name, std::vector<Object> images,
                                                const double* matrix)
{
    // The pattern can show nothing but images: its content object is null, so there are no cell
    // operators to run, and the XObject dictionary built here is the one source of a tile. Keys
    // count from Im1 in vector order, which is what makes "the last image" well defined for the
    // tests.
    Object xobjects;
    scantest::parseObj("<< >>", &xobjects);
    for (size_t i = 0; i < images.size(); ++i) {
        const std::string key = "Im" + std::to_string(i + 1);
        // The dictionary takes over the key string it is given, hence a fresh heap copy for each
        // entry rather than a pointer into the local std::string.
        xobjects.dictAdd(copyString(key.c_str()), &images[i]);
    }
    Object resources;
    scantest::parseObj("<< /ProcSet [/PDF /ImageC] >>", &resources);
    resources.dictAdd(copyString("XObject"), &xobjects);
    Object content;
    content.initNull();
    // Box and steps are one unit, whatever the images measure. With a tenfold Matrix a step would
    // span 10 units, yet a tile of 2 x 2 samples is expected to repeat every 20, so the period the
    // tests look for comes from the image's pixel count and not from these steps.
    double bbox[4] = {0, 0, 1, 1};
    auto pattern = std::make_unique<GfxTilingPattern>(1, 1, bbox, 1.0, 1.0, &resources,
                                                      const_cast<double*>(matrix), &content, name);
    // Gives up this function's hold on the dictionary. The pattern is drawn from after this point,
    // so it relies on the hold it took itself when it was constructed.
    resources.free();
    return pattern;
}

// Adds nothing to the base fixture, which supplies folder() and dir. The tests that count files
// rely on finding just their own pictures there.
class ShadingPicturesTest : public PictureTest { };

TEST_F(ShadingPicturesTest, AxialEndsAndRampInDeviceRgb)
{
    // The axis runs from x = 50 to x = 150, so the probes at x = 10 and x = 190 lie off its two
    // ends and show that the end colours carry on outwards. They are flat there and can be
    // compared exactly.
    struct Case {
        const char* c0;
        const char* c1;
        Rgba before;
        Rgba beyond;
        Rgba middle; // at the axis middle, within 2 per channel
    } cases[] = {
        {"[1 0 0]", "[0 0 1]", {255, 0, 0, 255}, {0, 0, 255, 255}, {128, 0, 128, 255}},
        // A component of 0.5 is 0x8000 in 16.16, which becomes 128.
        {"[0.5 0.5 0.5]", "[0 1 0]", {128, 128, 128, 255}, {0, 255, 0, 255}, {64, 191, 64, 255}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GfxShading> shading(shadingFrom(axialText(50, 150, c.c0, c.c1)));
        std::unique_ptr<GfxPath> area(rectGfxPath(0, 0, 200, 100));
        QVArray* clips = listOf({rectPath(QVRectMake(0, 0, 200, 100))});
        // Starting from recognisable values shows whether the call wrote its out arguments; a
        // rectangle that merely stayed untouched cannot pass for a result.
        QVRect out = kUntouchedRect;
        QVSize size = kUntouchedSize;
        QVString* path =
            XPDFDrawShadingInContextSize(QVSizeMake(200, 100), area.get(), shading.get(), kId, kId,
                                         kId, clips, &out, &size, "Ramp", folder());
        clips->release();
        // The path is dereferenced a few lines on, so a null has to end the test here instead of
        // being recorded and passed over.
        ASSERT_NE(path, nullptr) << c.c0;
        EXPECT_EQ(rectText(out), rectText(QVRectMake(0, 0, 200, 100)));
        EXPECT_EQ(sizeText(size), "200 x 100");
        const Picture picture = load(path->UTF8String());
        EXPECT_EQ(rgbaText(pixel(picture, 10, 50)), rgbaText(c.before)) << c.c0;
        EXPECT_EQ(rgbaText(pixel(picture, 190, 50)), rgbaText(c.beyond)) << c.c0;
        // The centre of pixel 100 is at x = 100.5, which is 0.505 of the way along the axis and
        // not 0.5. Red to blue then gives about 126 and 129 instead of 128, which is why the
        // middle has a tolerance and the ends have none.
        const Rgba mid = pixel(picture, 100, 50);
        EXPECT_NEAR(mid.r, c.middle.r, 2) << c.c0;
        EXPECT_NEAR(mid.g, c.middle.g, 2) << c.c0;
        EXPECT_NEAR(mid.b, c.middle.b, 2) << c.c0;
        EXPECT_EQ(mid.a, 255u);
    }
}

TEST_F(ShadingPicturesTest, UnpaintableShadingsSaveTransparentPictures)
{
    // The axis here is 0.005 long. Such a shading still yields a file of the full size, only with
    // nothing painted in it; that differs from a missing shading, which yields null and no file.
    struct Case {
        const char* name;
        std::string shading;
    } cases[] = {
        {"axis shorter than 0.01 both ways", axialText(100, 100.005, "[1 0 0]", "[0 0 1]")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<GfxShading> shading(shadingFrom(c.shading));
        std::unique_ptr<GfxPath> area(rectGfxPath(0, 0, 200, 100));
        QVRect out = kUntouchedRect;
        QVSize size = kUntouchedSize;
        // No clip: the picture is the whole ceiled page.
        QVString* path =
            XPDFDrawShadingInContextSize(QVSizeMake(100.5f, 50.2f), area.get(), shading.get(), kId,
                                         kId, kId, nullptr, &out, &size, nullptr, folder());
        ASSERT_NE(path, nullptr) << c.name;
        EXPECT_EQ(rectText(out), rectText(QVRectMake(0, 0, 101, 51))) << c.name;
        EXPECT_EQ(sizeText(size), "101 x 51") << c.name;
        const Picture picture = load(path->UTF8String());
        ASSERT_EQ(picture.width, 101);
        ASSERT_EQ(picture.height, 51);
        // Folding the page into its largest alpha gives one failure message for the picture
        // instead of up to 101 x 51 = 5151 of them. Zero as the maximum means that every pixel is
        // fully transparent.
        unsigned maxAlpha = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                maxAlpha = std::max(maxAlpha, pixel(picture, x, y).a);
            }
        }
        EXPECT_EQ(maxAlpha, 0u) << c.name;
    }
}

TEST_F(ShadingPicturesTest, NothingToPaintGivesNullAndLeavesOutArguments)
{
    std::unique_ptr<GfxPath> area(rectGfxPath(0, 0, 10, 10));
    QVRect out = kUntouchedRect;
    QVSize size = kUntouchedSize;
    EXPECT_EQ(XPDFDrawShadingInContextSize(kLetter, area.get(), nullptr, kId, kId, kId, nullptr,
                                           &out, &size, "S", folder()),
              nullptr);
    // Stroke and fill are both asked for, so it is the absence of both patterns, not the flags,
    // that leaves nothing to paint.
    EXPECT_EQ(XPDFDrawPatternInContextSize(kLetter, area.get(), nullptr, nullptr, true, true, false,
                                           kId, kId, kId, nullptr, &out, &size, "P", folder()),
              nullptr);
    EXPECT_EQ(rectText(out), rectText(kUntouchedRect));
    EXPECT_EQ(sizeText(size), sizeText(kUntouchedSize));
    // A null result also has to mean that no file was left behind in the folder.
    EXPECT_TRUE(dir.files().empty());
}

TEST_F(ShadingPicturesTest, TilingPatternRepeatsItsLastImageOnePixelPerUnit)
{
    // Scales pattern units by ten, so one image sample covers 10 x 10 page units and the tile of 2
    // x 2 samples covers 20 x 20. The path of 40 x 20 is therefore two tiles wide and one high.
    const double tenfold[6] = {10, 0, 0, 10, 0, 0};
    std::vector<Object> images(2);
    plainImage(&images[0], 9, 9, 9); // exported, but the last image is the tile
    quadrantImage(&images[1]);
    std::unique_ptr<GfxTilingPattern> pattern = tilingPattern("T", std::move(images), tenfold);
    std::unique_ptr<GfxPath> path(rectGfxPath(0, 0, 40, 20));
    QVRect out = kUntouchedRect;
    QVSize size = kUntouchedSize;
    QVString* file = XPDFDrawPatternInContextSize(QVSizeMake(100, 100), path.get(), pattern.get(),
                                                  nullptr, false, true, false, kId, kId, kId,
                                                  nullptr, &out, &size, "P", folder());
    ASSERT_NE(file, nullptr);
    // The content clip is the path: its box, top-left origin on a 100-high page.
    EXPECT_EQ(rectText(out), rectText(QVRectMake(0, 80, 40, 20)));
    EXPECT_EQ(sizeText(size), "40 x 20");
    const Picture picture = load(file->UTF8String());
    // Tile pixel (0, 0) is the image's bottom-left sample at the pattern origin; one sample is
    // 10 x 10 units; the tile repeats every 20 units.
    struct Probe {
        // Picture rows count from the top and the pattern's origin is at the bottom. Probe (5, 15)
        // is at height 20 - 15 = 5, in the lower sample row, while (5, 5) is at height 15, in the
        // upper one. In x, 25 is 5 past the first repeat and shows the left column again, and 35
        // is 15 past it and shows the right.
        int x, y;
        Rgba expected;
    } probes[] = {
        {5, 5, kTopLeft},       {15, 5, kTopRight}, {5, 15, kBottomLeft},
        {15, 15, kBottomRight}, {25, 5, kTopLeft},  {35, 15, kBottomRight},
    };
    // Pixel centres lie half a pixel off the samples' centres: the tile filter mixes in a
    // little of the neighbours.
    for (const Probe& p : probes) {
        const Rgba got = pixel(picture, p.x, p.y);
        EXPECT_NEAR(got.r, p.expected.r, 8) << p.x << "," << p.y;
        EXPECT_NEAR(got.g, p.expected.g, 8) << p.x << "," << p.y;
        EXPECT_NEAR(got.b, p.expected.b, 8) << p.x << "," << p.y;
        EXPECT_EQ(got.a, 255u) << p.x << "," << p.y;
    }
    // Both images were exported under the tile name, beside the picture, whose name ("P",
    // then the fill pattern's name) has the same form.
    EXPECT_EQ(matching("IMG_P_T_[0-9A-Z]{16}\\.PNG"), 3);
    // Together with the count above this proves that the folder holds the two tile images and the
    // picture, and nothing under another name.
    EXPECT_EQ(dir.files().size(), 3u);
}

TEST_F(ShadingPicturesTest, FillAndStrokePatternNamesAndEmptyStroke)
{
    // One sample covers one unit and the images have a single sample, so the fill is a flat
    // colour. No neighbouring colour can mix in, and the pixels can be compared exactly.
    const double unit[6] = {1, 0, 0, 1, 0, 0};
    std::vector<Object> fillImages(1);
    plainImage(&fillImages[0], 200, 0, 0);
    std::vector<Object> strokeImages(1);
    plainImage(&strokeImages[0], 0, 0, 200);
    std::unique_ptr<GfxTilingPattern> p1 = tilingPattern("P1", std::move(fillImages), unit);
    std::unique_ptr<GfxTilingPattern> p2 = tilingPattern("P2", std::move(strokeImages), unit);
    std::unique_ptr<GfxPath> path(rectGfxPath(10, 10, 30, 30));

    QVString* both = XPDFDrawPatternInContextSize(QVSizeMake(50, 50), path.get(), p1.get(),
                                                  p2.get(), true, true, false, kId, kId, kId,
                                                  nullptr, nullptr, nullptr, "P", folder());
    ASSERT_NE(both, nullptr);
    // The picture's name is built from the caller's name, then the fill pattern's, then the stroke
    // pattern's. The exported tiles carry one pattern name each, so the three expressions used
    // here cannot match one another's files.
    EXPECT_TRUE(std::regex_match(file(both), std::regex("IMG_P_P1_P2_[0-9A-Z]{16}\\.PNG")))
        << file(both);
    EXPECT_EQ(matching("IMG_P_P1_[0-9A-Z]{16}\\.PNG"), 1) << "fill tile";
    EXPECT_EQ(matching("IMG_P_P2_[0-9A-Z]{16}\\.PNG"), 1) << "stroke tile";
    // The stroke pattern paints nothing: the fill's red shows everywhere in the path.
    const Picture filled = load(both->UTF8String());
    // Pixel (1, 1) sits just inside the corner of the path, where a painted stroke would show
    // first; (15, 15) is the middle, which no thin outline would reach.
    EXPECT_EQ(rgbaText(pixel(filled, 1, 1)), rgbaText({200, 0, 0, 255}));
    EXPECT_EQ(rgbaText(pixel(filled, 15, 15)), rgbaText({200, 0, 0, 255}));

    QVRect out = kUntouchedRect;
    // With the fill off and its pattern null, the stroke pattern still produces a file and a
    // rectangle, and its name follows the caller's directly. The result is a transparent picture,
    // not a null path.
    QVString* strokeOnly =
        XPDFDrawPatternInContextSize(QVSizeMake(50, 50), path.get(), nullptr, p2.get(), true, false,
                                     false, kId, kId, kId, nullptr, &out, nullptr, "S", folder());
    ASSERT_NE(strokeOnly, nullptr);
    EXPECT_TRUE(std::regex_match(file(strokeOnly), std::regex("IMG_S_P2_[0-9A-Z]{16}\\.PNG")));
    // The path spans heights 10 to 40 on a page 50 high, so its distance from the top is 50 - 40 =
    // 10, the same as its distance from the left.
    EXPECT_EQ(rectText(out), rectText(QVRectMake(10, 10, 30, 30)));
    const Picture empty = load(strokeOnly->UTF8String());
    ASSERT_EQ(empty.width, 30);
    for (int y = 0; y < empty.height; ++y) {
        for (int x = 0; x < empty.width; ++x) {
            // Stops at the first painted pixel, which is enough to locate the fault and avoids as
            // many as 900 messages.
            ASSERT_EQ(pixel(empty, x, y).a, 0u) << x << "," << y;
        }
    }
}

TEST_F(ShadingPicturesTest, ShadingPatternMatrixAppliesOnlyWhileItPaints)
{
    // The fill's Matrix moves its axis far to the right; the stroke's gradient must still lie
    // where its own identity Matrix puts it.
    const std::string fillText = "<< /PatternType 2 /Matrix [1 0 0 1 1000 0] /Shading " +
                                 axialText(0, 100, "[1 0 0]", "[0 0 1]") + " >>";
    const std::string strokeText = "<< /PatternType 2 /Matrix [1 0 0 1 0 0] /Shading " +
                                   axialText(0, 100, "[0 1 0]", "[0 0 0]") + " >>";
    // The two axes are kept far apart on purpose: the fill's lies at x = 1000 to 1100 and the
    // stroke's at 0 to 100. If the fill's Matrix were still in force during the stroke, x = 75
    // would be well before the stroke's axis and show its pure starting green of 255.
    std::unique_ptr<GfxPattern> fillPattern(patternFrom(fillText, "F"));
    std::unique_ptr<GfxPattern> strokePattern(patternFrom(strokeText, "G"));
    std::unique_ptr<GfxPath> path(rectGfxPath(0, 0, 100, 50));
    QVString* file = XPDFDrawPatternInContextSize(
        QVSizeMake(100, 50), path.get(), fillPattern.get(), strokePattern.get(), true, true, false,
        kId, kId, kId, nullptr, nullptr, nullptr, "M", folder());
    ASSERT_NE(file, nullptr);
    const Picture picture = load(file->UTF8String());
    // The shading stroke fills the path's area: at x = 75, three quarters from green to black.
    const Rgba got = pixel(picture, 75, 25);
    // A quarter of 255 is about 64; the pixel centre at 75.5 brings it nearer to 62, within the
    // tolerance. Red must be zero because the fill beneath is red at this point, so any of it
    // showing would mean that the stroke had not covered the fill.
    EXPECT_NEAR(got.g, 64, 3) << rgbaText(got);
    EXPECT_EQ(got.r, 0u);
    EXPECT_EQ(got.a, 255u);
}

// --- Pictures against the page renderer's render of the same page ---

// A small page, 600 x 450 pixels at 300 dpi.
const QVSize kCard = {144, 108};

// Hands the page's shading fills and pattern paths to the kit in page user space, as the page
// parsers do, and keeps the pictures it made with their rectangles.
class CardDelegate : public XPDFScannerDelegate {
public:
    // The folder is neither retained nor released here, so the caller must keep it alive for as
    // long as pages are scanned.
    explicit CardDelegate(QVString* folderA) : folder(folderA) { }

    // The card pages draw no text, so there is nothing to keep.
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState*, QVString*, QVSize) override { }

    void XPDFScannerDelegate_didScanShadingFill(XPDFScanner*, GfxState* state,
                                                GfxShading* shading) override
    {
        // The sh operator paints the current clip region and brings no path of its own. The clips
        // are therefore taken from the graphics state, and an area has to be made up for the call.
        QVArray* clips = QVPathsFromGfxPaths(state->clipPathArray, state->clipPathCount, 1);
        const QVTransform ctm = ctmOf(state);
        QVPath* card = rectPath(QVRectMake(0, 0, kCard.width, kCard.height));
        // The drawing call applies the CTM to its area, so the card rectangle is first taken back
        // through the inverse. With a CTM that doubles, the width of 144 becomes 72 here and 144
        // again when drawn. This needs a CTM that has an inverse.
        card->applyTransform(QVTransformInvert(ctm));
        GfxPath* area = GfxPathFromQVPath(card, 1);
        card->release();
        Made made;
        made.path =
            XPDFDrawShadingInContextSize(kCard, area, shading, ctm, scale(), QVTransformIdentity,
                                         clips, &made.rect, &made.size, "Card", folder);
        delete area;
        clips->release();
        // Added even when the path is null, so the test can tell a callback that never came (no
        // entry) from a call that painted nothing (an entry with a null path).
        pictures.push_back(made);
    }

    void XPDFScannerDelegate_didScanPathPattern(XPDFScanner*, GfxState* state, QVPath*, bool stroke,
                                                bool fill, bool eoFill) override
    {
        // Nothing is mapped back here, unlike for a shading fill: state->path is already in user
        // space and goes in with the CTM that belongs to it. The QVPath the scanner hands over is
        // left unused.
        QVArray* clips = QVPathsFromGfxPaths(state->clipPathArray, state->clipPathCount, 1);
        Made made;
        made.path = XPDFDrawPatternInContextSize(kCard, state->path, state->fillPattern,
                                                 state->strokePattern, stroke, fill, eoFill,
                                                 ctmOf(state), scale(), QVTransformIdentity, clips,
                                                 &made.rect, &made.size, "Card", folder);
        clips->release();
        pictures.push_back(made);
    }

    // The defaults are the untouched values, so an entry whose call returned null still shows
    // whether its rectangle and size were written.
    struct Made {
        QVString* path = nullptr;
        QVRect rect = kUntouchedRect; // page units, top-left origin
        QVSize size = kUntouchedSize;
    };
    std::vector<Made> pictures;

private:
    // Takes page units to pixels at 300 dpi: 144 x 108 units become 600 x 450 pixels, the size the
    // page renderer is held to.
    static QVTransform scale() { return QVTransformMakeScale(kScale300, kScale300); }
    static QVTransform ctmOf(GfxState* state)
    {
        const double* m = state->ctm;
        return QVTransformMake(float(m[0]), float(m[1]), float(m[2]), float(m[3]), float(m[4]),
                               float(m[5]));
    }
    QVString* folder;
};

std::string stream(const std::string& entries, const std::string& data)
{
    // The length is that of the data alone, without the line breaks around it: "/Sh0 sh" gives 7.
    // It comes from size(), so mesh data with zero bytes in it is counted and copied whole.
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data +
           "\nendstream";
}

// The card page drawing `content` with `resources`; further objects are numbered from 6.
std::string cardPdf(const std::string& content, const std::string& resources,
                    const std::vector<std::string>& more)
{
    // The position in this list is the object number, counted from 1, and the references are
    // written out by hand: the page is object 3, its content 4 and its resources 5. Inserting or
    // reordering entries would break those references and the "6 0 R" and "7 0 R" of the cases.
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 108] /Resources 5 0 R /Contents 4 0 R >>",
        stream("", content),
        resources,
    };
    objects.insert(objects.end(), more.begin(), more.end());
    return testsupport::pdfFromObjects(objects);
}

// Big-endian bytes of a free-form triangle mesh vertex: flag, 16-bit x and y over the page's
// Decode range, 8-bit RGB.
std::string meshVertex(int x, int y, unsigned char r, unsigned char g, unsigned char b)
{
    // Spreads 0 to 144 over the full 16 bits, the reverse of what the shading's Decode array does:
    // x = 144 becomes 65535, bytes FF FF, and x = 0 becomes 0. The divisors here and the Decode
    // ranges must be changed together.
    const unsigned ex = unsigned(std::lround(x / 144.0 * 65535));
    const unsigned ey = unsigned(std::lround(y / 108.0 * 65535));
    // Flag 0 starts a new triangle, so each run of three vertices stands alone. The braces build
    // the string from single characters, which keeps all eight bytes although the first is zero.
    return std::string{0,       char(ex >> 8), char(ex & 0xFF), char(ey >> 8), char(ey & 0xFF),
                       char(r), char(g),       char(b)};
}

struct CardCase {
    const char* name;
    std::string pdf;
};

std::vector<CardCase> cardCases()
{
    const std::string shadingPage = "/Sh0 sh";
    const std::string shadingResources = "<< /Shading << /Sh0 6 0 R >> >>";
    // The two triangles share the diagonal from (144, 0) to (0, 108) and repeat its corner
    // colours, so the card is covered completely and the colour runs on across the join.
    const std::string mesh = meshVertex(0, 0, 255, 0, 0) + meshVertex(144, 0, 0, 255, 0) +
                             meshVertex(0, 108, 0, 0, 255) + meshVertex(144, 108, 255, 255, 0) +
                             meshVertex(144, 0, 0, 255, 0) + meshVertex(0, 108, 0, 0, 255);
    // Each page has one painting operator, so each scan should yield one picture. The radial case
    // ends at a disc of radius 50 around (72, 54), about 7854 of the card's 15552 square units,
    // and leaves the rest transparent. In the tiling cell the two 6 x 6 squares fill 72 of 144
    // square units before the diagonal is added. Both stay well above the quarter of opaque pixels
    // the test asks for.
    return {
        {"radial, extended at its start only",
         cardPdf(shadingPage, shadingResources,
                 {"<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [60 50 6 72 54 50] "
                  "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0.8 0] /C1 [0 0.2 1] /N 1 >> "
                  "/Extend [true false] >>"})},
        {"function-based, red along x, green along y, blue their product",
         cardPdf(
             shadingPage, shadingResources,
             {"<< /ShadingType 1 /ColorSpace /DeviceRGB /Domain [0 1 0 1] "
              "/Matrix [144 0 0 108 0 0] /Function 7 0 R >>",
              stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1]", "{ 2 copy mul }")})},
        {"free-form triangle mesh of two triangles",
         cardPdf(shadingPage, shadingResources,
                 {stream("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 "
                         "/BitsPerComponent 8 /BitsPerFlag 8 "
                         "/Decode [0 144 0 108 0 1 0 1 0 1]",
                         mesh)})},
        {"coloured tiling pattern of squares and a diagonal",
         cardPdf("/Pattern cs /P0 scn 10 12 120 80 re f", "<< /Pattern << /P0 6 0 R >> >>",
                 {stream("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 12 12] /XStep 12 "
                         "/YStep 12 /Matrix [1 0 0 1 3 2] /Resources << >>",
                         "1 0 0 rg 0 0 6 6 re f 0 0 1 rg 6 6 6 6 re f "
                         "0 0.5 0 RG 1.5 w 0 12 m 12 0 l S")})},
    };
}

TEST_F(ShadingPicturesTest, ShadingsAndVectorCellsPaintAsThePageRenders)
{
    for (const CardCase& c : cardCases()) {
        SCOPED_TRACE(c.name);
        ScanDocument doc(c.pdf);
        ASSERT_NE(doc.page(1), nullptr);
        CardDelegate delegate(folder());
        // The delegate collects the pictures while the scan runs, so they can be read only after
        // scanPageAtIndex returns.
        XPDFScanner scanner(&delegate, folder(), nullptr);
        EXPECT_EQ(scanner.scanPageAtIndex(doc.page(1), 0, false, false), kXPDFScanDone);
        ASSERT_EQ(delegate.pictures.size(), 1u);
        const CardDelegate::Made& made = delegate.pictures[0];
        ASSERT_NE(made.path, nullptr);
        const Picture ours = load(made.path->UTF8String());
        ASSERT_EQ(ours.width, int(made.size.width));
        ASSERT_EQ(ours.height, int(made.size.height));

        const PageRenderBuffer page = PageRenderer::renderToBuffer(doc.page(1), 300, true);
        ASSERT_FALSE(page.isEmpty());
        ASSERT_EQ(page.width(), 600);
        ASSERT_EQ(page.height(), 450);
        // Finds where the picture belongs in the page's render. Rectangle and render both count
        // from the top-left corner, so scaling to 300 dpi and rounding is enough, with no flip.
        const int left = int(std::lround(made.rect.origin.x * kScale300));
        const int top = int(std::lround(made.rect.origin.y * kScale300));
        // These bounds must hold before the loops below, which compute addresses in the page's
        // buffer from left and top without checking them again.
        ASSERT_GE(left, 0);
        ASSERT_GE(top, 0);
        ASSERT_LE(left + ours.width, page.width());
        ASSERT_LE(top + ours.height, page.height());

        double difference = 0;
        size_t opaque = 0;
        for (int y = 0; y < ours.height; ++y) {
            // Steps by the buffer's own row length rather than by width times 4, so any padding at
            // the end of a row is skipped.
            const unsigned char* row = page.pixels() + size_t(top + y) * page.bytesPerRow();
            for (int x = 0; x < ours.width; ++x) {
                const Rgba o = pixel(ours, x, y);
                opaque += o.a == 255;
                const unsigned char* r = row + size_t(left + x) * 4;
                const unsigned ov[3] = {o.r, o.g, o.b};
                // The picture has alpha and the page render is already on white, so each channel
                // is laid over white first. A value of 200 at alpha 128 becomes (200 * 128 + 255 *
                // 127) / 255, about 227; a transparent pixel becomes 255 and so must meet bare
                // page.
                for (int k = 0; k < 3; ++k) {
                    // Over the page's white.
                    const double over = (ov[k] * o.a + 255.0 * (255 - o.a)) / 255.0;
                    difference += std::fabs(over - r[k]);
                }
            }
        }
        const double pixels = double(ours.width) * ours.height;
        EXPECT_GT(pixels, 20000) << "a picture worth comparing";
        // Without this an almost empty picture could pass wherever the page is mostly white, since
        // transparent pixels compare as white.
        EXPECT_GT(double(opaque) / pixels, 0.25) << "the picture is painted";
        // The mean over three channels of every pixel may be off by one level in 255. Being a
        // mean, it tolerates edges that are smoothed differently: one value in a hundred may be
        // off by 100 if the others agree. A gradient that is shifted or a tile out of place adds
        // up to far more.
        EXPECT_LE(difference / (3 * pixels), 1.0);
    }
}

} // namespace

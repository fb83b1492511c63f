/*
 * Checks the behaviour that the picture functions have in common: the rectangle reported for a
 * crop, file names, clamping to the canvas, refusal of impossible sizes, alpha in the saved PNG,
 * and folders that cannot be written. The fixture's wrappers cut drawing a shading, a pattern or a
 * clipped image down to the arguments a test varies, so that tables can hold lambdas calling them.
 * Each wrapper builds its inputs anew, makes one call and returns the path of the picture, or null
 * when the call fails. Merged shapes are called directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/graphics/QVColor.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "imaging/pictures/XPDFShadingPictures.h"
#include "pdf/scan/items/XPDFImageFile.h"
#include "pdf/scan/items/XPDFShapePath.h"
#include "tests/imaging/pictures/PictureTestSupport.h"

namespace {

using namespace picturetest;

const QVTransform kId = QVTransformIdentity;

// A filled red shape over the rectangle.
XPDFShapePath* redShape(QVRect r)
{
    QVPath* path = rectPath(r);
    XPDFShapePath* shape = new XPDFShapePath(path);
    path->release();
    QVColor red(1.0f, 0.0f, 0.0f, 1.0f);
    shape->setFillcolor(&red);
    shape->filled = true;
    // The display rectangle is set to the path's own box, so that a crop to it holds exactly the
    // painted area.
    shape->displayX = r.origin.x;
    shape->displayY = r.origin.y;
    shape->displayWidth = r.size.width;
    shape->displayHeight = r.size.height;
    return shape;
}

// The steps every picture function shares, seen through the functions themselves.
class PictureProcedureTest : public PictureTest {
protected:
    QVString* shading(QVSize page, QVTransform scale, QVArray* clips, QVRect* out, QVSize* size,
                      const char* name)
    {
        std::unique_ptr<GfxShading> s(shadingFrom(axialText(0, 100, "[1 0 0]", "[0 0 1]")));
        // The area spans the whole page, so only the clips and the canvas limit what is drawn.
        std::unique_ptr<GfxPath> area(rectGfxPath(0, 0, page.width, page.height));
        return XPDFDrawShadingInContextSize(page, area.get(), s.get(), kId, scale, kId, clips, out,
                                            size, name, folder());
    }
    QVString* pattern(QVSize page, QVArray* clips, QVRect* out, const char* name,
                      const char* fillName, const char* strokeName)
    {
        const std::string text =
            "<< /PatternType 2 /Shading " + axialText(0, 100, "[1 0 0]", "[0 0 1]") + " >>";
        // Both patterns are built whatever the names are. A null name becomes an empty string
        // here, and the call below then gets a null pattern for that side.
        std::unique_ptr<GfxPattern> fill(patternFrom(text, fillName ? fillName : ""));
        std::unique_ptr<GfxPattern> stroke(patternFrom(text, strokeName ? strokeName : ""));
        std::unique_ptr<GfxPath> area(rectGfxPath(0, 0, page.width, page.height));
        // The call takes the fill pattern before the stroke pattern but the stroke name before the
        // fill name; swapping the names would reverse their order in the file name.
        return XPDFDrawPatternInContextSize(
            page, area.get(), fillName ? fill.get() : nullptr, strokeName ? stroke.get() : nullptr,
            strokeName, fillName, false, kId, kId, kId, clips, out, nullptr, name, folder());
    }
    QVString* clippedImage(QVSize page, QVArray* clips, QVRect* out, const char* name)
    {
        const std::string png = writePng(dir.file("source.png"), 4, 4, [](int, int) {
            return Rgba{0, 128, 0, 255};
        });
        // The image fills (0, 0, 200, 200), more than the (10, 20, 100, 50) clip the tests pass,
        // so the call has to cut and write a new file instead of answering with the source.
        return XPDFClipImageInContextSize(page, _QVStringFromChar(png.c_str()), kId, kId,
                                          QVTransformMake(200, 0, 0, -200, 0, 200),
                                          QVRectMake(0, 0, 200, 200), clips, out, nullptr, name,
                                          folder(), 1);
    }
};

TEST_F(PictureProcedureTest, ReportedRectangleOrigin)
{
    // A clip rectangle (10, 20, 100, 50) on a 792-high page: bottom-up canvases (shadings and
    // patterns, y up as in the page) report it with a top-left origin; top-down ones as it is.
    struct Case {
        const char* name;
        std::function<QVString*(QVArray*, QVRect*)> make;
        // On a bottom-up canvas the top edge of the clip is at y 20 + 50 = 70, which is 792 - 70 =
        // 722 below the top of the page. The size stays 100 x 50 either way.
        QVRect expected;
    } cases[] = {
        {"shading",
         [&](QVArray* clips, QVRect* out) {
             return shading(kLetter, kId, clips, out, nullptr, "S");
         },
         QVRectMake(10, 722, 100, 50)},
        {"pattern",
         [&](QVArray* clips, QVRect* out) {
             return pattern(kLetter, clips, out, "P", "F", nullptr);
         },
         QVRectMake(10, 722, 100, 50)},
        {"clipped image",
         [&](QVArray* clips, QVRect* out) { return clippedImage(kLetter, clips, out, "C"); },
         QVRectMake(10, 20, 100, 50)},
    };
    for (const Case& c : cases) {
        QVArray* clips = listOf({rectPath(QVRectMake(10, 20, 100, 50))});
        QVRect out = kUntouchedRect;
        QVString* path = c.make(clips, &out);
        clips->release();
        ASSERT_NE(path, nullptr) << c.name;
        EXPECT_EQ(rectText(out), rectText(c.expected)) << c.name;
        const Picture picture = load(path->UTF8String());
        EXPECT_EQ(picture.width, 100) << c.name;
        EXPECT_EQ(picture.height, 50) << c.name;
    }
}

TEST_F(PictureProcedureTest, FileNames)
{
    struct Case {
        const char* name;
        std::function<QVString*()> make;
        // Slashes and spaces turn into underscores while dots stay: "../up" gives ".._up" and
        // "Group 1" gives "Group_1". For patterns the fill name comes before the stroke name, and
        // the cut at 127 bytes also drops the fill name that would follow.
        const char* pattern;
    } cases[] = {
        {"shading, no name",
         [&] { return shading(kLetter, kId, nullptr, nullptr, nullptr, nullptr); },
         "IMG_Shading_Shading_[0-9A-Za-z]{32}\\.PNG"},
        {"shading, empty name",
         [&] { return shading(kLetter, kId, nullptr, nullptr, nullptr, ""); },
         "IMG_Shading_Shading_[0-9A-Za-z]{32}\\.PNG"},
        {"shading, a name with a path in it",
         [&] { return shading(kLetter, kId, nullptr, nullptr, nullptr, "../up"); },
         "IMG_\\.\\._up_Shading_[0-9A-Za-z]{32}\\.PNG"},
        {"pattern, fill and stroke",
         [&] { return pattern(kLetter, nullptr, nullptr, "P", "P1", "P2"); },
         "IMG_P_P1_P2_[0-9A-Z]{16}\\.PNG"},
        {"pattern, default name, a PDF name with a slash",
         [&] { return pattern(kLetter, nullptr, nullptr, nullptr, "a/b", nullptr); },
         "IMG_Pattern_a_b_[0-9A-Z]{16}\\.PNG"},
        {"pattern, a name past 127 bytes is cut",
         [&] {
             // The temporary string lives until the end of the full expression, so its pointer
             // stays valid for the whole call.
             return pattern(kLetter, nullptr, nullptr, std::string(200, 'n').c_str(), "F", nullptr);
         },
         "IMG_n{127}_[0-9A-Z]{16}\\.PNG"},
        {"clipped image, no name",
         [&] {
             QVArray* clips = listOf({rectPath(QVRectMake(10, 20, 100, 50))});
             QVString* path = clippedImage(kLetter, clips, nullptr, nullptr);
             clips->release();
             return path;
         },
         "IMG_Clipped_Cliped_[0-9A-Za-z]{32}\\.PNG"},
        {"merged shapes",
         [&] {
             QVArray* shapes = listOf({redShape(QVRectMake(0, 0, 10, 10))});
             QVString* path = XPDFMergePathsToImage(shapes, kLetter, kId, kId, true, nullptr,
                                                    nullptr, "Group 1", folder());
             shapes->release();
             return path;
         },
         "IMG_Group_1_PathsMerged_[0-9A-Za-z]{16}\\.PNG"},
    };
    for (const Case& c : cases) {
        QVString* path = c.make();
        ASSERT_NE(path, nullptr) << c.name;
        EXPECT_TRUE(std::regex_match(file(path), std::regex(c.pattern)))
            << c.name << ": " << file(path);
        // rfind from position 0 is a prefix test: the returned path has to start with the
        // fixture's folder, whatever the name argument held.
        EXPECT_EQ(std::string(path->UTF8String()).rfind(dir.path() + "/", 0), 0u) << c.name;
    }
}

TEST_F(PictureProcedureTest, CropIsClampedToTheCanvas)
{
    // The scale's translation moves the shape (and the crop) 50 pixels right: the crop reaches
    // past the 200-pixel canvas and is cut there, while the rectangle keeps its full width.
    QVArray* shapes = listOf({redShape(QVRectMake(120, 10, 60, 20))});
    QVRect out = kUntouchedRect;
    QVSize size = kUntouchedSize;
    QVString* path =
        XPDFMergePathsToImage(shapes, QVSizeMake(200, 100), QVTransformMake(1, 0, 0, 1, 50, 0), kId,
                              true, &out, &size, "Clamp", folder());
    shapes->release();
    ASSERT_NE(path, nullptr);
    // Reported in page units, without the shift of 50 and without the cut at the canvas edge.
    EXPECT_EQ(rectText(out), rectText(QVRectMake(120, 10, 60, 20)));
    // The crop runs from 120 + 50 = 170 to 230 and the canvas ends at 200, which leaves 30 pixels.
    EXPECT_EQ(sizeText(size), "30 x 20");
    const Picture picture = load(path->UTF8String());
    EXPECT_EQ(picture.width, 30);
    // The last pixel of the cut picture is still red, so the crop starts at the shifted shape and
    // not before it.
    EXPECT_EQ(rgbaText(pixel(picture, 29, 19)), rgbaText({255, 0, 0, 255}));
}

TEST_F(PictureProcedureTest, WholePageAtThreeHundredPixelsPerInch)
{
    // The page's ceiled size times 4.1666665 gives exactly the canvas: the picture is all of it.
    QVArray* clips = listOf({rectPath(QVRectMake(0, 0, 72, 36))});
    QVRect out = kUntouchedRect;
    QVSize size = kUntouchedSize;
    QVString* path = shading(QVSizeMake(72, 36), QVTransformMakeScale(kScale300, kScale300), clips,
                             &out, &size, "Whole");
    clips->release();
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(rectText(out), rectText(QVRectMake(0, 0, 72, 36)));
    // In exact terms 72 * 4.1666665 is 299.999988, so this also shows that no pixel is lost to the
    // shortfall.
    EXPECT_EQ(sizeText(size), "300 x 150");
}

TEST_F(PictureProcedureTest, HostilePageSizesFailWithoutAllocating)
{
    // When allocations cannot be watched only the size check is skipped; the results and outputs
    // are still compared.
    const bool watching = exporttest::watchAllocations();
    struct Case {
        const char* name;
        // NaN makes every ordered comparison false, so a check that only rejects sizes below a
        // minimum would let it through.
        QVSize page;
        // A factor of -1 turns the page height of 792 into -792, which leaves no canvas to draw
        // on.
        QVTransform scale;
    } cases[] = {
        // 60,000 pixels square: 14 GB of canvas.
        {"a 200-inch page at 300 dpi", QVSizeMake(14400, 14400),
         QVTransformMakeScale(kScale300, kScale300)},
        {"a side past any canvas", QVSizeMake(1e9f, 10), kId},
        {"a page of no size", QVSizeMake(0, 792), kId},
        {"a size that is not a number", QVSizeMake(NAN, 792), kId},
        {"a scale that flips the page away", kLetter, QVTransformMakeScale(1, -1)},
    };
    for (const Case& c : cases) {
        // The counter is shared between cases, so it is cleared before each one.
        exporttest::largestAllocation() = 0;
        QVRect out = kUntouchedRect;
        QVSize size = kUntouchedSize;
        EXPECT_EQ(shading(c.page, c.scale, nullptr, &out, &size, "Big"), nullptr) << c.name;
        QVArray* shapes = listOf({redShape(QVRectMake(0, 0, 10, 10))});
        EXPECT_EQ(
            XPDFMergePathsToImage(shapes, c.page, c.scale, kId, true, &out, &size, "Big", folder()),
            nullptr)
            << c.name;
        shapes->release();
        // A failed call must leave both outputs as they were, and two different functions have had
        // the chance to write them by now.
        EXPECT_EQ(rectText(out), rectText(kUntouchedRect)) << c.name;
        EXPECT_EQ(sizeText(size), sizeText(kUntouchedSize)) << c.name;
        if (watching) {
            // One mebibyte leaves room for the small objects of the test but not for a canvas of
            // the sizes refused here.
            EXPECT_LT(exporttest::largestAllocation().load(), size_t(1) << 20) << c.name;
        }
    }
    EXPECT_TRUE(dir.files().empty());
}

TEST_F(PictureProcedureTest, SavedPicturesHoldStraightAlpha)
{
    // A half-covered edge pixel over transparent black is (k, 0, 0, k) on the canvas; the PNG
    // holds the colour unassociated with its alpha: full red at alpha k.
    QVArray* shapes = listOf({redShape(QVRectMake(0, 0, 10.5f, 10))});
    QVString* path = XPDFMergePathsToImage(shapes, QVSizeMake(20, 10), kId, kId, false, nullptr,
                                           nullptr, "Edge", folder());
    shapes->release();
    ASSERT_NE(path, nullptr);
    // Pixel 10 spans x 10 to 11 and the shape ends at 10.5, so half of it is covered: alpha is
    // about 128.
    const Rgba edge = pixel(load(path->UTF8String()), 10, 5);
    EXPECT_NEAR(edge.a, 128, 2);
    // Dividing k by its own alpha k gives full red whatever the coverage, so red needs no
    // tolerance. Saved as it is on the canvas, it would read about 128.
    EXPECT_EQ(edge.r, 255u) << rgbaText(edge);
}

TEST_F(PictureProcedureTest, UnwritableFolderFailsAndLeavesNoFile)
{
    QVArray* shapes = listOf({redShape(QVRectMake(0, 0, 10, 10))});
    QVSize size = kUntouchedSize;
    // Names a folder that was never created; the call is expected to fail, not to make it.
    QVString* missing = _QVStringFromChar((dir.path() + "/missing").c_str());
    EXPECT_EQ(XPDFMergePathsToImage(shapes, QVSizeMake(20, 20), kId, kId, true, nullptr, &size, "X",
                                    missing),
              nullptr);
    EXPECT_EQ(XPDFMergePathsToImage(shapes, QVSizeMake(20, 20), kId, kId, true, nullptr, &size, "X",
                                    nullptr),
              nullptr);
    shapes->release();
    // The size stays untouched although a 20 x 20 canvas could be drawn, so a failure to save
    // counts like any other failure.
    EXPECT_EQ(sizeText(size), sizeText(kUntouchedSize));
    EXPECT_TRUE(dir.files().empty());
}

} // namespace

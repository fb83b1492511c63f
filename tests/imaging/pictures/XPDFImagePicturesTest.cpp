/*
 * Checks the functions that turn image and shape items into PNG files: clipping one image, merging
 * images, merging shapes, and a file size optimizer. Most tests build items, pass them in a
 * QVArray with the fixture's folder, load the PNG that comes back and probe single pixels, and
 * also check the rectangle and pixel size written to the out parameters. Those start from marker
 * values, so an output the call did not write can be told apart. The usual source is a picture of
 * four coloured quadrants, so the colour at a probe tells which part of the image landed there.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "foundation/graphics/QVColor.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "pdf/scan/items/XPDFImageFile.h"
#include "pdf/scan/items/XPDFShapePath.h"
#include "tests/imaging/pictures/PictureTestSupport.h"

namespace {

using namespace picturetest;

const QVTransform kId = QVTransformIdentity;
// What a probe reads where nothing was painted.
const Rgba kClear = {0, 0, 0, 0};

class ImagePicturesTest : public PictureTest {
protected:
    // A 20 x 20 picture of four 10 x 10 quadrants.
    QVString* quadrants()
    {
        // gtest builds a new fixture for each test, so this cache lasts for one test and the
        // picture is written at most once in it.
        if (!quadrantFile_) {
            // Integer division turns a pixel into a column and row of 0 or 1: pixel (13, 4)
            // belongs to quadrant (1, 0), the top right one.
            const std::string path = writePng(dir.file("quadrants.png"), 20, 20, [](int x, int y) {
                return quadrant(x / 10, y / 10);
            });
            quadrantFile_ = _QVStringFromChar(path.c_str());
        }
        return quadrantFile_;
    }

    static void expectPixels(const Picture& picture,
                             const std::vector<std::pair<std::pair<int, int>, Rgba>>& probes,
                             const std::string& label)
    {
        // The comparison is exact, so probes have to lie well inside an area of one colour, away
        // from edges where smoothing mixes colours. An empty list checks nothing.
        for (const auto& [at, expected] : probes) {
            EXPECT_EQ(rgbaText(pixel(picture, at.first, at.second)), rgbaText(expected))
                << label << " at " << at.first << "," << at.second;
        }
    }

    QVString* quadrantFile_ = nullptr;
};

TEST_F(ImagePicturesTest, ClippedImageOutcomes)
{
    // The image fills (50, 50, 100, 100) of a 200 x 200 top-down page context; its unit
    // square's y = 0 is the image's bottom row.
    const QVTransform placed = QVTransformMake(100, 0, 0, -100, 50, 150);
    // The box that placed gives the unit square: x runs from 50 to 150 and y from 150 down to 50.
    // The call receives both, so they have to change together.
    const QVRect imageRect = QVRectMake(50, 50, 100, 100);
    struct Case {
        const char* name;
        QVSize page;
        QVTransform scale;
        QVTransform image;
        QVRect rect;
        QVPath* clip;
        bool nullSource;
        // Source means that the caller's own string comes back because the clip takes nothing
        // away. The circle of radius 75 around (100, 100) qualifies, since the image's corners are
        // 70.7 from its centre. A crop as large as the canvas also gives the source, but with the
        // out rectangle already written.
        enum { Null, Source, NewFile } outcome;
        QVRect out;
        // Pixel size in the form sizeText prints; "-3 x -3" is the start value, expected where the
        // call writes no size.
        const char* size;
        // Counted from the corner of the new picture, not of the page. With the clip at (100,
        // 100), probe (25, 25) is page point (125, 125) in the image's bottom right quadrant,
        // while (75, 25) is page x 175, past the image's edge at 150. At twice the scale the same
        // points are (50, 50) and (150, 50).
        std::vector<std::pair<std::pair<int, int>, Rgba>> probes;
    } cases[] = {
        {"a clip box holding the image",
         {200, 200},
         kId,
         placed,
         imageRect,
         rectPath(QVRectMake(40, 40, 120, 120)),
         false,
         Case::Source,
         kUntouchedRect,
         "-3 x -3",
         {}},
        {"a round clip whose box holds the image",
         {200, 200},
         kId,
         placed,
         imageRect,
         circlePath(100, 100, 75),
         false,
         Case::Source,
         kUntouchedRect,
         "-3 x -3",
         {}},
        {"a crop covering the whole canvas",
         {100, 100},
         kId,
         QVTransformMake(120, 0, 0, -120, -10, 110),
         QVRectMake(-10, -10, 120, 120),
         rectPath(QVRectMake(0, 0, 100, 100)),
         false,
         Case::Source,
         QVRectMake(0, 0, 100, 100),
         "-3 x -3",
         {}},
        {"a clip away from the image",
         {200, 200},
         kId,
         placed,
         imageRect,
         rectPath(QVRectMake(160, 160, 20, 20)),
         false,
         Case::Null,
         kUntouchedRect,
         "-3 x -3",
         {}},
        {"a clip over a quarter of the image",
         {200, 200},
         kId,
         placed,
         imageRect,
         rectPath(QVRectMake(100, 100, 100, 100)),
         false,
         Case::NewFile,
         QVRectMake(100, 100, 100, 100),
         "100 x 100",
         {{{25, 25}, kBottomRight}, {{75, 25}, kClear}, {{25, 75}, kClear}}},
        {"the same at twice the scale",
         {200, 200},
         QVTransformMakeScale(2, 2),
         placed,
         imageRect,
         rectPath(QVRectMake(100, 100, 100, 100)),
         false,
         Case::NewFile,
         QVRectMake(100, 100, 100, 100),
         "200 x 200",
         {{{50, 50}, kBottomRight}, {{150, 50}, kClear}}},
        {"no source file",
         {200, 200},
         kId,
         placed,
         imageRect,
         rectPath(QVRectMake(100, 100, 100, 100)),
         true,
         Case::Null,
         kUntouchedRect,
         "-3 x -3",
         {}},
    };
    for (Case& c : cases) {
        QVString* source = c.nullSource ? nullptr : quadrants();
        // Counted after quadrants(), which writes its picture on the first pass; counted earlier,
        // that file would look like one made by the call.
        const size_t filesBefore = dir.files().size();
        QVArray* clips = listOf({c.clip});
        // Set again for each case, so that values written by an earlier call cannot pass for this
        // one's.
        QVRect out = kUntouchedRect;
        QVSize size = kUntouchedSize;
        QVString* result = XPDFClipImageInContextSize(c.page, source, c.scale, kId, c.image, c.rect,
                                                      clips, &out, &size, nullptr, folder(), 0.8f);
        clips->release();
        EXPECT_EQ(rectText(out), rectText(c.out)) << c.name;
        EXPECT_EQ(sizeText(size), c.size) << c.name;
        switch (c.outcome) {
        case Case::Null:
            EXPECT_EQ(result, nullptr) << c.name;
            EXPECT_EQ(dir.files().size(), filesBefore) << c.name;
            break;
        case Case::Source:
            // Compared by pointer: an equal copy of the string would fail.
            EXPECT_EQ(result, source) << c.name;
            EXPECT_EQ(dir.files().size(), filesBefore) << c.name << ": no file written";
            break;
        case Case::NewFile:
            // An ASSERT, because file() and load() below need a path to work on.
            ASSERT_NE(result, nullptr) << c.name;
            // The name argument is null here and the file still gets a full name. "Cliped" is how
            // the file names spell it, so the pattern has to spell it the same way.
            EXPECT_TRUE(std::regex_match(file(result),
                                         std::regex("IMG_Clipped_Cliped_[0-9A-Za-z]{32}\\.PNG")))
                << file(result);
            expectPixels(load(result->UTF8String()), c.probes, c.name);
            break;
        }
    }
}

// An image item of the quadrant picture at a display rectangle.
XPDFImageFile* imageItem(QVString* path, QVRect rect)
{
    // Flips, alpha, rotation and transform keep the values the constructor gives them; a test that
    // depends on one sets it afterwards.
    XPDFImageFile* item = new XPDFImageFile(path);
    item->displayX = rect.origin.x;
    item->displayY = rect.origin.y;
    item->displayWidth = rect.size.width;
    item->displayHeight = rect.size.height;
    return item;
}

// The first image fills (0, 0, 40, 40), so a source quadrant covers 20 x 20 pixels and probes at
// 10 and 30 fall on quadrant centres. Just the first item takes the case's settings; the second
// stays plain as a control.
TEST_F(ImagePicturesTest, MergedImagesHonourFlipsAlphaAndRotation)
{
    struct Case {
        const char* name;
        bool flipX, flipY;
        // The PNG keeps colour apart from alpha, so at 0.5 the red quadrant reads as full red with
        // alpha 128, not as a darker red.
        float alpha;
        float rotation;
        // Maps the unit square to the page in the two rows with a rotation; the others leave it at
        // identity and are placed by the display rectangle. In the last row the determinant is 40
        // * 40 - 40 * 40 = 0, so no page point can be traced back to an image point.
        QVTransform transform;
        std::vector<std::pair<std::pair<int, int>, Rgba>> probes;
    } cases[] = {
        {"upright",
         false,
         false,
         1,
         0,
         kId,
         {{{10, 10}, kTopLeft},
          {{30, 10}, kTopRight},
          {{10, 30}, kBottomLeft},
          {{30, 30}, kBottomRight}}},
        {"vertical flip", false, true, 1, 0, kId, {{{10, 10}, kBottomLeft}, {{30, 30}, kTopRight}}},
        {"horizontal flip",
         true,
         false,
         1,
         0,
         kId,
         {{{10, 10}, kTopRight}, {{30, 30}, kBottomLeft}}},
        {"half transparent",
         false,
         false,
         0.5f,
         0,
         kId,
         {{{10, 10}, {255, 0, 0, 128}}, {{30, 30}, {255, 255, 0, 128}}}},
        {"fully transparent", false, false, 0, 0, kId, {{{10, 10}, kClear}}},
        // Unit (u, v) goes to (40 v, 40 u): the image's bottom-left corner at the top left, its
        // top-left corner at the top right.
        {"rotated through its transform",
         false,
         false,
         1,
         90,
         QVTransformMake(0, 40, 40, 0, 0, 0),
         {{{10, 10}, kBottomLeft},
          {{30, 10}, kTopLeft},
          {{30, 30}, kTopRight},
          {{10, 30}, kBottomRight}}},
        // The unit square collapses onto a diagonal: its box counts, nothing is drawn.
        {"rotated without an inverse",
         false,
         false,
         1,
         90,
         QVTransformMake(40, 40, 40, 40, 0, 0),
         {{{10, 10}, kClear}, {{30, 10}, kClear}}},
    };
    for (const Case& c : cases) {
        XPDFImageFile* first = imageItem(quadrants(), QVRectMake(0, 0, 40, 40));
        first->flipX = c.flipX;
        first->flipY = c.flipY;
        first->alpha = c.alpha;
        first->rotation = c.rotation;
        first->transform = c.transform;
        // Drawn after the first: a transform left on the canvas would misplace it.
        XPDFImageFile* second = imageItem(quadrants(), QVRectMake(60, 60, 40, 40));
        QVArray* items = listOf({first, second});
        QVRect out = kUntouchedRect;
        QVSize size = kUntouchedSize;
        QVString* result = XPDFMergeImagesToImage(items, QVSizeMake(100, 100), kId, kId, &out,
                                                  &size, "M", folder());
        items->release();
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_TRUE(
            std::regex_match(file(result), std::regex("IMG_M_ImagesMerged_[0-9A-Za-z]{32}\\.PNG")));
        // The union of (0, 0, 40, 40) and (60, 60, 40, 40). An item that shows nothing, through
        // alpha 0 or a transform without an inverse, still counts; left out, it would shrink the
        // union to the second item's rectangle.
        EXPECT_EQ(rectText(out), rectText(QVRectMake(0, 0, 100, 100))) << c.name;
        EXPECT_EQ(sizeText(size), "100 x 100") << c.name;
        const Picture picture = load(result->UTF8String());
        expectPixels(picture, c.probes, c.name);
        expectPixels(picture, {{{70, 70}, kTopLeft}, {{90, 90}, kBottomRight}}, c.name);
    }
}

// One image drawn again and again at one place: what shows is what the copies blend to, the
// copies of an opaque image being drawn once.
TEST_F(ImagePicturesTest, RepeatedImagesBlendAsTheyWouldDrawnOneByOne)
{
    // Here the transparency is in the file's samples while the item's alpha is 1, so judging by
    // the item alone would take the copies for opaque and draw them once, leaving alpha 128.
    const std::string halfPath = writePng(dir.file("half.png"), 20, 20, [](int, int) {
        return Rgba{0, 0, 255, 128};
    });
    QVString* half = _QVStringFromChar(halfPath.c_str());
    struct Case {
        const char* name;
        QVString* file;
        float alpha;
        int copies;
        // Two layers at half strength leave 0.5 * 0.5 = 0.25 uncovered, and 0.75 * 255 is 191.25.
        // With samples of alpha 128 the result is 191.75, within the tolerance of the same 191.
        Rgba expected;
    } cases[] = {
        {"opaque image, three copies", quadrants(), 1, 3, kTopLeft},
        // Each copy at half strength covers half of what the ones before left.
        {"opaque image at half strength, two copies", quadrants(), 0.5f, 2, {255, 0, 0, 191}},
        {"translucent samples, two copies", half, 1, 2, {0, 0, 255, 191}},
    };
    for (const Case& c : cases) {
        std::vector<XPDFImageFile*> list;
        for (int i = 0; i < c.copies; ++i) {
            XPDFImageFile* item = imageItem(c.file, QVRectMake(0, 0, 40, 40));
            item->alpha = c.alpha;
            list.push_back(item);
        }
        // An item elsewhere: a repeat is judged against the item right after it only.
        list.push_back(imageItem(quadrants(), QVRectMake(60, 60, 40, 40)));
        QVArray* items = new QVArray();
        for (XPDFImageFile* item : list) {
            items->addObject(item);
            // The array holds the item from here on, so the reference from new is given up.
            item->release();
        }
        QVString* result = XPDFMergeImagesToImage(items, QVSizeMake(100, 100), kId, kId, nullptr,
                                                  nullptr, "R", folder());
        items->release();
        ASSERT_NE(result, nullptr) << c.name;
        const Picture picture = load(result->UTF8String());
        // Pixel (5, 5) lies in the top left quadrant of the 40 x 40 image, clear of the item at
        // (60, 60).
        const Rgba got = pixel(picture, 5, 5);
        const unsigned gotChannels[] = {got.r, got.g, got.b, got.a};
        const unsigned expectedChannels[] = {c.expected.r, c.expected.g, c.expected.b,
                                             c.expected.a};
        for (int k = 0; k < 4; ++k) {
            // One step either way is allowed, because 8-bit blending may round at each draw.
            EXPECT_NEAR(gotChannels[k], expectedChannels[k], 1) << c.name << " channel " << k;
        }
    }
    half->release();
}

TEST_F(ImagePicturesTest, MergedImagesNeedTwoItemsAndUniteTheirRectangles)
{
    // A single item is answered with null, and so is a null list: a merge needs two.
    QVArray* one = listOf({imageItem(quadrants(), QVRectMake(0, 0, 40, 40))});
    EXPECT_EQ(XPDFMergeImagesToImage(one, QVSizeMake(100, 100), kId, kId, nullptr, nullptr, "M",
                                     folder()),
              nullptr);
    one->release();
    EXPECT_EQ(XPDFMergeImagesToImage(nullptr, QVSizeMake(100, 100), kId, kId, nullptr, nullptr, "M",
                                     folder()),
              nullptr);

    // A first rectangle without width does not start the union.
    QVArray* two = listOf({imageItem(quadrants(), QVRectMake(5, 5, 0, 30)),
                           imageItem(quadrants(), QVRectMake(20, 30, 40, 20))});
    QVRect out = kUntouchedRect;
    QVSize size = kUntouchedSize;
    QVString* result = XPDFMergeImagesToImage(two, QVSizeMake(100, 100), QVTransformMakeScale(2, 2),
                                              kId, &out, &size, nullptr, folder());
    two->release();
    ASSERT_NE(result, nullptr);
    // Had the item without width counted, the union would start at its corner and be (5, 5, 55,
    // 45).
    EXPECT_EQ(rectText(out), rectText(QVRectMake(20, 30, 40, 20)));
    // The size is in pixels, 40 * 2 by 20 * 2, while the rectangle above stays in page units.
    EXPECT_EQ(sizeText(size), "80 x 40");
    // A null name leaves its part of the file name empty, hence the two underscores in a row; no
    // default word is put in.
    EXPECT_TRUE(
        std::regex_match(file(result), std::regex("IMG__ImagesMerged_[0-9A-Za-z]{32}\\.PNG")));
}

// A new shape (one reference) of a rectangle, filled or stroked in the colours given.
XPDFShapePath* shapeItem(QVPath* path, QVRect display)
{
    XPDFShapePath* shape = new XPDFShapePath(path);
    // The shape keeps the path from here on, so the caller hands its reference over and must not
    // release the path itself.
    path->release();
    shape->displayX = display.origin.x;
    shape->displayY = display.origin.y;
    shape->displayWidth = display.size.width;
    shape->displayHeight = display.size.height;
    return shape;
}

void fillWith(XPDFShapePath* shape, float r, float g, float b, float alpha = 1)
{
    // The opacity goes into fillAlpha while the colour's own alpha stays 1, so the tests see the
    // effect of fillAlpha alone.
    QVColor color(r, g, b, 1.0f);
    shape->setFillcolor(&color);
    shape->filled = true;
    shape->fillAlpha = alpha;
}

void strokeWith(XPDFShapePath* shape, float r, float g, float b, float width, float alpha = 1)
{
    QVColor color(r, g, b, 1.0f);
    shape->setStrokecolor(&color);
    shape->stroked = true;
    shape->strokeweight = width;
    shape->strokeAlpha = alpha;
}

QVPath* lineAcross(float y, float length)
{
    // The line starts at x 0, so dash positions can be counted from the picture's left edge.
    QVPath* path = new QVPath();
    path->moveTo(0, y);
    path->lineTo(length, y);
    return path;
}

TEST_F(ImagePicturesTest, MergedShapeDashes)
{
    struct Case {
        const char* name;
        // An odd list gets a closing gap of 0 instead of being run through twice. Running 3, 2, 1
        // twice would paint 50-60 and 90-110 and leave 60-90 empty; the probes at 85 and 100 tell
        // the two readings apart.
        std::vector<double> dash;
        std::vector<std::pair<int, bool>> probes; // device x, painted
    } cases[] = {
        // Pairs (3, 2), (1, 0) in units of 10 pixels: on 0-30, off 30-50, on 50-90, off 90-110.
        {"three numbers",
         {3, 2, 1},
         {{15, true}, {40, false}, {55, true}, {85, true}, {100, false}, {115, true}}},
        {"zeros give a solid line", {0, 0}, {{15, true}, {40, true}, {100, true}}},
        {"no dash", {}, {{40, true}, {100, true}}},
    };
    for (const Case& c : cases) {
        XPDFShapePath* line = shapeItem(lineAcross(10, 20), QVRectMake(0, 9.9f, 20, 0.2f));
        strokeWith(line, 0, 0, 1, 0.2f);
        // The cast only fits the parameter type. For the empty list data() may be null, and the
        // count of 0 goes with it.
        line->setStrokeDash(const_cast<double*>(c.dash.data()), static_cast<int>(c.dash.size()), 0);
        QVArray* shapes = listOf({line});
        // With the flag false the whole canvas is saved, so picture pixels are device pixels and
        // the probes need no shift.
        QVString* result =
            XPDFMergePathsToImage(shapes, QVSizeMake(20, 20), QVTransformMakeScale(10, 10), kId,
                                  false, nullptr, nullptr, "D", folder());
        shapes->release();
        ASSERT_NE(result, nullptr) << c.name;
        const Picture picture = load(result->UTF8String());
        for (const auto& [x, painted] : c.probes) {
            // The line lies at y 10 * 10 = 100 and reaches one pixel to each side, so row 100 is
            // fully covered along a dash. The threshold of 128 leaves room for smoothing at dash
            // ends.
            EXPECT_EQ(pixel(picture, x, 100).a > 128, painted) << c.name << " at x " << x;
        }
    }
}

TEST_F(ImagePicturesTest, MergedShapesPaintOnlyWhatIsVisible)
{
    // A transparent fill paints nothing (it does not repeat the colour before it); a stroke
    // whose alpha is 0 leaves the fill alone.
    XPDFShapePath* red = shapeItem(rectPath(QVRectMake(0, 0, 10, 10)), QVRectMake(0, 0, 10, 10));
    fillWith(red, 1, 0, 0);
    XPDFShapePath* invisible =
        shapeItem(rectPath(QVRectMake(20, 0, 10, 10)), QVRectMake(20, 0, 10, 10));
    fillWith(invisible, 0, 1, 0, 0);
    XPDFShapePath* unstroked =
        shapeItem(rectPath(QVRectMake(40, 0, 10, 10)), QVRectMake(40, 0, 10, 10));
    fillWith(unstroked, 0, 0, 1);
    strokeWith(unstroked, 0, 1, 0, 4, 0);
    // Given neither fill nor stroke: it takes part in the merge, but the probe at (65, 5) has to
    // stay clear.
    XPDFShapePath* nothing =
        shapeItem(rectPath(QVRectMake(60, 0, 10, 10)), QVRectMake(60, 0, 10, 10));
    QVArray* shapes = listOf({red, invisible, unstroked, nothing});
    QVRect out = kUntouchedRect;
    QVSize size = kUntouchedSize;
    QVString* result = XPDFMergePathsToImage(shapes, QVSizeMake(80.5f, 20), kId, kId, false, &out,
                                             &size, "S", folder());
    shapes->release();
    ASSERT_NE(result, nullptr);
    // Merged shapes carry 16 characters after the kind, where clipped and merged images carry 32.
    EXPECT_TRUE(
        std::regex_match(file(result), std::regex("IMG_S_PathsMerged_[0-9A-Za-z]{16}\\.PNG")));
    // Without crop: the whole canvas, reported as the ceiled page.
    EXPECT_EQ(rectText(out), rectText(QVRectMake(0, 0, 81, 20)));
    EXPECT_EQ(sizeText(size), "81 x 20");
    const Picture picture = load(result->UTF8String());
    EXPECT_EQ(rgbaText(pixel(picture, 5, 5)), rgbaText({255, 0, 0, 255}));
    EXPECT_EQ(rgbaText(pixel(picture, 25, 5)), rgbaText(kClear));
    // A visible stroke of width 4 along the edge at x 40 would cover 38 to 42, so the probes at x
    // 41 and x 39 check both sides of the edge.
    EXPECT_EQ(rgbaText(pixel(picture, 41, 1)), rgbaText({0, 0, 255, 255}));
    EXPECT_EQ(rgbaText(pixel(picture, 39, 5)), rgbaText(kClear)) << "no stroke outside";
    EXPECT_EQ(rgbaText(pixel(picture, 65, 5)), rgbaText(kClear));

    // One shape is enough for a merge, unlike with images, but a null list and an empty one both
    // give null.
    EXPECT_EQ(
        XPDFMergePathsToImage(nullptr, kLetter, kId, kId, true, nullptr, nullptr, "S", folder()),
        nullptr);
    QVArray* empty = new QVArray();
    EXPECT_EQ(
        XPDFMergePathsToImage(empty, kLetter, kId, kId, true, nullptr, nullptr, "S", folder()),
        nullptr);
    empty->release();
}

TEST_F(ImagePicturesTest, MergedShapesAreClippedByTheirOwnClipsOnly)
{
    struct Case {
        const char* name;
        // One flag of the call does two things: when true, the shapes' own clips apply and the
        // picture is cropped to the shapes; when false, the clips are ignored and the whole canvas
        // is saved.
        bool withClips;
        QVRect out;
        const char* size;
        // The circle has radius 30 around (50, 50), and (85, 85) is 49.5 from its centre, so it is
        // red only with the clips off. Point (10, 10) is outside the circle as well: it turns blue
        // only if the red shape's clip has been lifted before the blue one is drawn.
        std::vector<std::pair<std::pair<int, int>, Rgba>> probes; // in the picture
    } cases[] = {
        // The red square is cut to its circle; the blue square drawn later is not.
        {"clips on, cropped to the shapes",
         true,
         QVRectMake(0, 0, 100, 100),
         "100 x 100",
         {{{50, 50}, {255, 0, 0, 255}},
          {{85, 85}, kClear},
          {{10, 10}, {0, 0, 255, 255}},
          {{15, 85}, kClear}}},
        {"clips off, whole canvas",
         false,
         QVRectMake(0, 0, 120, 120),
         "120 x 120",
         {{{50, 50}, {255, 0, 0, 255}},
          {{85, 85}, {255, 0, 0, 255}},
          {{10, 10}, {0, 0, 255, 255}}}},
    };
    for (const Case& c : cases) {
        XPDFShapePath* red =
            shapeItem(rectPath(QVRectMake(0, 0, 100, 100)), QVRectMake(0, 0, 100, 100));
        fillWith(red, 1, 0, 0);
        red->clipPaths = listOf({circlePath(50, 50, 30)});
        XPDFShapePath* blue =
            shapeItem(rectPath(QVRectMake(0, 0, 20, 20)), QVRectMake(0, 0, 20, 20));
        fillWith(blue, 0, 0, 1);
        QVArray* shapes = listOf({red, blue});
        QVRect out = kUntouchedRect;
        QVSize size = kUntouchedSize;
        QVString* result = XPDFMergePathsToImage(shapes, QVSizeMake(120, 120), kId, kId,
                                                 c.withClips, &out, &size, "C", folder());
        shapes->release();
        ASSERT_NE(result, nullptr) << c.name;
        EXPECT_EQ(rectText(out), rectText(c.out)) << c.name;
        EXPECT_EQ(sizeText(size), c.size) << c.name;
        expectPixels(load(result->UTF8String()), c.probes, c.name);
    }
}

// A path to no file, null arguments and a real picture all get null, so a caller cannot read the
// result as a verdict on its input.
TEST_F(ImagePicturesTest, OptimizingAnswersNullForAnyInput)
{
    QVString* path = _QVStringFromChar("/nonexistent/a.png");
    EXPECT_EQ(OptimizeImageFileSize(path, "IMG_1", folder(), 1, 0.5f), nullptr);
    EXPECT_EQ(OptimizeImageFileSize(nullptr, nullptr, nullptr, 0, 0), nullptr);
    EXPECT_EQ(OptimizeImageFileSize(quadrants(), "IMG_2", folder(), 3, 1), nullptr);
    // The one file is quadrants.png, written by the quadrants() call above; a second would mean
    // that the call produced output.
    EXPECT_EQ(dir.files().size(), 1u) << "only the test's own picture";
}

} // namespace

// Picture runs: where a turned picture lies, the largest picture, which pictures belong
// together, and merging a group into one PNG (resolution limits, the canvas budget, what the
// merged run takes from the first picture, failures that keep the pictures).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "pdf/scan/items/XPDFImageFile.h"
#include "tests/docx/tables/drawings/RunImageBuilder.h"
#include "tests/imaging/pictures/PictureTestSupport.h"
#include "tests/support/TempFolder.h"

using imagetest::newImage;
using picturetest::Rgba;

namespace {

// Builds small picture runs by hand, runs QVDocxRunImage's geometry, grouping, copying and merging
// on them, and compares rectangles and strings as text so that a failure prints readable values.
// The plain tests need no file on disk, as they read just the runs' fields. The merge tests go
// through a fixture that writes real PNG strips, merges them and then loads the resulting file to
// check its pixels or size against the info of the merged run. Objects are reference counted by
// hand: a test releases what it creates, unless takeAll has moved that reference into an array.
std::string rectText(QVRect r)
{
    return picturetest::rectText(r);
}

// Takes over one reference per picture: the array retains it and the caller's own is released at
// once, leaving the array as sole holder. Callers may therefore pass newImage results inline, must
// not release them again, and may use the raw pointers just as long as the array lives.
QVArray* takeAll(std::initializer_list<QVDocxRunImage*> images)
{
    auto* array = new QVArray();
    for (QVDocxRunImage* image : images) {
        array->addObject(image);
        image->release();
    }
    return array;
}

// A null string and an empty one both come back as "", so a missing string shows up as a failed
// comparison instead of a crash. Where null itself matters, a test has to check the pointer, as
// the copy test does for the title.
std::string textOf(QVString* s)
{
    return QVString::CharsOf(s) != nullptr ? QVString::CharsOf(s) : "";
}

// Page size in points, 72 to the inch, so 8.5 x 11 inches. It is larger than the 400 x 200 block
// of ten strips, so the page does not cut into the expected sizes.
const QVSize kLetter = {612, 792};

// A colour per strip, to find each strip in the merged picture.
Rgba stripColor(int k)
{
    // Channels stay within 0..255 for k from 0 to 12; at 13 the green value would wrap below zero.
    // The ten-strip test ends at k = 9, which gives (180, 75, 190).
    return {unsigned(20 * k), unsigned(255 - 20 * k), unsigned(100 + 10 * k), 255};
}

// GoogleTest makes a new fixture object for each test, so strip files of the same name in
// different tests do not meet. Calling strips twice within one test writes the same paths again.
class QVDocxRunImageMergeTest : public ::testing::Test {
protected:
    // Strip k of a photograph cut into count strips of 400 x 20 drawn top to bottom from
    // (0, 0), one after the other, each its own PNG of 40 x 2 pixels.
    QVArray* strips(int count)
    {
        // The caller owns the returned array, which holds the last reference to its strips.
        auto* images = new QVArray();
        for (int k = 0; k < count; ++k) {
            const Rgba c = stripColor(k);
            const std::string path = picturetest::writePng(
                dir.file("strip" + std::to_string(k) + ".png"), 40, 2, [c](int, int) { return c; });
            // The loop index doubles as the scan index, so the strips count as drawn directly one
            // after another, and strip k covers y from 20k to 20k + 20.
            QVDocxRunImage* image = newImage(0, 20.0f * k, 400, 20, k, path);
            // These four values differ from what a fresh copy carries (z-index 1, behind the
            // text), so a merged run that shows them must have taken them from a strip.
            image->pictZIndex = 7;
            image->pictLayer = QVDocxRunPict::kLayerInFrontOfText;
            image->isAnnotation = true;
            image->formDepth = 2;
            images->addObject(image);
            image->release();
        }
        return images;
    }

    // Borrowed from the array: do not release it, and do not use it once the array is gone.
    QVDocxRunImage* first(QVArray* images) { return images->objectAtIndexAs<QVDocxRunImage>(0); }

    testsupport::TempFolder dir{"vc-run-image"};
    // Declared after dir, so it is destroyed before it: pooled objects go while the folder object
    // still exists.
    QVAutoReleasePoolScope pool;
};

} // namespace

TEST(QVDocxRunImageTest, TurnedPicturesLieInTheBoxOfTheirTransformedUnitSquare)
{
    // A quarter turn: the unit square's corners go to (50, 10), (50, 50), (20, 10), (20, 50).
    const QVTransform turned = QVTransformMake(0, 40, -30, 0, 50, 10);
    // The 0.5 and 90 degree cases expect the same box because the transform alone fixes its shape;
    // the rotation merely decides, by being above zero, whether the transform is used at all.
    struct Case {
        float rotation;
        const char* expected;
    } cases[] = {
        {90, "(20, 10, 30, 40)"},
        {0.5f, "(20, 10, 30, 40)"},
        // Not turned (or turned the other way): the info's own rectangle.
        {0, "(1, 2, 3, 4)"},
        {-90, "(1, 2, 3, 4)"},
    };
    for (const Case& c : cases) {
        QVDocxRunImage* image = newImage(1, 2, 3, 4);
        image->pictInfo->transform = turned;
        image->pictInfo->rotation = c.rotation;
        EXPECT_EQ(rectText(static_cast<const QVDocxRunImage*>(image)->displayRect()), c.expected)
            << c.rotation;
        image->release();
    }
    // A run that was given no placement reports a zero rectangle. It lives on the stack, so it
    // must not be released.
    QVDocxRunImage bare;
    EXPECT_EQ(rectText(static_cast<const QVDocxRunImage&>(bare).displayRect()), "(0, 0, 0, 0)");
}

TEST(QVDocxRunImageTest, TheLargestPictureIsTheFirstOfTheLargest)
{
    // The areas are 100, 1000, 1000 and 900. The second and third tie although their shapes
    // differ, and the earlier one must win, so the comparison has to be strictly greater.
    QVArray* images = takeAll({newImage(0, 0, 10, 10), newImage(0, 0, 20, 50),
                               newImage(100, 100, 50, 20), newImage(0, 0, 30, 30)});
    EXPECT_EQ(QVDocxRunImage::FindBigRectRunImage(images), images->objectAtIndex(1));
    images->release();
    auto* empty = new QVArray();
    EXPECT_EQ(QVDocxRunImage::FindBigRectRunImage(empty), nullptr);
    EXPECT_EQ(QVDocxRunImage::FindBigRectRunImage(nullptr), nullptr);
    empty->release();
}

TEST(QVDocxRunImageTest, PairTest)
{
    // Gaps are measured between facing edges: a strip ending at y = 20 and one starting at 35 are
    // 15 apart and still pair, while 25 apart do not. Strict mode accepts touching 60 x 60 tiles
    // but refuses touching 100 x 100 photographs, which pair when strict is off. The tall strip
    // overlaps the photograph by just 5 x 10, too little to pair them, yet it pairs with an
    // identical strip.
    struct Case {
        const char* name;
        QVRect a, b;
        bool strict, expected;
    } cases[] = {
        {"b mostly inside a", {{0, 0}, {100, 100}}, {{10, 10}, {50, 50}}, true, true},
        {"touching strips", {{0, 0}, {400, 20}}, {{0, 20}, {400, 20}}, true, true},
        {"strips 15 apart", {{0, 0}, {400, 20}}, {{0, 35}, {400, 20}}, true, true},
        {"strips 25 apart", {{0, 0}, {400, 20}}, {{0, 45}, {400, 20}}, true, false},
        {"touching tiles", {{0, 0}, {60, 60}}, {{60, 0}, {60, 60}}, true, true},
        {"touching photographs, strict", {{0, 0}, {100, 100}}, {{100, 0}, {100, 100}}, true, false},
        {"touching photographs", {{0, 0}, {100, 100}}, {{100, 0}, {100, 100}}, false, true},
        {"photographs a column apart", {{0, 0}, {100, 100}}, {{300, 0}, {100, 100}}, false, false},
        {"photographs 10 below each other",
         {{0, 0}, {100, 100}},
         {{0, 110}, {100, 100}},
         false,
         true},
        {"photographs 30 below each other",
         {{0, 0}, {100, 100}},
         {{0, 130}, {100, 100}},
         false,
         false},
        {"tall strip touching a photograph",
         {{0, 0}, {10, 300}},
         {{5, 290}, {100, 100}},
         false,
         false},
        {"photograph touching a tall strip",
         {{5, 290}, {100, 100}},
         {{0, 0}, {10, 300}},
         true,
         false},
        {"tall strip over itself", {{0, 0}, {10, 300}}, {{0, 0}, {10, 300}}, true, true},
    };
    for (const Case& c : cases) {
        QVDocxRunImage* a = newImage(c.a.origin.x, c.a.origin.y, c.a.size.width, c.a.size.height);
        QVDocxRunImage* b = newImage(c.b.origin.x, c.b.origin.y, c.b.size.width, c.b.size.height);
        EXPECT_EQ(QVDocxRunImage::IsIntersect(a, b, c.strict), c.expected) << c.name;
        a->release();
        b->release();
    }
}

TEST(QVDocxRunImageTest, StrictPartnersAreDrawnNextToThePictureAndNoShadings)
{
    // The candidate strip, drawn fifth, and the strips the group may hold.
    QVDocxRunImage* candidate = newImage(0, 20, 400, 20, 5);
    QVDocxRunImage* shadingTouching = newImage(0, 0, 400, 20, 4, "", true);
    QVDocxRunImage* touchingLater = newImage(0, 40, 400, 20, 9);
    QVDocxRunImage* farNext = newImage(0, 500, 400, 20, 6);
    QVDocxRunImage* touchingNext = newImage(0, 0, 400, 20, 4);
    // Strict mode asks two separate things of a group: some member drawn directly before or after
    // the candidate (scan 4 or 6 beside 5), and a touching member that is no shading. Different
    // members may meet them: farNext at scan 6 supplies the first, touchingLater at scan 9 the
    // second, and the latter is returned. In the last case touchingNext meets both, but
    // touchingLater stands earlier in the group and wins.
    struct Case {
        const char* name;
        std::vector<QVDocxRunImage*> group;
        bool strict;
        QVDocxRunImage* expected;
    } cases[] = {
        {"only a shading drawn next to it", {shadingTouching}, true, nullptr},
        {"a shading drawn next to it, outside strict groups",
         {shadingTouching},
         false,
         shadingTouching},
        {"touching, drawn apart", {touchingLater}, true, nullptr},
        {"touching, drawn apart, outside strict groups", {touchingLater}, false, touchingLater},
        // The far strip drawn next to it lets the touching one be its partner.
        {"touching, with a far strip drawn next", {farNext, touchingLater}, true, touchingLater},
        {"a far strip drawn next and a touching shading",
         {farNext, shadingTouching},
         true,
         nullptr},
        {"the first partner", {touchingLater, touchingNext}, true, touchingLater},
    };
    // The group array holds its own references, so releasing it leaves the pictures alive for the
    // next case; the test's own references are dropped after the loop.
    for (const Case& c : cases) {
        auto* group = new QVArray();
        for (QVDocxRunImage* member : c.group) {
            group->addObject(member);
        }
        EXPECT_EQ(candidate->isIntersectWithOtherImages(group, c.strict), c.expected) << c.name;
        group->release();
    }
    for (QVDocxRunImage* image :
         {candidate, shadingTouching, touchingLater, farNext, touchingNext}) {
        image->release();
    }
}

TEST(QVDocxRunImageTest, CopyKeepsTheFieldsAndNotThePlace)
{
    QVDocxRunImage* image = newImage(1, 2, 3, 4, 6, "/media/a.png");
    auto* rId = new QVString(-1, "rId_x");
    // The run keeps its own hold on the string, so the local reference can be dropped right after.
    image->setImageRelationshipId(rId);
    rId->release();
    image->formDepth = 3;
    image->isOCR = true;
    image->pictZIndex = 9;
    image->pictLayer = QVDocxRunPict::kLayerInFrontOfText;
    QVDocxRunImage* copied = image->copy();
    EXPECT_EQ(copied->pdfScanIndex, 6);
    EXPECT_EQ(copied->formDepth, 3);
    EXPECT_TRUE(copied->isOCR);
    EXPECT_EQ(textOf(copied->imagePath), "/media/a.png");
    EXPECT_EQ(textOf(copied->imageRelationshipId), "rId_x");
    EXPECT_EQ(copied->runImageTitle, nullptr);
    ASSERT_NE(copied->pictInfo, nullptr);
    // The info must be a separate object with equal values; if it were shared, moving the copy
    // would move the original too.
    EXPECT_NE(copied->pictInfo, image->pictInfo);
    EXPECT_EQ(rectText(copied->pictInfo->displayRect()), "(1, 2, 3, 4)");
    // The source had 9 and the layer in front of the text, so these are the starting values of a
    // new run, not copied ones.
    EXPECT_EQ(copied->pictZIndex, 1);
    EXPECT_EQ(copied->pictLayer, QVDocxRunPict::kLayerBehindText);
    copied->release();
    image->release();
}

TEST(QVDocxRunImageTest, ImageFileItemsCarryThePlacement)
{
    QVDocxRunImage* image = newImage(5, 6, 7, 8, 0, "/media/b.png");
    image->pictInfo->alpha = 0.25f;
    image->pictInfo->rotation = 30;
    image->pictInfo->flipY = true;
    // From here the array owns image; the second picture is there to show that one item is made
    // per picture.
    QVArray* images = takeAll({image, newImage(0, 0, 1, 1)});
    QVArray* items = QVDocxRunImage::_CreateXPDFImageFromRunImageArray(images);
    ASSERT_EQ(items->count(), 2);
    auto* item = items->objectAtIndexAs<XPDFImageFile>(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(textOf(item->imagePath), "/media/b.png");
    EXPECT_EQ(rectText(item->displayRect()), "(5, 6, 7, 8)");
    // The item's transform scales the unit square to the picture's rectangle: a is the width 7, ty
    // the top edge 6.
    EXPECT_EQ(item->transform.a, 7);
    EXPECT_EQ(item->transform.ty, 6);
    EXPECT_FLOAT_EQ(item->alpha, 0.25f);
    EXPECT_FLOAT_EQ(item->rotation, 30);
    EXPECT_FALSE(item->flipX);
    EXPECT_TRUE(item->flipY);
    items->release();
    images->release();
}

TEST_F(QVDocxRunImageMergeTest, TenStripsOfAPhotographBecomeOnePicture)
{
    QVArray* images = strips(10);
    // The result is a new run that the caller releases; the strips stay in their array.
    QVDocxRunImage* merged = QVDocxRunImage::MergeRunImageArray2RunImage(images, kLetter, 300);
    ASSERT_NE(merged, nullptr);
    QVDocxImageInfo* info = merged->pictInfo;
    EXPECT_EQ(rectText(info->displayRect()), "(0, 0, 400, 200)");
    // 400 points at 300 dpi are 400 × 300 / 72 = 1666.7 pixels and 200 points are 833.3, both cut
    // down to whole pixels. Going back, 1666 × 72 / 400 = 299.88, which rounds to the 300 expected
    // for hres.
    EXPECT_EQ(info->width, 1666);
    EXPECT_EQ(info->height, 833);
    EXPECT_EQ(info->hres, 300);
    EXPECT_EQ(info->vres, 300);
    EXPECT_FALSE(info->flipX || info->flipY);
    EXPECT_EQ(info->rotation, 0);
    // Taken from the first strip, which moves one up in the drawing order.
    EXPECT_EQ(merged->pdfScanIndex, 0);
    // The merged run spans the scan indices of all its strips, 0 to 9, starting at the first.
    EXPECT_EQ(merged->pdfScanLength, 10);
    EXPECT_EQ(merged->pictZIndex, 7);
    EXPECT_EQ(first(images)->pictZIndex, 8);
    EXPECT_EQ(merged->pictLayer, QVDocxRunPict::kLayerInFrontOfText);
    EXPECT_TRUE(merged->isAnnotation);
    EXPECT_EQ(merged->formDepth, 2);
    EXPECT_EQ(textOf(merged->runImageTitle), "photo");

    const std::string path = textOf(merged->imagePath);
    // The file lands in the first strip's folder and carries its title; the 32 varying characters
    // keep the names of separate merges apart.
    EXPECT_TRUE(std::regex_match(
        path, std::regex(dir.path() + "/IMG_photo_ImagesMerged_[0-9A-Za-z]{32}\\.PNG")))
        << path;
    // The kit rounds the picture's pixel rectangle where the info truncates.
    const picturetest::Picture picture = picturetest::load(path);
    ASSERT_NEAR(picture.width, 1666, 1);
    ASSERT_NEAR(picture.height, 833, 1);
    for (int k = 0; k < 10; ++k) {
        // The middle row of strip k, since a strip is about 83 pixels high: row 41 for k = 0 and
        // 791 for k = 9. Sampling there stays clear of the blended edges between strips and of the
        // one-pixel size tolerance.
        const int row = (833 * (2 * k + 1)) / 20;
        EXPECT_EQ(picturetest::rgbaText(picturetest::pixel(picture, 833, row)),
                  picturetest::rgbaText(stripColor(k)))
            << "strip " << k;
    }
    merged->release();
    images->release();
}

TEST_F(QVDocxRunImageMergeTest, ResolutionIsHeldTo72To600)
{
    // 50 is raised to 72 and 1200 lowered to 600. At 600 the 40-point height gives 333 pixels, and
    // 333 × 72 / 40 = 599.4 rounds to 599, while the width's 3333 pixels give 599.94 and so 600.
    // This is why the two axes can differ.
    struct Case {
        int dpi;
        int width, height;
        // Each axis's own: pixels × 72 over the side, rounded.
        double hres, vres;
    } cases[] = {
        {50, 400, 40, 72, 72},
        {72, 400, 40, 72, 72},
        {144, 800, 80, 144, 144},
        {1200, 3333, 333, 600, 599},
    };
    for (const Case& c : cases) {
        QVArray* images = strips(2);
        QVDocxRunImage* merged =
            QVDocxRunImage::MergeRunImageArray2RunImage(images, kLetter, c.dpi);
        ASSERT_NE(merged, nullptr) << c.dpi;
        EXPECT_EQ(merged->pictInfo->width, c.width) << c.dpi;
        EXPECT_EQ(merged->pictInfo->height, c.height) << c.dpi;
        EXPECT_EQ(merged->pictInfo->hres, c.hres) << c.dpi;
        EXPECT_EQ(merged->pictInfo->vres, c.vres) << c.dpi;
        const picturetest::Picture picture = picturetest::load(textOf(merged->imagePath));
        EXPECT_EQ(picture.width, c.width) << c.dpi;
        merged->release();
        images->release();
    }
}

TEST_F(QVDocxRunImageMergeTest, AHugePageMergesAtALowerResolutionInsteadOfFailing)
{
    // The largest page of the model at 600 dpi would take a 700 MB canvas.
    QVArray* images = strips(2);
    QVDocxRunImage* merged =
        QVDocxRunImage::MergeRunImageArray2RunImage(images, QVSizeMake(1583, 1583), 600);
    ASSERT_NE(merged, nullptr);
    EXPECT_GT(merged->pictInfo->hres, 250);
    EXPECT_LT(merged->pictInfo->hres, 300);
    // A lower resolution costs pixels, not placement: the displayed rectangle is still the full
    // union of the strips.
    EXPECT_EQ(rectText(merged->pictInfo->displayRect()), "(0, 0, 400, 40)");
    const picturetest::Picture picture = picturetest::load(textOf(merged->imagePath));
    EXPECT_EQ(picture.width, merged->pictInfo->width);
    merged->release();
    images->release();
}

TEST_F(QVDocxRunImageMergeTest, AFailedMergeLeavesThePicturesAsTheyWere)
{
    // A single picture has nothing to merge with, so the answer is null, just as for a null array.
    QVArray* one = strips(1);
    EXPECT_EQ(QVDocxRunImage::MergeRunImageArray2RunImage(one, kLetter, 300), nullptr);
    EXPECT_EQ(QVDocxRunImage::MergeRunImageArray2RunImage(nullptr, kLetter, 300), nullptr);
    one->release();

    // The pictures' folder is gone: the merged file cannot be written.
    QVArray* images = strips(2);
    // The merged file goes beside the first picture, so pointing that picture at a folder that
    // does not exist is enough to make the merge fail.
    auto* gone = new QVString(-1, (dir.path() + "/gone/strip0.png").c_str());
    first(images)->setImagePath(gone);
    gone->release();
    EXPECT_EQ(QVDocxRunImage::MergeRunImageArray2RunImage(images, kLetter, 300), nullptr);
    // Still 7, not 8: the first picture may move up in the drawing order only once the merge has
    // succeeded, or a failure would leave the page changed.
    EXPECT_EQ(first(images)->pictZIndex, 7);

    // A page no canvas can hold, even at the lowest resolution.
    QVArray* again = strips(2);
    // Even at the lowest 72 dpi a point is a pixel, so this page would need 200,000 x 200,000
    // pixels, and lowering the resolution cannot rescue it.
    EXPECT_EQ(QVDocxRunImage::MergeRunImageArray2RunImage(again, QVSizeMake(200000, 200000), 300),
              nullptr);
    EXPECT_EQ(first(again)->pictZIndex, 7);
    again->release();
    images->release();
}

#include <gtest/gtest.h>

#include <ostream>

#include "pdf/document/Link.h"
#include "pdf/document/Page.h"
#include "pdf/document/PageAttrs.h"
#include "pdf/document/objects/Dict.h"
#include "tests/pdf/document/CatalogFixture.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

struct Box {
    double x1, y1, x2, y2;
};

void expectBox(PDFRectangle* r, Box b, const char* what)
{
    EXPECT_EQ(r->x1, b.x1) << what;
    EXPECT_EQ(r->y1, b.y1) << what;
    EXPECT_EQ(r->x2, b.x2) << what;
    EXPECT_EQ(r->y2, b.y2) << what;
}

struct AttrCase {
    int page;
    Box media;
    Box crop;
    Box bleed;
    int rotate;
    bool inheritedResources; // the intermediate node's ProcSet resources
    bool ownResources;       // a dictionary of the page's own
};

// Names the case in test listings.
void PrintTo(const AttrCase& c, std::ostream* os)
{
    *os << "page " << c.page;
}

// attributes.pdf: root MediaBox 612x792; node 3 has Rotate 90, MediaBox 500x700,
// CropBox [10 10 400 600] and Resources; pages 1 and 2 sit below it.
const AttrCase kAttrs[] = {
    {1, {0, 0, 500, 700}, {10, 10, 400, 600}, {10, 10, 400, 600}, 90, true, false},
    // Own MediaBox 300x300: the inherited crop box is clipped to it; own Resources win.
    {2, {0, 0, 300, 300}, {10, 10, 300, 300}, {10, 10, 300, 300}, 90, false, true},
    // MediaBox written [612 792 0 0]; CropBox larger than it; Rotate -90.
    {3, {0, 0, 612, 792}, {0, 0, 612, 792}, {0, 0, 612, 792}, 270, false, false},
    // MediaBox with three numbers is ignored; Rotate 450; a BleedBox of its own.
    {4, {0, 0, 612, 792}, {0, 0, 612, 792}, {5, 5, 50, 50}, 90, false, false},
};

class PageAttrsTest : public ::testing::TestWithParam<AttrCase> { };

TEST_P(PageAttrsTest, InheritsClipsAndNormalises)
{
    const AttrCase& c = GetParam();
    CatalogFixture fx("attributes.pdf");
    ASSERT_EQ(fx.catalog->getNumPages(), 6);
    Page* page = fx.catalog->getPage(c.page);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isOk());
    expectBox(page->getMediaBox(), c.media, "media");
    expectBox(page->getCropBox(), c.crop, "crop");
    expectBox(page->getBleedBox(), c.bleed, "bleed");
    expectBox(page->getTrimBox(), c.crop, "trim");
    EXPECT_EQ(page->getRotate(), c.rotate);
    Dict* res = page->getResourceDict();
    if (c.inheritedResources) {
        ASSERT_NE(res, nullptr);
        Object obj;
        EXPECT_TRUE(res->lookup("ProcSet", &obj)->isArray());
        obj.free();
    } else if (c.ownResources) {
        ASSERT_NE(res, nullptr);
        Object obj;
        EXPECT_TRUE(res->lookup("Font", &obj)->isDict());
        obj.free();
    } else {
        EXPECT_EQ(res, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PageAttrsTest, ::testing::ValuesIn(kAttrs));

TEST(PageTest, WrongTypedContentsAndAnnotsGivePlaceholders)
{
    ErrorCapture errors;
    CatalogFixture fx("attributes.pdf");
    Page* p5 = fx.catalog->getPage(5);
    ASSERT_NE(p5, nullptr);
    EXPECT_TRUE(p5->isOk());
    EXPECT_EQ(p5->getMediaBox()->x2, 50);
    EXPECT_TRUE(p5->getContentsNF()->isNull());
    EXPECT_EQ(errors.count("Page contents object (page 5) is wrong type (Name)"), 1u);
    Page* p6 = fx.catalog->getPage(6);
    ASSERT_NE(p6, nullptr);
    EXPECT_EQ(p6->getMediaBox()->x2, 50);
    EXPECT_EQ(errors.count("Page annotations object (page 6) is wrong type (Integer)"), 1u);
}

TEST(PageTest, ContentsAndLinksResolve)
{
    CatalogFixture fx("attributes.pdf", "/docs/a.pdf");
    Page* p1 = fx.catalog->getPage(1);
    ASSERT_NE(p1, nullptr);
    EXPECT_TRUE(p1->getContentsNF()->isRef());
    Object obj;
    EXPECT_TRUE(p1->getContents(&obj)->isStream());
    obj.free();

    Links* links = fx.catalog->getPage(4)->getLinks();
    ASSERT_EQ(links->getNumLinks(), 1);
    LinkAction* action = links->getLink(0)->getAction();
    ASSERT_EQ(action->getKind(), actionURI);
    EXPECT_STREQ(static_cast<LinkURI*>(action)->getURI()->getCString(), "file:///docs/index.html");
    delete links;
}

TEST(PageAttrsTest, RotationNormalisedToQuarterTurns)
{
    const int cases[][2] = {{0, 0},
                            {90, 90},
                            {-90, 270},
                            {450, 90},
                            {720, 0},
                            {-180, 180},
                            {45, 90},
                            {44, 0},
                            {359, 0},
                            {2147483647, 90},
                            {-2147483647 - 1, 270}};
    for (const auto& c : cases) {
        EXPECT_EQ(PageAttrs::normalizeRotation(c[0]), c[1]) << c[0];
    }
}

TEST(PageAttrsTest, EmptyPageAttributes)
{
    PageAttrs attrs;
    expectBox(attrs.getMediaBox(), {0, 0, 50, 50}, "media");
    expectBox(attrs.getArtBox(), {0, 0, 50, 50}, "art");
    EXPECT_FALSE(attrs.isCropped());
    EXPECT_EQ(attrs.getRotate(), 0);
    EXPECT_EQ(attrs.getResourceDict(), nullptr);
}

TEST(PDFRectangleTest, ClipToClampsEachCoordinate)
{
    PDFRectangle media(0, 0, 100, 200);
    PDFRectangle r(-10, 50, 150, 250);
    r.clipTo(&media);
    expectBox(&r, {0, 50, 100, 200}, "clipped");
    PDFRectangle outside(300, 300, 400, 400);
    outside.clipTo(&media);
    expectBox(&outside, {100, 200, 100, 200}, "outside");
}

struct SliceCase {
    int rotate;
    int upsideDown;
    Box expected;
};

// Names the case in test listings.
void PrintTo(const SliceCase& c, std::ostream* os)
{
    *os << "rotate " << c.rotate << (c.upsideDown ? " upside down" : "");
}

// Crop box of attributes.pdf page 1 is (10, 10, 400, 600); at 144 dpi a device pixel is half a
// point. Slice x 20, y 40, width 100, height 60.
const SliceCase kSlices[] = {
    {0, 0, {20, 30, 70, 60}},  {0, 1, {20, 550, 70, 580}},     {90, 0, {350, 20, 380, 70}},
    {90, 1, {30, 20, 60, 70}}, {180, 0, {340, 550, 390, 580}}, {270, 1, {350, 540, 380, 590}},
};

class MakeBoxTest : public ::testing::TestWithParam<SliceCase> { };

TEST_P(MakeBoxTest, SliceOfTheCropBox)
{
    const SliceCase& c = GetParam();
    CatalogFixture fx("attributes.pdf");
    Page* page = fx.catalog->getPage(1);
    PDFRectangle box;
    int crop = 1;
    page->makeBox(144, 144, c.rotate, 0, c.upsideDown, 20, 40, 100, 60, &box, &crop);
    expectBox(&box, c.expected, "slice");
    EXPECT_EQ(crop, 1);
}

INSTANTIATE_TEST_SUITE_P(Rotations, MakeBoxTest, ::testing::ValuesIn(kSlices));

TEST(PageTest, MakeBoxWithoutSliceAndDefaultCTM)
{
    CatalogFixture fx("attributes.pdf");
    Page* page = fx.catalog->getPage(1);
    PDFRectangle box;
    int crop = 1;
    page->makeBox(72, 72, 0, 0, 1, -1, -1, -1, -1, &box, &crop);
    expectBox(&box, {10, 10, 400, 600}, "crop");
    EXPECT_EQ(crop, 0);
    crop = 1;
    page->makeBox(72, 72, 0, 1, 1, -1, -1, -1, -1, &box, &crop);
    expectBox(&box, {0, 0, 500, 700}, "media");
    EXPECT_EQ(crop, 1);
    // The page state starts in user space whatever the rotation.
    double ctm[6];
    page->getDefaultCTM(ctm, 300, 300, 90, 0, 1);
    const double identity[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ctm[i], identity[i]);
    }
}

} // namespace

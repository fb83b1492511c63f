// The page's first stages: scan order renumbered, language and sizes standardised, text under
// opaque drawings dropped, overprinted duplicates reduced, pieces merged back into whole runs;
// the split of merge groups at blanks and the comparators.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <limits>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/page/QVDocxPageRunFilters.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "tests/docx/analysis/support/RunTextBuilder.h"

using namespace runtest;

namespace {

// A picture run of the page with a box, a file and, when given, a picture info (taken over).
class Picture : public QVDocxRunImage {
public:
    // setPictInfo takes its own reference, so releasing `info` afterwards gives up the caller's
    // one. This lets a test pass a fresh imageInfo() inline without leaking it.
    Picture(QVRect box, int64_t scan, const char* file, QVDocxImageInfo* info) : box_(box)
    {
        setPdfScanIndex(scan);
        QVString* path = new QVString(-1, file);
        setImagePath(path);
        path->release();
        setPictInfo(info);
        if (info != nullptr) {
            info->release();
        }
    }
    // Returns the box given by the test, so the geometry the filter sees does not depend on the
    // picture info, which may be null.
    QVRect displayRect() const override { return box_; }

private:
    QVRect box_;
};

// The info keeps the image's key name, which carries no extension.
QVDocxImageInfo* imageInfo(float alpha)
{
    auto* info = new QVDocxImageInfo();
    // With no extension in the key, the PNG cases can be told apart by the image path alone.
    QVString* key = new QVString(-1, "Im0");
    info->setImageID(key);
    key->release();
    info->alpha = alpha;
    return info;
}

class PageTest : public ::testing::Test {
protected:
    // `page` is initialised after `cancel` because it is declared after it, and it is handed that
    // member's address. The destructor body releases the page while fonts and flag still exist, so
    // keep `page` last among the members.
    PageTest()
        : page(new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, &cancel)) { }
    ~PageTest() override { page->release(); }

    // The returned pointer is borrowed: after the release the page's array holds the run. It stays
    // usable only while the run is in that array, so a test must not touch it once a stage may
    // have dropped it.
    QVDocxRunText* addRun(const RunSpec& spec)
    {
        QVDocxRunText* run = makeRun(spec);
        page->allRunTextArray->addObject(run);
        run->release();
        return run;
    }
    void addPicture(QVRect box, int64_t scan, const char* file, QVDocxImageInfo* info)
    {
        auto* picture = new Picture(box, scan, file, info);
        page->allRunImageArray->addObject(picture);
        picture->release();
    }
    std::vector<std::string> texts() const { return textsOf(page->allRunTextArray); }

    FixedFonts fonts{};
    std::atomic<bool> cancel{false};
    QVDocxPage* page;
};

} // namespace

struct PictureCase {
    const char* name;
    const char* path;
    float alpha;
    bool withInfo;
    int64_t textScan;
    // The picture spans x from 50 to 250 and the text is 20 wide. At 100 the text lies inside; at
    // 240 it ends at 260 and sticks out.
    float textX;
    bool textStays;
};

class QVDocxPageRunFiltersPicture : public PageTest,
                                    public ::testing::WithParamInterface<PictureCase> { };

TEST_P(QVDocxPageRunFiltersPicture, TextUnderAnOpaquePictureDrawnLaterDisappears)
{
    const PictureCase& c = GetParam();
    // A control far outside the picture and drawn before it, so a filter that drops text by scan
    // order alone would fail every case.
    addRun({"kept", 300, 500, 20, 10, 0});
    addRun({"under", c.textX, 150, 20, 10, c.textScan});
    // Covers x 50 to 250 and y 100 to 200 at scan index 5. Text with index 1 is below it, text
    // with index 7 is on top.
    addPicture({{50, 100}, {200, 100}}, 5, c.path, c.withInfo ? imageInfo(c.alpha) : nullptr);
    page->filterAllRunTextArray();
    const std::vector<std::string> expected =
        c.textStays ? std::vector<std::string>{"kept", "under"} : std::vector<std::string>{"kept"};
    EXPECT_EQ(texts(), expected) << c.name;
}

// Alpha 0.9 still counts as opaque and 0.8 does not. A missing info is taken as opaque, whereas a
// PNG is spared even at alpha 1, whatever the case of its extension. A box with NaN in it cannot
// be shown to lie inside the picture, so its text stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxPageRunFiltersPicture,
    ::testing::Values(PictureCase{"opaque JPEG above", "/m/a.jpg", 1, true, 1, 100, false},
                      PictureCase{"PNG", "/m/a.png", 1, true, 1, 100, true},
                      PictureCase{"upper-case PNG", "/m/A.PNG", 1, true, 1, 100, true},
                      PictureCase{"alpha 0.8", "/m/a.jpg", 0.8f, true, 1, 100, true},
                      PictureCase{"alpha 0.9", "/m/a.jpg", 0.9f, true, 1, 100, false},
                      PictureCase{"no info", "/m/a.jpg", 1, false, 1, 100, false},
                      PictureCase{"text drawn on top", "/m/a.jpg", 1, true, 7, 100, true},
                      PictureCase{"text reaching out of the box", "/m/a.jpg", 1, true, 1, 240,
                                  true},
                      PictureCase{"glyph box not finite", "/m/a.jpg", 1, true, 1,
                                  std::numeric_limits<float>::quiet_NaN(), true}));

TEST_F(PageTest, DroppingHiddenTextRenumbersTheScanOrder)
{
    addRun({"a", 300, 500, 20, 10, 0});
    addRun({"hidden", 100, 150, 20, 10, 2});
    addRun({"b", 300, 520, 20, 10, 4});
    addPicture({{50, 100}, {200, 100}}, 6, "/m/a.jpg", imageInfo(1));
    page->filterAllRunTextArray();
    EXPECT_EQ(texts(), (std::vector<std::string>{"a", "b"}));
    auto* picture = page->allRunImageArray->objectAtIndexAs<QVDocxRun>(0);
    // The indices start as 0, 2, 4 and 6. With the run at 2 gone, the remaining two runs and the
    // picture close up to 0, 1 and 2, sharing one numbering.
    EXPECT_EQ(picture->pdfScanIndex, 2);
    for (int64_t i = 0; i < 2; ++i) {
        auto* run = page->allRunTextArray->objectAtIndexAs<QVDocxRunText>(i);
        EXPECT_EQ(run->pdfScanIndex, i);
        EXPECT_EQ(run->textScanIndex, i);
    }
}

struct RectangleCase {
    const char* name;
    bool annotation;
    // The cases treat 6 as a rectangle; with 2 the same opaque fill hides nothing.
    int32_t lineType;
    bool filled;
    float fillAlpha;
    float alpha;
    bool hides;
};

class QVDocxPageRunFiltersRectangle : public ::testing::TestWithParam<RectangleCase> { };

TEST_P(QVDocxPageRunFiltersRectangle, OnlyAnOpaqueFilledRectangleHidesText)
{
    const RectangleCase& c = GetParam();
    auto* info = new QVDocxPathInfo();
    info->filled = c.filled;
    info->fillAlpha = c.fillAlpha;
    info->alpha = c.alpha;
    // Asks the predicate directly, with no page or text involved. The path run cases further down
    // go through the whole filter.
    EXPECT_EQ(QVDocxRectangleHidesTextBelow(c.annotation, c.lineType, info), c.hides) << c.name;
    info->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxPageRunFiltersRectangle,
    ::testing::Values(RectangleCase{"white box", false, 6, true, 1, 1, true},
                      RectangleCase{"fill alpha 0", false, 6, true, 0, 1, false},
                      // A highlight painted at half opacity keeps its text readable.
                      RectangleCase{"translucent highlight", false, 6, true, 0.5f, 1, false},
                      RectangleCase{"opaque fill, translucent drawing", false, 6, true, 1, 0.5f,
                                    false},
                      RectangleCase{"0.95 x 0.95", false, 6, true, 0.95f, 0.95f, true},
                      RectangleCase{"0.9 x 0.9", false, 6, true, 0.9f, 0.9f, false},
                      RectangleCase{"annotation", true, 6, true, 1, 1, false},
                      RectangleCase{"not a rectangle", false, 2, true, 1, 1, false},
                      RectangleCase{"outline only", false, 6, false, 1, 1, false}));

struct PathRunCase {
    const char* name;
    int32_t lineType;
    float fillAlpha;
    bool annotation;
    // The text under test has scan index 1, so 5 puts the rectangle above it and 0 below it.
    int64_t scan;
    bool textStays;
};

class QVDocxPageRunFiltersPathRun : public PageTest,
                                    public ::testing::WithParamInterface<PathRunCase> { };

// The filter reads the line type the path run carries.
TEST_P(QVDocxPageRunFiltersPathRun, TextUnderAWhiteRectangleDrawnLaterDisappears)
{
    const PathRunCase& c = GetParam();
    addRun({"kept", 300, 500, 20, 10, 0});
    addRun({"under", 100, 150, 20, 10, 1});
    auto* info = new QVDocxPathInfo();
    info->filled = true;
    info->setFillAlpha(c.fillAlpha);
    // The same area as in the picture cases, x 50 to 250 and y 100 to 200, so "under" at 100, 150
    // lies fully inside and "kept" fully outside.
    info->displayX = 50;
    info->displayY = 100;
    info->displayWidth = 200;
    info->displayHeight = 100;
    auto* path = new QVDocxRunPath();
    path->setPdfScanIndex(c.scan);
    path->isAnnotation = c.annotation;
    path->setPictInfo(info);
    info->release();
    path->runLineType = c.lineType;
    page->allRunPathArray->addObject(path);
    path->release();
    page->filterAllRunTextArray();
    const std::vector<std::string> expected =
        c.textStays ? std::vector<std::string>{"kept", "under"} : std::vector<std::string>{"kept"};
    EXPECT_EQ(texts(), expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxPageRunFiltersPathRun,
    ::testing::Values(PathRunCase{"white rectangle later", kQVDocxPathRectangle, 1, false, 5,
                                  false},
                      PathRunCase{"fill alpha 0", kQVDocxPathRectangle, 0, false, 5, true},
                      PathRunCase{"fill alpha 0.3", kQVDocxPathRectangle, 0.3f, false, 5, true},
                      PathRunCase{"annotation", kQVDocxPathRectangle, 1, true, 5, true},
                      PathRunCase{"drawn before the text", kQVDocxPathRectangle, 1, false, 0, true},
                      PathRunCase{"a shape, not a rectangle", kQVDocxPathShape, 1, false, 5, true}),
    [](const ::testing::TestParamInfo<PathRunCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must
        // stay distinct after the replacement: "fill alpha 0.3" becomes "fill_alpha_0_3", next to
        // "fill_alpha_0". The cast matters because isalnum is undefined for negative char values.
        std::string name = info.param.name;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST_F(PageTest, OverprintedCopiesBecomeOneBoldRunTheLastDrawn)
{
    // The copies at scan indices 0, 2 and 3 lie within about one unit of each other and form one
    // group. The same word at y 300 is a title of its own and must stay, without turning bold.
    addRun({"Title", 100, 100, 30, 10, 0});
    addRun({"body", 100, 130, 30, 10, 1});
    addRun({"Title", 100.5f, 100.3f, 30, 10, 2});
    QVDocxRunText* last = addRun({"Title", 101, 100, 30, 10, 3});
    addRun({"Title", 100, 300, 30, 10, 4});
    page->removeDuplicateRunTexts();
    EXPECT_EQ(texts(), (std::vector<std::string>{"body", "Title", "Title"}));
    EXPECT_EQ(page->allRunTextArray->objectAtIndex(1), last);
    EXPECT_TRUE(last->rProperty.bold);
    EXPECT_FALSE(page->allRunTextArray->objectAtIndexAs<QVDocxRunText>(2)->rProperty.bold);
    // The survivors had indices 1, 3 and 4 and are renumbered 0, 1 and 2, so the kept copy moves
    // from 3 to 1.
    EXPECT_EQ(last->pdfScanIndex, 1);
}

struct DuplicatePlaceCase {
    const char* name;
    float x1, y1, x2, y2;
    bool duplicates;
};

class QVDocxPageRunFiltersDuplicatePlace
    : public PageTest,
      public ::testing::WithParamInterface<DuplicatePlaceCase> { };

// Wherever two copies lie (across the bounds of any grid the search might use, far out, or
// with a glyph box that is not finite), they are one run exactly when the run test says so.
TEST_P(QVDocxPageRunFiltersDuplicatePlace, CopiesAnywhereOnThePageAreFound)
{
    const DuplicatePlaceCase& c = GetParam();
    QVDocxRunText* first = addRun({"Word", c.x1, c.y1, 20, 10, 0});
    QVDocxRunText* second = addRun({"Word", c.x2, c.y2, 20, 10, 1});
    // Has to be asked before removeDuplicateRunTexts, which may free one of the two runs. It ties
    // the page's search to the pairwise test, so the search can neither miss a pair nor invent
    // one.
    EXPECT_EQ(first->isDuplicateRunText(second), c.duplicates) << c.name;
    page->removeDuplicateRunTexts();
    EXPECT_EQ(page->allRunTextArray->count(), c.duplicates ? 1 : 2) << c.name;
}

constexpr float kNaNValue = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfValue = std::numeric_limits<float>::infinity();

// The pairs sit astride whole and half steps and on both sides of 0, where rounding to cells could
// part them. 1e20 exceeds the range of a 64-bit integer, so a cell number cannot simply be cast
// from it. For NaN and infinity the difference of two equal values is NaN, so even identical
// places are no duplicates.
INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxPageRunFiltersDuplicatePlace,
    ::testing::Values(DuplicatePlaceCase{"1.5 across", 1.25f, 100, 2.75f, 100, true},
                      DuplicatePlaceCase{"1.5 across, leftwards", 2.75f, 100, 1.25f, 100, true},
                      DuplicatePlaceCase{"1.5 across at 0", -0.75f, 100, 0.75f, 100, true},
                      DuplicatePlaceCase{"1 down", 10, 99.5f, 10, 100.5f, true},
                      DuplicatePlaceCase{"1 down and 1.5 across", 10, 99.5f, 11.5f, 100.5f, true},
                      DuplicatePlaceCase{"2 across", 10, 100, 12, 100, false},
                      DuplicatePlaceCase{"far out", 1e20f, 1e20f, 1e20f, 1e20f, true},
                      DuplicatePlaceCase{"near and far", 10, 100, 1e20f, 100, false},
                      DuplicatePlaceCase{"not finite", kNaNValue, 100, kNaNValue, 100, false},
                      DuplicatePlaceCase{"infinite", kInfValue, 100, kInfValue, 100, false}));

struct TrimCase {
    const char* name;
    std::vector<std::string> group;
    std::vector<std::vector<std::string>> pieces;
};

class QVDocxPageRunFiltersTrim : public ::testing::TestWithParam<TrimCase> { };

TEST_P(QVDocxPageRunFiltersTrim, OneBlankStaysTwoSplitEndsVanish)
{
    const TrimCase& c = GetParam();
    // Owns the input runs for the length of the test; only the returned array of pieces has to be
    // released here.
    Runs runs;
    for (const std::string& text : c.group) {
        runs.add({text});
    }
    QVArray* pieces = trimMergeRunTextArray(runs.array());
    std::vector<std::vector<std::string>> got;
    for (int64_t i = 0; i < pieces->count(); ++i) {
        got.push_back(textsOf(pieces->objectAtIndexAs<QVArray>(i)));
    }
    EXPECT_EQ(got, c.pieces) << c.name;
    pieces->release();
}

// A blank run may hold several spaces, as in "blanks only". That group vanishes entirely, but a
// group of one run comes back untouched even if it is a blank, so trimming starts at two runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxPageRunFiltersTrim,
    ::testing::Values(TrimCase{"two blanks split", {"A", " ", " ", "B"}, {{"A"}, {"B"}}},
                      TrimCase{"one blank stays", {"A", " ", "B"}, {{"A", " ", "B"}}},
                      TrimCase{"blanks at the ends", {" ", "A", " "}, {{"A"}}},
                      TrimCase{"blanks only", {" ", "  "}, {}}, TrimCase{"one run", {" "}, {{" "}}},
                      TrimCase{"empty", {}, {}}));

TEST_F(PageTest, ShowOperationPiecesMergeWithBlanksAtTheirGaps)
{
    // Hello ends at 35 and world starts at 38, so the gap of 3 becomes a blank. The "!" starts 0.5
    // after world ends at 63 and is joined directly. It is drawn after "apart", yet joins its own
    // show operation, 1, because the grouping goes by that index and not by neighbours in scan
    // order.
    addRun({"Hello", 10, 100, 25, 10, 0, 1});
    addRun({"world", 38, 100, 25, 10, 1, 1});
    addRun({"apart", 100, 100, 25, 10, 2, 2});
    addRun({"!", 63.5f, 100, 3, 10, 3, 1});
    page->mergeAllRunTextsByShowIndex(false);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Hello world!", "apart"}));
}

// A contents line set as one operation: the page number's room is a tab step, not a word
// gap; merged, the room became letter spacing of the whole line.
TEST_F(PageTest, AShowOperationSplitsAtATabStepAndMergesEachSide)
{
    // The gap before "libraries" is 95 - 80 = 15 and stays a word gap, while the one before "227"
    // is 400 - 135 = 265 and splits the line. The second operation has a gap of 49 - 30 = 19,
    // which must still merge as one blank.
    addRun({"11 The graphic", 10, 100, 70, 10, 0, 1});
    addRun({"libraries", 95, 100, 40, 10, 1, 1});
    addRun({"227", 400, 100, 15, 10, 2, 1});
    addRun({".", 415.5f, 100, 2, 10, 3, 1});
    addRun({"Next", 10, 120, 20, 10, 4, 2});
    addRun({"line", 49, 120, 20, 10, 5, 2});
    page->mergeAllRunTextsByShowIndex(false);
    EXPECT_EQ(texts(), (std::vector<std::string>{"11 The graphic libraries", "227.", "Next line"}));
}

TEST_F(PageTest, LeftToRightMergeDropsBlankRunsThatSplitTheText)
{
    // A and B have two blank runs between them, so they part and the blanks go. C and D have one,
    // which stays as the space in "C D". B ends at 26 and C starts at 60, too far to join, and the
    // pair of blanks at 200 leaves no run at all.
    addRun({"A", 10, 100, 5, 10, 0});
    addRun({" ", 15, 100, 3, 10, 1});
    addRun({" ", 18, 100, 3, 10, 2});
    addRun({"B", 21, 100, 5, 10, 3});
    addRun({"C", 60, 100, 5, 10, 4});
    addRun({" ", 65, 100, 3, 10, 5});
    addRun({"D", 68, 100, 5, 10, 6});
    addRun({" ", 200, 100, 3, 10, 7});
    addRun({" ", 203, 100, 3, 10, 8});
    page->mergeAllRunTextsIfNeed(true);
    EXPECT_EQ(texts(), (std::vector<std::string>{"A", "B", "C D"}));
}

TEST_F(PageTest, RenumberingCountsEveryDrawingOfThePage)
{
    // The scan indices 3, 20 and 40 become 0, 1 and 2 across texts and pictures together, and the
    // text array is sorted to match. textScanIndex counts texts alone, so "late" gets 2 in one
    // numbering and 1 in the other.
    addRun({"late", 10, 100, 10, 10, 40});
    addRun({"early", 10, 120, 10, 10, 3});
    addPicture({{0, 0}, {10, 10}}, 20, "/m/a.jpg", nullptr);
    page->updateAllPDFScanIndex();
    auto* picture = page->allRunImageArray->objectAtIndexAs<QVDocxRun>(0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"early", "late"}));
    EXPECT_EQ(page->allRunTextArray->objectAtIndexAs<QVDocxRun>(0)->pdfScanIndex, 0);
    EXPECT_EQ(picture->pdfScanIndex, 1);
    EXPECT_EQ(page->allRunTextArray->objectAtIndexAs<QVDocxRun>(1)->pdfScanIndex, 2);
    EXPECT_EQ(page->allRunTextArray->objectAtIndexAs<QVDocxRunText>(1)->textScanIndex, 1);
}

TEST_F(PageTest, StandardisingGivesEveryRunThePageLanguageUntilCancelled)
{
    QVDocxRunText* run = addRun({"mot", 10, 100, 10, 10.26f});
    // The page owns its language string, so the old one is released before the new one is put in
    // its place. The new one then belongs to the page and is not released here.
    QVReleaseAndClear(page->language);
    page->language = new QVString(-1, "fr-FR");
    // With the flag already up the stage must leave the run as it was, both language and size.
    // Clearing it and calling again shows that the same run would have been changed.
    cancel = true;
    page->optimizeAllRunTextPropertyIfNeed();
    EXPECT_EQ(std::string(QVString::CharsOf(run->language)), "en-US");
    EXPECT_FLOAT_EQ(run->rProperty.fontSize, 10.26f);
    cancel = false;
    page->optimizeAllRunTextPropertyIfNeed();
    EXPECT_EQ(std::string(QVString::CharsOf(run->language)), "fr-FR");
    // Sizes snap to half points: 10.26 lies between 10 and 10.5 and is nearer to 10.5.
    EXPECT_FLOAT_EQ(run->rProperty.fontSize, 10.5f);
}

TEST(QVDocxPageRunFiltersComparators, ThreeWayWithNaNAsEqual)
{
    Runs runs{{"a", 0, 100, 10, 10, 5},
              {"b", 0, std::numeric_limits<float>::quiet_NaN(), 10, 10, 7}};
    // The comparators take the address of an element, as qsort passes it, hence the QVObject*
    // locals. The runs themselves still belong to `runs`.
    QVObject* a = runs[0];
    QVObject* b = runs[1];
    EXPECT_EQ(Comparator_SortRunByPDFScanIndexAscending(&a, &b), -1);
    EXPECT_EQ(Comparator_SortRunByPDFScanIndexAscending(&b, &a), 1);
    EXPECT_EQ(Comparator_SortRunByPDFScanIndexAscending(&a, &a), 0);
    // A NaN base is neither less nor greater than 100, so both directions must give 0. An answer
    // of 1 both ways would contradict itself and could upset a sort.
    EXPECT_EQ(Comparator_SortRunByYBaseAscending(&a, &b), 0);
    EXPECT_EQ(Comparator_SortRunByYBaseAscending(&b, &a), 0);
    // Arrays of one and two entries, kept as QVObject* so that their addresses have the type the
    // comparator expects. Both are owned by the test and released below.
    QVObject* one = QVArray::NewArrayWithObjects(a);
    QVObject* two = QVArray::NewArrayWithObjects(a, b);
    EXPECT_EQ(Comparator_SortByArrayCountAscending(&one, &two), -1);
    EXPECT_EQ(Comparator_SortByArrayCountAscending(&two, &one), 1);
    one->release();
    two->release();
}

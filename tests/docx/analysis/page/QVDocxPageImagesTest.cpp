// The page's picture merging: the groups of pictures that belong together (checked against the
// plain search that starts over after every join, on seeded random pages), the stage that
// merges each group into one picture, a page of more than 1500 pictures merged whole, shadings
// in strict groups, and failed merges that keep their pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "tests/docx/tables/drawings/RunImageBuilder.h"
#include "tests/imaging/pictures/PictureTestSupport.h"
#include "tests/support/TempFolder.h"

using imagetest::newImage;

namespace {

using Group = std::vector<QVDocxRunImage*>;

// The grouping as the plain search does it: the first picture left seeds a group; the first
// picture left, in pool order, that has a partner in the group joins it, and the search
// starts again from the first picture left; a strict group of a shading seed stays alone.
std::vector<Group> searchedGroups(const Group& pool, bool strict)
{
    std::vector<Group> groups;
    Group rest = pool;
    while (!rest.empty()) {
        Group group = {rest.front()};
        rest.erase(rest.begin());
        auto* members = new QVArray();
        members->addObject(group.front());
        bool joined = !(strict && group.front()->isShading);
        while (joined) {
            joined = false;
            for (size_t i = 0; i < rest.size(); ++i) {
                if (rest[i]->isIntersectWithOtherImages(members, strict) != nullptr) {
                    group.push_back(rest[i]);
                    members->addObject(rest[i]);
                    rest.erase(rest.begin() + static_cast<long>(i));
                    joined = true;
                    break;
                }
            }
        }
        members->release();
        groups.push_back(group);
    }
    return groups;
}

Group groupOf(QVArray* group)
{
    Group members;
    for (int64_t i = 0; i < group->count(); ++i) {
        members.push_back(group->objectAtIndexAs<QVDocxRunImage>(i));
    }
    return members;
}

std::vector<Group> groupsOf(QVArray* groups)
{
    std::vector<Group> result;
    for (int64_t g = 0; g < groups->count(); ++g) {
        result.push_back(groupOf(groups->objectAtIndexAs<QVArray>(g)));
    }
    return result;
}

// A page of the largest size with pictures of every kind the merge meets: runs of strips drawn one after another,
// tiles, photographs, tall narrow strips, some of them shadings, in a shuffled drawing order
// that keeps most runs of strips consecutive.
Group randomPage(unsigned seed, int count)
{
    std::mt19937 random(seed);
    auto uniform = [&](float low, float high) {
        return std::uniform_real_distribution<float>(low, high)(random);
    };
    auto chance = [&](double p) { return std::bernoulli_distribution(p)(random); };
    Group pool;
    int64_t scan = 0;
    while (static_cast<int>(pool.size()) < count) {
        const int kind = std::uniform_int_distribution<int>(0, 3)(random);
        if (kind == 0) {
            // A photograph cut into strips, touching or nearly touching.
            const float x = uniform(0, 1200), width = uniform(60, 400), height = uniform(4, 30);
            float y = uniform(0, 1400);
            const int strips = std::uniform_int_distribution<int>(2, 12)(random);
            for (int k = 0; k < strips && static_cast<int>(pool.size()) < count; ++k) {
                pool.push_back(newImage(x, y, width, height, scan, "", chance(0.1)));
                scan += chance(0.8) ? 1 : std::uniform_int_distribution<int>(2, 40)(random);
                y += height + (chance(0.7) ? 0 : uniform(1, 30));
            }
        } else {
            float width = 0, height = 0;
            if (kind == 1) {
                width = uniform(10, 70);
                height = uniform(10, 70);
            } else if (kind == 2) {
                width = uniform(70, 200);
                height = uniform(70, 200);
            } else {
                width = uniform(3, 12);
                height = uniform(40, 300);
            }
            pool.push_back(newImage(uniform(0, 1500), uniform(0, 1500), width, height, scan, "",
                                    chance(0.15)));
            scan += chance(0.5) ? 1 : std::uniform_int_distribution<int>(2, 40)(random);
        }
    }
    std::shuffle(pool.begin(), pool.end(), random);
    return pool;
}

QVArray* arrayOf(const Group& images)
{
    auto* array = new QVArray();
    for (QVDocxRunImage* image : images) {
        array->addObject(image);
    }
    return array;
}

class QVDocxPageImagesTest : public ::testing::Test {
protected:
    QVDocxPageImagesTest()
        : page(new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, nullptr))
    { }
    ~QVDocxPageImagesTest() override { page->release(); }

    // A solid PNG of 4 x 4 pixels in the test's folder.
    std::string png(const std::string& name, picturetest::Rgba color)
    {
        return picturetest::writePng(dir.file(name), 4, 4, [color](int, int) { return color; });
    }

    // Adds the picture to the page (which takes it over) and answers it.
    QVDocxRunImage* add(QVDocxRunImage* image)
    {
        page->allRunImageArray->addObject(image);
        image->release();
        return image;
    }

    QVDocxRunImage* picture(int64_t i)
    {
        return page->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(i);
    }

    std::string rectOf(int64_t i)
    {
        return picturetest::rectText(picture(i)->pictInfo->displayRect());
    }

    testsupport::TempFolder dir{"vc-page-images"};
    QVAutoReleasePoolScope pool;
    QVDocxPage* page;
};

} // namespace

TEST_F(QVDocxPageImagesTest, GroupsAreThoseOfThePlainSearchInItsOrder)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        const Group pool = randomPage(seed, 250);
        QVArray* poolArray = arrayOf(pool);
        for (bool strict : {true, false}) {
            const std::vector<Group> expected = searchedGroups(pool, strict);
            QVArray* groups = page->findIntersectImagesGroups(poolArray, strict);
            const std::vector<Group> found = groupsOf(groups);
            groups->release();
            EXPECT_EQ(found, expected) << "seed " << seed << (strict ? ", strict" : "");
            size_t joined = 0;
            for (const Group& group : expected) {
                joined += group.size() > 1 ? group.size() : 0;
            }
            // The page is worth comparing: some pictures join, not all of them in one group.
            EXPECT_GT(joined, 20u) << seed;
            EXPECT_GT(expected.size(), 20u) << seed;

            QVArray* one = page->findIntersectImages(poolArray, strict);
            EXPECT_EQ(groupOf(one), expected.front()) << seed;
            one->release();
        }
        poolArray->release();
        for (QVDocxRunImage* image : pool) {
            image->release();
        }
    }
}

TEST_F(QVDocxPageImagesTest, AnEmptyPoolHasNoGroups)
{
    auto* empty = new QVArray();
    QVArray* groups = page->findIntersectImagesGroups(empty, true);
    EXPECT_EQ(groups->count(), 0);
    groups->release();
    QVArray* group = page->findIntersectImages(empty, true);
    EXPECT_EQ(group->count(), 0);
    group->release();
    empty->release();
}

TEST_F(QVDocxPageImagesTest, TenStripsBecomeOnePictureAtTheOptionsResolution)
{
    const std::string file = png("strip.png", {200, 40, 40, 255});
    // Ten strips drawn one after another, and a photograph far below them.
    for (int k = 0; k < 10; ++k) {
        add(newImage(0, 20.0f * k, 400, 20, k, file));
    }
    QVDocxRunImage* photo = add(newImage(100, 500, 200, 150, 10, file));
    page->imageResolution = 300;
    page->convertImages2ImageIfNeed();
    ASSERT_EQ(page->allRunImageArray->count(), 2);
    EXPECT_EQ(rectOf(0), "(0, 0, 400, 200)");
    EXPECT_EQ(picture(0)->pictInfo->hres, 300);
    EXPECT_NE(std::string(QVString::CharsOf(picture(0)->imagePath)).find("_ImagesMerged_"),
              std::string::npos);
    EXPECT_EQ(picture(1), photo);
    // Renumbered: the merged picture keeps the first strip's place.
    EXPECT_EQ(picture(0)->pdfScanIndex, 0);
    EXPECT_EQ(picture(1)->pdfScanIndex, 1);
    EXPECT_EQ(picture(0)->pdfScanLength, 1);
}

TEST_F(QVDocxPageImagesTest, MoreThan1500PicturesMergeWholeEvenWithTheOptionOff)
{
    const std::string file = png("tile.png", {0, 90, 200, 255});
    page->wordOptions.enableMergeIntersectImages = false;
    page->imageResolution = 72;
    struct Case {
        int count;
        int64_t left;
    } cases[] = {{1500, 1500}, {1501, 1}};
    for (const Case& c : cases) {
        page->allRunImageArray->removeAllObjects();
        // Tiles of 10 x 10 in rows of 50, far enough apart never to belong together.
        for (int i = 0; i < c.count; ++i) {
            add(newImage(12.0f * (i % 50), 25.0f * (i / 50), 10, 10, i, file));
        }
        page->convertImages2ImageIfNeed();
        ASSERT_EQ(page->allRunImageArray->count(), c.left) << c.count;
        if (c.left == 1) {
            EXPECT_EQ(rectOf(0), "(0, 0, 598, 760)");
        }
    }
}

TEST_F(QVDocxPageImagesTest, AShadingSeedsNoStrictGroupButJoinsInTextFlow)
{
    const std::string file = png("band.png", {10, 200, 10, 255});
    struct Case {
        bool textFlow;
        std::vector<std::string> rects;
    } cases[] = {
        {false, {"(0, 0, 400, 20)", "(0, 20, 400, 40)"}},
        {true, {"(0, 0, 400, 60)"}},
    };
    for (const Case& c : cases) {
        page->allRunImageArray->removeAllObjects();
        add(newImage(0, 0, 400, 20, 0, file, true));
        add(newImage(0, 20, 400, 20, 1, file));
        add(newImage(0, 40, 400, 20, 2, file));
        page->isHTMLTextFlowOutput = c.textFlow;
        page->imageResolution = 72;
        page->convertImages2ImageIfNeed();
        ASSERT_EQ(page->allRunImageArray->count(), static_cast<int64_t>(c.rects.size()))
            << c.textFlow;
        for (size_t i = 0; i < c.rects.size(); ++i) {
            EXPECT_EQ(rectOf(static_cast<int64_t>(i)), c.rects[i]) << c.textFlow;
        }
    }
}

TEST_F(QVDocxPageImagesTest, PicturesThatCannotMergeStay)
{
    // Their folder is gone, so no merged file can be written; and with the option off the
    // page is left alone.
    const std::string gone = dir.file("gone/strip.png");
    QVDocxRunImage* a = add(newImage(0, 0, 400, 20, 0, gone));
    QVDocxRunImage* b = add(newImage(0, 20, 400, 20, 1, gone));
    page->convertImages2ImageIfNeed();
    ASSERT_EQ(page->allRunImageArray->count(), 2);
    EXPECT_EQ(picture(0), a);
    EXPECT_EQ(picture(1), b);

    const std::string file = png("strip.png", {1, 2, 3, 255});
    page->allRunImageArray->removeAllObjects();
    a = add(newImage(0, 0, 400, 20, 0, file));
    b = add(newImage(0, 20, 400, 20, 1, file));
    page->wordOptions.enableMergeIntersectImages = false;
    page->convertImages2ImageIfNeed();
    ASSERT_EQ(page->allRunImageArray->count(), 2);
    EXPECT_EQ(picture(0), a);
    EXPECT_EQ(picture(1), b);
}

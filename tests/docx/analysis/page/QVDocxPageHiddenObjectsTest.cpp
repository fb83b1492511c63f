// What an opaque shape or picture drawn over the page hides: the text runs, paths and pictures
// lying wholly inside it leave the page; text boxes, text paths and anything reaching out of it
// stay.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "tests/docx/analysis/support/RunTextBuilder.h"

using namespace runtest;

namespace {

void place(QVDocxRunPictInfo* info, QVRect box)
{
    info->displayX = box.origin.x;
    info->displayY = box.origin.y;
    info->displayWidth = box.size.width;
    info->displayHeight = box.size.height;
}

// Where each kind of run lies, and whether it should stay.
struct HiddenCase {
    const char* name;
    QVRect box;
    bool stays;
};

class QVDocxPageHiddenObjects : public ::testing::TestWithParam<HiddenCase> {
protected:
    QVDocxPageHiddenObjects()
        : page(new QVDocxPage({612, 792}, QVTransformIdentity, 1, 1, true, true, &cancel))
    { }
    ~QVDocxPageHiddenObjects() override { page->release(); }

    void addText(QVRect box)
    {
        QVDocxRunText* run = makeRun({"T", box.origin.x, box.origin.y + 0.8f * box.size.height,
                                      box.size.width, box.size.height, 0});
        page->allRunTextArray->addObject(run);
        run->release();
    }
    void addPath(QVRect box)
    {
        auto* info = new QVDocxPathInfo();
        place(info, box);
        auto* run = new QVDocxRunPath();
        run->setPictInfo(info);
        info->release();
        page->allRunPathArray->addObject(run);
        run->release();
    }
    void addPicture(QVRect box)
    {
        auto* info = new QVDocxImageInfo();
        place(info, box);
        auto* run = new QVDocxRunImage();
        run->setPictInfo(info);
        info->release();
        page->allRunImageArray->addObject(run);
        run->release();
    }
    void addTextBox(QVRect box)
    {
        auto* info = new QVDocxTextBoxInfo();
        place(info, box);
        auto* run = new QVDocxRunTextBox();
        run->setPictInfo(info);
        info->release();
        page->allRunTextBoxArray->addObject(run);
        run->release();
    }

    FixedFonts fonts{};
    std::atomic<bool> cancel{false};
    QVDocxPage* page;
};

} // namespace

TEST_P(QVDocxPageHiddenObjects, WhatLiesWhollyInsideLeavesThePage)
{
    const HiddenCase& c = GetParam();
    addText(c.box);
    addPath(c.box);
    addPicture(c.box);
    addTextBox(c.box);
    page->removeAllObjectsHiddenBehindInRect(QVRectMake(100, 100, 30, 30));
    const int64_t left = c.stays ? 1 : 0;
    EXPECT_EQ(page->allRunTextArray->count(), left) << c.name;
    EXPECT_EQ(page->allRunPathArray->count(), left) << c.name;
    EXPECT_EQ(page->allRunImageArray->count(), left) << c.name;
    EXPECT_EQ(page->allRunTextBoxArray->count(), 1) << c.name << ": text boxes always stay";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QVDocxPageHiddenObjects,
    ::testing::Values(HiddenCase{"Inside", {{105, 105}, {10, 10}}, false},
                      // The edges belong to the rectangle.
                      HiddenCase{"TheWholeRectangle", {{100, 100}, {30, 30}}, false},
                      HiddenCase{"ReachingOut", {{120, 105}, {20, 10}}, true},
                      HiddenCase{"Elsewhere", {{300, 300}, {10, 10}}, true}),
    [](const ::testing::TestParamInfo<HiddenCase>& info) { return info.param.name; });

// Only the runs inside go; the others keep their order.
TEST_F(QVDocxPageHiddenObjects, TheRestKeepTheirOrder)
{
    addPicture({{10, 10}, {5, 5}});
    addPicture({{105, 105}, {5, 5}});
    addPicture({{200, 10}, {5, 5}});
    page->removeAllObjectsHiddenBehindInRect(QVRectMake(100, 100, 30, 30));
    ASSERT_EQ(page->allRunImageArray->count(), 2);
    auto* first = page->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(0);
    auto* second = page->allRunImageArray->objectAtIndexAs<QVDocxRunImage>(1);
    EXPECT_EQ(static_cast<const QVDocxRun*>(first)->displayRect().origin.x, 10);
    EXPECT_EQ(static_cast<const QVDocxRun*>(second)->displayRect().origin.x, 200);
}

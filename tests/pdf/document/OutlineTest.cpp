#include <gtest/gtest.h>

#include <vector>

#include "pdf/document/Link.h"
#include "pdf/document/Outline.h"
#include "pdf/document/base/GList.h"
#include "tests/pdf/document/CatalogFixture.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

std::vector<Unicode> titleOf(GList* items, int i)
{
    OutlineItem* item = static_cast<OutlineItem*>(items->get(i));
    Unicode* t = item->getTitle();
    return std::vector<Unicode>(t, t + item->getTitleLength());
}

std::vector<Unicode> ascii(const char* s)
{
    std::vector<Unicode> u;
    for (; *s; ++s) {
        u.push_back(static_cast<unsigned char>(*s));
    }
    return u;
}

TEST(OutlineTest, ItemsTitlesActionsAndChildren)
{
    CatalogFixture fx("names_links_outline.pdf");
    Outline outline(fx.catalog->getOutline(), fx.xref);
    GList* items = outline.getItems();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->getLength(), 3);
    EXPECT_EQ(titleOf(items, 0), (std::vector<Unicode>{'H', 'i'})); // UTF-16 with BOM
    // 0x92 is PDFDocEncoding's trade mark sign.
    std::vector<Unicode> second = ascii("Second ");
    second.push_back(0x2122);
    EXPECT_EQ(titleOf(items, 1), second);

    OutlineItem* first = static_cast<OutlineItem*>(items->get(0));
    EXPECT_TRUE(first->isOpen());
    ASSERT_NE(first->getAction(), nullptr);
    EXPECT_EQ(first->getAction()->getKind(), actionGoTo);
    EXPECT_EQ(static_cast<OutlineItem*>(items->get(1))->getAction()->getKind(), actionNamed);
    EXPECT_EQ(static_cast<OutlineItem*>(items->get(2))->getAction()->getKind(), actionGoToR);
    EXPECT_FALSE(static_cast<OutlineItem*>(items->get(2))->isOpen());

    EXPECT_EQ(first->getKids(), nullptr);
    first->open();
    ASSERT_NE(first->getKids(), nullptr);
    ASSERT_EQ(first->getKids()->getLength(), 2);
    EXPECT_EQ(titleOf(first->getKids(), 1), ascii("Child B"));
    EXPECT_EQ(static_cast<OutlineItem*>(first->getKids()->get(0))->getAction()->getKind(),
              actionLaunch);
    EXPECT_EQ(static_cast<OutlineItem*>(first->getKids()->get(1))->getAction()->getKind(),
              actionMovie);
    first->close();
    EXPECT_EQ(first->getKids(), nullptr);
}

TEST(OutlineTest, NextLeadingBackToTheFirstItemIsALoop)
{
    ErrorCapture errors;
    CatalogFixture fx("loops.pdf");
    Outline outline(fx.catalog->getOutline(), fx.xref);
    ASSERT_NE(outline.getItems(), nullptr);
    ASSERT_EQ(outline.getItems()->getLength(), 3);
    EXPECT_EQ(titleOf(outline.getItems(), 2), ascii("Three"));
    EXPECT_EQ(errors.count("Loop detected in outline item list"), 1u);
}

TEST(OutlineTest, NoOutline)
{
    CatalogFixture fx("no_count.pdf");
    Outline outline(fx.catalog->getOutline(), fx.xref);
    EXPECT_EQ(outline.getItems(), nullptr);
}

} // namespace

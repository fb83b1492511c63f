#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/runs/QVExcelStringItemInfo.h"

namespace {

using xlsxtest::captureXml;
using xlsxtest::newRun;
using xlsxtest::optionValues;

const std::string kRPr =
    "<rPr><sz val=\"12\"/><color rgb=\"FF000000\"/><rFont val=\"Calibri\"/></rPr>";

std::string richRun(const std::string& text)
{
    return "<r>" + kRPr + "<t xml:space=\"preserve\">" + text + "</t></r>";
}

struct RunDraft {
    const char* text;
    float xLeft, xRight;
};

// An item holding new runs made from the drafts (the item keeps them).
QVExcelStringItem* newItem(const std::vector<RunDraft>& drafts)
{
    auto* item = new QVExcelStringItem();
    for (const RunDraft& draft : drafts) {
        QVExcelRunText* run = newRun(draft.text, draft.xLeft, draft.xRight);
        item->addRunText(run);
        run->release();
    }
    return item;
}

std::string itemXml(QVExcelStringItem* item, int formatStyle = 0)
{
    return captureXml(
        [&](QVXMLFileWriter* w) { item->writeWithXMLWriter(w, optionValues(formatStyle)); });
}

struct EntryCase {
    const char* name;
    std::vector<RunDraft> runs;
    std::string expected;
};

void PrintTo(const EntryCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelStringItemEntry : public ::testing::TestWithParam<EntryCase> { };

TEST_P(ExcelStringItemEntry, WritesExactSi)
{
    QVExcelStringItem* item = newItem(GetParam().runs);
    EXPECT_EQ(itemXml(item), GetParam().expected);
    item->release();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ExcelStringItemEntry,
    ::testing::Values(EntryCase{"OneRunTrimmedBothEnds",
                                {{"  Total \n", 0, 0}},
                                "<si>" + richRun("Total") + "</si>"},
                      EntryCase{"OneRunTrimmedToNothing", {{" \t ", 0, 0}}, "<si/>"},
                      EntryCase{"BlankBeforeRunOnePointFiveAway",
                                {{"Total", 60, 100}, {"Sales", 101.5f, 130}},
                                "<si>" + richRun("Total") + richRun(" Sales") + "</si>"},
                      EntryCase{"NoBlankHalfAPointAway",
                                {{"Total", 60, 100}, {"Sales", 100.5f, 130}},
                                "<si>" + richRun("Total") + richRun("Sales") + "</si>"},
                      EntryCase{"BlankWhenRunStartsBeforeTheLastEnd",
                                {{"Total", 60, 100}, {"Sales", 98.5f, 130}},
                                "<si>" + richRun("Total") + richRun(" Sales") + "</si>"},
                      EntryCase{"InnerEndsKeptOuterEndsTrimmed",
                                {{" A ", 0, 10}, {" B ", 10, 20}, {" C ", 20, 30}},
                                "<si>" + richRun("A ") + richRun(" B ") + richRun(" C") + "</si>"},
                      EntryCase{"LastRunTrimmedToNothing",
                                {{"Total", 60, 100}, {"   ", 110, 120}},
                                "<si>" + richRun("Total") + "</si>"}),
    [](const ::testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

TEST(ExcelStringItem, SameRunPlacedTwiceIsWrittenOnce)
{
    auto* item = new QVExcelStringItem();
    QVExcelRunText* a = newRun("A", 0, 10);
    QVExcelRunText* b = newRun("B", 10, 20);
    item->addRunText(a);
    item->addRunText(a);
    item->addRunText(b);
    EXPECT_EQ(itemXml(item), "<si>" + richRun("A") + richRun("B") + "</si>");
    a->release();
    b->release();
    item->release();
}

// The first run, the runs between and the last are each written under the item's options.
TEST(ExcelStringItem, EveryRunFollowsTheOptions)
{
    QVExcelStringItem* item = newItem({{"A", 0, 10}, {"B", 10, 20}, {"C", 20, 30}});
    const std::string plain =
        "<rPr><sz val=\"10\"/><color rgb=\"FF000000\"/><rFont val=\"Arial\"/></rPr>";
    std::string expected = "<si>";
    for (const char* text : {"A", "B", "C"}) {
        expected += "<r>" + plain + "<t xml:space=\"preserve\">" + text + "</t></r>";
    }
    EXPECT_EQ(itemXml(item, 2), expected + "</si>");
    item->release();
}

TEST(ExcelStringItem, RichOnlyWhenSomeRunLooksDifferent)
{
    QVExcelStringItem* single = newItem({{"A", 0, 1}});
    QVExcelStringItem* alike = newItem({{"A", 0, 1}, {"B", 1, 2}});
    QVExcelStringItem* mixed = newItem({{"A", 0, 1}, {"B", 1, 2}, {"C", 2, 3}});
    auto* red = new QVColor(1.0f, 0.0f, 0.0f, 1.0f);
    static_cast<QVExcelRunText*>(mixed->runs->objectAtIndex(2))->runProperty->setColor(red);
    red->release();
    EXPECT_FALSE(single->isAttributeRunText());
    EXPECT_FALSE(alike->isAttributeRunText());
    EXPECT_TRUE(mixed->isAttributeRunText());
    EXPECT_EQ(mixed->runProperty(),
              static_cast<QVExcelRunText*>(mixed->runs->objectAtIndex(0))->runProperty);
    single->release();
    alike->release();
    mixed->release();
    auto* empty = new QVExcelStringItem();
    EXPECT_EQ(empty->runProperty(), nullptr);
    EXPECT_FALSE(empty->isAttributeRunText());
    empty->release();
}

TEST(ExcelStringItem, ContentJoinsRunTexts)
{
    QVAutoReleasePoolScope pool;
    QVExcelStringItem* item = newItem({{"Total", 0, 1}, {" Sales", 1, 2}});
    EXPECT_STREQ(static_cast<const char*>(*item->content()), "Total Sales");
    item->release();
}

// The texts of the rich-text runs of an item's shared string, joined.
std::string sharedStringText(QVExcelStringItem* item)
{
    const std::string xml = captureXml(
        [item](QVXMLFileWriter* writer) { item->writeWithXMLWriter(writer, optionValues(0)); });
    std::string text;
    for (size_t at = xml.find("<t"); at != std::string::npos; at = xml.find("<t", at + 1)) {
        const size_t begin = xml.find('>', at) + 1;
        text += xml.substr(begin, xml.find("</t>", begin) - begin);
    }
    return text;
}

struct ContentCase {
    const char* name;
    std::vector<RunDraft> runs;
    const char* content;
};

// A cell of several runs reads the same in a CSV file as in the workbook: the same blanks
// between runs standing apart, a run placed twice counted once.
TEST(ExcelStringItem, ContentHasTheBlanksOfTheSharedString)
{
    QVAutoReleasePoolScope pool;
    const ContentCase cases[] = {
        {"touching", {{"Total", 0, 30}, {"Sales", 30.5f, 60}}, "TotalSales"},
        {"apart", {{"Total", 0, 30}, {"Sales", 33, 60}}, "Total Sales"},
        {"three_apart",
         {{"compared", 0, 40}, {"12%", 43, 55}, {"last", 58, 70}},
         "compared 12% last"},
        {"overlapping_far_left", {{"ab", 50, 60}, {"cd", 20, 30}}, "ab cd"},
        {"blank_last_run", {{"Total", 0, 30}, {"  ", 40, 50}}, "Total  "},
    };
    for (const ContentCase& c : cases) {
        QVExcelStringItem* item = newItem(c.runs);
        EXPECT_STREQ(static_cast<const char*>(*item->content()), c.content) << c.name;
        if (std::string(c.name) != "blank_last_run") {
            EXPECT_EQ(sharedStringText(item), c.content) << c.name;
        }
        item->release();
    }
    // The same run placed twice in one cell.
    QVExcelStringItem* twice = newItem({{"Total", 0, 30}});
    twice->addRunText(static_cast<QVExcelRunText*>(twice->runs->objectAtIndex(0)));
    EXPECT_STREQ(static_cast<const char*>(*twice->content()), "Total");
    EXPECT_EQ(sharedStringText(twice), "Total");
    twice->release();
}

TEST(ExcelStringItem, ContainsRunOfItsCell)
{
    QVExcelStringItem* item = newItem({});
    item->rowIndex = 3;
    item->columnIndex = 2;
    QVExcelRunText* run = newRun("x");
    run->rowIndex = 3;
    run->columnIndex = 2;
    EXPECT_TRUE(item->containRunText(run));
    run->columnIndex = 3;
    EXPECT_FALSE(item->containRunText(run));
    EXPECT_FALSE(item->containRunText(nullptr));
    run->release();
    item->release();
}

TEST(ExcelStringItem, TextBoxLiesInsideRunsAndTakesLargestSpans)
{
    QVExcelStringItem* item = newItem({{"A", 10.3f, 50}, {"B", 60, 90}});
    auto* first = static_cast<QVExcelRunText*>(item->runs->objectAtIndex(0));
    auto* second = static_cast<QVExcelRunText*>(item->runs->objectAtIndex(1));
    first->yTop = 20;
    first->yBottom = 32;
    first->rowSpan = 1;
    second->yTop = 18;
    second->yBottom = 30;
    second->columnSpan = 2;
    QVExcelStringItemInfo* info = item->calculatStringItemInfo();
    ASSERT_EQ(info, item->info);
    EXPECT_NEAR(info->rect.origin.x, 10.5f, 1e-4);
    EXPECT_NEAR(info->rect.origin.y, 18.2f, 1e-4);
    EXPECT_NEAR(info->rect.size.width, 89.8f - 10.5f, 1e-4);
    EXPECT_NEAR(info->rect.size.height, 31.8f - 18.2f, 1e-4);
    EXPECT_EQ(item->rowSpan, 1);
    EXPECT_EQ(item->columnSpan, 2);
    const QVRect box = info->textBoxRect();
    EXPECT_EQ(box.origin.x, 11.0f); // 10.5 rounds away from zero
    EXPECT_EQ(box.origin.y, 18.0f);
    EXPECT_NEAR(box.size.width, info->rect.size.width, 1e-6);
    item->release();
}

} // namespace

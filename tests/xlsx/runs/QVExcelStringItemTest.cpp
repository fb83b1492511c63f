/*
 * Tests how the runs of one cell become an entry of the shared strings and a plain text for CSV,
 * and that the two read alike. An item is built from drafts, each a text with its left and right
 * edge, then written to a captured string or asked for its content. The distance between
 * neighbouring runs decides whether a blank goes between them, and the outer ends are trimmed in
 * the XML only. Both outputs put right-to-left text into reading order and stop at the number of
 * characters a cell holds. Further tests cover the look shared by the runs, the text box and the
 * cell spans.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/support/LogCapture.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/runs/QVExcelCellText.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/runs/QVExcelStringItemInfo.h"

namespace {

using xlsxtest::captureXml;
using xlsxtest::newRun;
using xlsxtest::optionValues;

const std::string kRPr =
    "<rPr><sz val=\"12\"/><color rgb=\"FF000000\"/><rFont val=\"Calibri\"/></rPr>";

// Expects a run with the default look of newRun; the text is inserted without escaping.
std::string richRun(const std::string& text)
{
    return "<r>" + kRPr + "<t xml:space=\"preserve\">" + text + "</t></r>";
}

// The text pointer is borrowed and must stay valid until newItem returns. The edges matter for the
// distance to the neighbouring runs.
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

// Compares the whole entry, so a run too many, a missing blank or a changed property each make it
// fail.
TEST_P(ExcelStringItemEntry, WritesExactSi)
{
    QVExcelStringItem* item = newItem(GetParam().runs);
    EXPECT_EQ(itemXml(item), GetParam().expected);
    item->release();
}

// A run that starts 1.5 after the last end (100 to 101.5) gets a blank in front of its text, one
// that starts 0.5 after it does not. Starting 1.5 before the last end (98.5) gives a blank too, so
// the distance counts in both directions. With three touching runs the first loses its left blanks
// and the last its right ones, while the inner ends stay. A last run that trims to nothing is left
// out together with the blank that its distance of 10 would call for.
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
    // Starts exactly where the first run ends, so that no blank gets into the expected text.
    QVExcelRunText* b = newRun("B", 10, 20);
    item->addRunText(a);
    // The very same object a second time, not a second run that merely looks alike.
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
    // The runs touch, so the three texts are written without added blanks and the properties are
    // all that style 2 changes.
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
    // The odd one out is the last of three runs, so a check that compared only the first two would
    // miss it.
    static_cast<QVExcelRunText*>(mixed->runs->objectAtIndex(2))->runProperty->setColor(red);
    red->release();
    EXPECT_FALSE(single->isAttributeRunText());
    EXPECT_FALSE(alike->isAttributeRunText());
    EXPECT_TRUE(mixed->isAttributeRunText());
    // Pointer equality: the item hands out the property object of its first run, not a copy, so a
    // change made through it would change that run.
    EXPECT_EQ(mixed->runProperty(),
              static_cast<QVExcelRunText*>(mixed->runs->objectAtIndex(0))->runProperty);
    single->release();
    alike->release();
    mixed->release();
    auto* empty = new QVExcelStringItem();
    // An item without runs has no look to offer and returns null, so callers have to check for it.
    EXPECT_EQ(empty->runProperty(), nullptr);
    EXPECT_FALSE(empty->isAttributeRunText());
    empty->release();
}

TEST(ExcelStringItem, ContentJoinsRunTexts)
{
    QVAutoReleasePoolScope pool;
    // The runs touch and the blank belongs to the second text, so the content is a plain joining
    // of the two.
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
    // Finds start tags only, because a closing tag begins with a slash after the bracket. The loop
    // goes on one character further to reach the next run.
    for (size_t at = xml.find("<t"); at != std::string::npos; at = xml.find("<t", at + 1)) {
        // Skips to the end of the start tag, past its attribute. Entities are not decoded, so this
        // suits only texts without special characters.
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
    // A gap of 0.5 joins the words, a gap of 3 puts a blank between them, and so does a second run
    // lying far to the left of the first one's end (60 back to 20). A last run of two blanks keeps
    // those two and gets no third for its gap of 10.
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
        // The two outputs differ here by design: the shared string trims its outer end and drops
        // the blank run, while the content keeps it.
        if (std::string(c.name) != "blank_last_run") {
            EXPECT_EQ(sharedStringText(item), c.content) << c.name;
        }
        item->release();
    }
    // The same run placed twice in one cell.
    QVExcelStringItem* twice = newItem({{"Total", 0, 30}});
    // Adds the object the item already holds. It must count once in both outputs, not double the
    // word.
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
    // True although the run was never added to the item: the answer depends on the row and column,
    // not on the list of runs.
    EXPECT_TRUE(item->containRunText(run));
    run->columnIndex = 3;
    EXPECT_FALSE(item->containRunText(run));
    // A null run belongs to no cell and is answered with false.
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
    // Fills in the item's own info object and returns it, and also sets the spans of the item, so
    // the checks of the spans below depend on this call.
    QVExcelStringItemInfo* info = item->calculatStringItemInfo();
    ASSERT_EQ(info, item->info);
    // The box around both runs goes from 10.3 to 90 across and from 18 to 32 down. It is drawn in
    // by 0.2 on each side, giving 10.5 to 89.8 and 18.2 to 31.8.
    EXPECT_NEAR(info->rect.origin.x, 10.5f, 1e-4);
    EXPECT_NEAR(info->rect.origin.y, 18.2f, 1e-4);
    EXPECT_NEAR(info->rect.size.width, 89.8f - 10.5f, 1e-4);
    EXPECT_NEAR(info->rect.size.height, 31.8f - 18.2f, 1e-4);
    // Each span is the largest found among the runs: the row span comes from the first run, the
    // column span from the second.
    EXPECT_EQ(item->rowSpan, 1);
    EXPECT_EQ(item->columnSpan, 2);
    const QVRect box = info->textBoxRect();
    EXPECT_EQ(box.origin.x, 11.0f); // 10.5 rounds away from zero
    EXPECT_EQ(box.origin.y, 18.0f);
    // Only the origin is rounded. The width stays 79.3, so the right edge moves along with the
    // rounding of the left one.
    EXPECT_NEAR(box.size.width, info->rect.size.width, 1e-6);
    item->release();
}

// A cell holds 32,767 characters, counted as spreadsheet programs count them (a character
// beyond U+FFFF is two): longer text is cut where the cell is full, in the shared string and in
// the CSV text alike, and the log says which cell was cut.
struct CapacityCase {
    const char* name;
    std::vector<std::string> texts;   // runs standing apart, each 10 points wide
    std::vector<std::string> written; // the rich-text runs of the shared string
    bool cut;
};

void PrintTo(const CapacityCase& c, std::ostream* os)
{
    *os << c.name;
}

// Has to stand above the table of cases: variables of one source file are initialised in the order
// of their definition, and the table copies this text.
const std::string kFull(QVExcelCellText::kMaxCharacters, 'A');
// U+1F600: four bytes in UTF-8, but two of the units in which a cell counts its characters.
const std::string kSmile = "\xF0\x9F\x98\x80";

// The text cut by 7 has 32760 characters; the blank for the gap makes 32761, so six letters of the
// next run fit (BCDEFG) and HIJ is dropped. With no room left a run vanishes, and its blank with
// it. After 32766 characters one place is free, too little for a character of two units, which is
// left out whole. 32764 + 2 + 1 is exactly 32767, so nothing is cut.
const CapacityCase kCapacityCases[] = {
    {"OneRunThatFits", {kFull}, {kFull}, false},
    {"OneRunLongerThanACell", {kFull + "BBB"}, {kFull}, true},
    {"RunsAddUpToTheCellAndStop",
     {kFull.substr(7), "BCDEFGHIJ"},
     {kFull.substr(7), " BCDEFG"},
     true},
    {"ARunWithNoRoomLeftIsLeftOut", {kFull, "B"}, {kFull}, true},
    {"ACharacterOfTwoUnitsIsNotSplit", {kFull.substr(1) + kSmile}, {kFull.substr(1)}, true},
    {"TwoUnitCharactersFitExactly",
     {kFull.substr(3) + kSmile + "A"},
     {kFull.substr(3) + kSmile + "A"},
     false},
};

class ExcelStringItemCapacity : public ::testing::TestWithParam<CapacityCase> { };

TEST_P(ExcelStringItemCapacity, TextPastWhatACellHoldsIsCutWithAWarning)
{
    const CapacityCase& c = GetParam();
    QVAutoReleasePoolScope pool;
    std::vector<RunDraft> drafts;
    float x = 0.0f;
    for (const std::string& text : c.texts) {
        // The drafts point into the strings of the case, which outlive them. Each run ends 10
        // before the next begins, so a blank is due between them, and that blank takes up room in
        // the cell as well.
        drafts.push_back({text.c_str(), x, x + 10.0f});
        x += 20.0f;
    }
    QVExcelStringItem* item = newItem(drafts);
    item->rowIndex = 3;
    item->columnIndex = 2;
    std::string expected = "<si>";
    std::string joined;
    for (const std::string& text : c.written) {
        expected += richRun(text);
        joined += text;
    }
    expected += "</si>";

    testsupport::LogCapture capture;
    EXPECT_EQ(itemXml(item), expected);
    EXPECT_EQ(std::string(static_cast<const char*>(*item->content())), joined);
    // The capture is finished before its lines are read.
    capture.finish();
    std::vector<std::string> warnings;
    for (const std::string& line : capture.lines()) {
        // Keeps only the lines that speak of a cell, so that other log output cannot upset the
        // comparison.
        if (line.find("cell") != std::string::npos) {
            warnings.push_back(line);
        }
    }
    // Row 3 and column 2 are named B3, so both indices count from 1 here.
    const std::string warning = "QVExcelStringItem: the text of cell B3 holds more than 32767 "
                                "characters, which is all a cell holds: the rest is cut";
    // Two warnings, because the shared string and the content each cut the text on their own and
    // each of them logs it.
    const std::vector<std::string> expectedWarnings =
        c.cut ? std::vector<std::string>{warning, warning} : std::vector<std::string>{};
    EXPECT_EQ(warnings, expectedWarnings);
    item->release();
}

INSTANTIATE_TEST_SUITE_P(Cells, ExcelStringItemCapacity, ::testing::ValuesIn(kCapacityCases),
                         [](const ::testing::TestParamInfo<CapacityCase>& info) {
                             return std::string(info.param.name);
                         });

// Bytes kept and room left for a text and a room, broken sequences counted as the XML writer
// mends them: one character per byte.
TEST(ExcelCellText, FittingPrefixCountsWhatTheCellReceives)
{
    // `room` goes in as the characters still free and comes back as `left`; `kept` counts bytes.
    // The two differ as soon as a character takes more than one byte.
    struct Case {
        const char* name;
        std::string text;
        long room;
        size_t kept;
        long left;
    };
    // With room 2, the letter a takes one and leaves one, too little for the four-byte character,
    // so 1 byte is kept and 1 place stays free. With room 3 both fit, which makes 5 bytes and none
    // free. A cut sequence counts one per byte, so room 1 keeps one byte of it. Room that is
    // already negative keeps nothing and is returned unchanged. The literal of stray bytes is
    // split because the letter a would otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"ascii", "abcdef", 4, 4, 0},
        {"roomToSpare", "abc", 10, 3, 7},
        {"twoByteIsOne", "\xC3\xA9\xC3\xA9x", 2, 4, 0},
        {"fourByteIsTwo", "a" + kSmile + "b", 2, 1, 1},
        {"fourByteFits", "a" + kSmile + "b", 3, 5, 0},
        {"cutSequenceIsOnePerByte", "\xE2\x82", 1, 1, 0},
        {"strayContinuation",
         "\x80\x80"
         "a",
         3, 3, 0},
        {"noRoom", "abc", 0, 0, 0},
        {"negativeRoom", "abc", -2, 0, -2},
    };
    for (const Case& c : cases) {
        // The function changes the room it is given, so it works on a copy of the constant case.
        long room = c.room;
        EXPECT_EQ(QVExcelCellText::fittingPrefix(c.text.data(), c.text.size(), &room), c.kept)
            << c.name;
        EXPECT_EQ(room, c.left) << c.name;
    }
    long room = 5;
    // A null text or a null room keeps nothing, so a caller gets 0 bytes instead of a crash.
    EXPECT_EQ(QVExcelCellText::fittingPrefix(nullptr, 3, &room), 0u);
    EXPECT_EQ(QVExcelCellText::fittingPrefix("abc", 3, nullptr), 0u);
}

} // namespace

// A cell drawn right to left reads in logical order, in the workbook and in CSV alike; the blank
// between runs that stand apart stays between the words it separated.
TEST(ExcelStringItem, RightToLeftCellReadsInLogicalOrder)
{
    QVAutoReleasePoolScope pool;
    // The runs stand from left to right as they are drawn, and the letters of the two Hebrew words
    // are in drawing order too. Reading starts at the rightmost run, so both the order of the runs
    // and the letters of those words have to be turned round, while the Latin word keeps its
    // letters.
    QVExcelStringItem* item = newItem({{"םלוע", 0, 30}, {"world", 35, 70}, {"םולש", 75, 100}});
    EXPECT_EQ(std::string(QVString::CharsOf(item->content())), "שלום world עולם");
    // Both gaps are 5 wide and give a blank each. The first ends up at the end of the word before
    // it, the second becomes a run of its own between the last two words.
    EXPECT_EQ(itemXml(item), "<si>" + richRun("שלום ") + richRun("world") + richRun(" ") +
                                 richRun("עולם") + "</si>");
    item->release();
}

TEST(ExcelStringItem, RightToLeftRunWithANumberReadsInLogicalOrder)
{
    QVAutoReleasePoolScope pool;
    // A single run that mixes directions: the word moves to the front and has its letters turned
    // round, while the digits keep their order.
    QVExcelStringItem* item = newItem({{"2024 ماع", 0, 60}});
    EXPECT_EQ(std::string(QVString::CharsOf(item->content())), "عام 2024");
    // The one run is written as two, split where the direction changes, and each part repeats the
    // properties of the original.
    EXPECT_EQ(itemXml(item), "<si>" + richRun("عام ") + richRun("2024") + "</si>");
    item->release();
}

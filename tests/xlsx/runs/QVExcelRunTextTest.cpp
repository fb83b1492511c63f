/*
 * Checks the XML that a text run writes, the comparisons of runs and of their properties, and what
 * copying and describing a run give. A test builds a run, sets its fields directly, captures the
 * writer's output as a string and then compares the whole of it or searches it for one element.
 * There are two ways to the output: the run's own writer, which takes a trim flag for each end,
 * and the rich-run writer, which is handed the options of a format style. The objects are
 * reference counted, so a test releases what it has made once its checks are done.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/support/LogCapture.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace {

using testsupport::LogCapture;
using xlsxtest::captureXml;
using xlsxtest::newRun;
using xlsxtest::optionValues;

// An empty string means that the run wrote nothing at all, not even an empty element; the test of
// blank runs relies on this.
std::string runXml(QVExcelRunText* run, bool trimLeft, bool trimRight)
{
    return captureXml([&](QVXMLFileWriter* w) { run->writeWithXMLWriter(w, trimLeft, trimRight); });
}

// The run written as a shared-string entry writes it, under the options of a format style.
std::string richRunXml(QVExcelRunText* run, int formatStyle)
{
    return captureXml([&](QVXMLFileWriter* w) {
        run->writeRichRun(w, false, false, false, optionValues(formatStyle));
    });
}

// The creating reference is given up as soon as the property has taken the colour, so callers have
// nothing left to release.
void setColor(QVExcelRunTextProperty* property, float r, float g, float b)
{
    auto* color = new QVColor(r, g, b, 1.0f);
    property->setColor(color);
    color->release();
}

TEST(ExcelRunText, RichRunWithEveryProperty)
{
    QVExcelRunText* run = newRun("Sales");
    // Half of 255 is 127.5 and the expected text has 7f, which is 127: the component is cut down,
    // not rounded up to 80.
    setColor(run->runProperty, 0.5f, 0.0f, 1.0f);
    run->runProperty->bold = true;
    run->runProperty->italic = true;
    // The whole string is compared, so the order of the property elements counts, and so does the
    // case of the hex digits: FF in front is upper case, the components are lower case.
    EXPECT_EQ(runXml(run, true, true),
              "<r><rPr><sz val=\"12\"/><color rgb=\"FF7f00ff\"/><rFont val=\"Calibri\"/>"
              "<b val=\"1\"/><i val=\"1\"/></rPr><t xml:space=\"preserve\">Sales</t></r>");
    run->release();
}

// One size under one format style; `expected` is a fragment to be found in the run's XML, not the
// whole of it.
struct SizeCase {
    const char* name;
    int formatStyle;
    double size;
    const char* expected;
};

// GoogleTest finds this overload through the namespace of the type and prints the case name in
// messages; without it a failure would show the raw bytes of the struct.
void PrintTo(const SizeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelRunTextSize : public ::testing::TestWithParam<SizeCase> { };

TEST_P(ExcelRunTextSize, SizeWrittenAsWholePoints)
{
    QVExcelRunText* run = newRun("x");
    run->runProperty->fontSize = GetParam().size;
    const std::string xml = richRunXml(run, GetParam().formatStyle);
    EXPECT_NE(xml.find(GetParam().expected), std::string::npos) << xml;
    run->release();
}

// Style 0 keeps the run's size but raises it to at least 6, so 4 gives 6 and 14 stays. Styles 1
// and 2 ignore it: 4 and 30 both give 10. A NaN compares false with any number, so a bare "less
// than 6" test would let it through; it must end up as 6. Halves go to the even neighbour, 12.5 to
// 12 and 13.5 to 14, while 10.51 goes up to 11. The huge size must appear as plain digits, without
// an exponent.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ExcelRunTextSize,
    ::testing::Values(SizeCase{"AtLeastSix", 0, 4.0, "<sz val=\"6\"/>"},
                      SizeCase{"KeptFromPdf", 0, 14.0, "<sz val=\"14\"/>"},
                      SizeCase{"DefaultWithStyleOne", 1, 4.0, "<sz val=\"10\"/>"},
                      SizeCase{"DefaultWithStyleTwo", 2, 30.0, "<sz val=\"10\"/>"},
                      SizeCase{"NotANumber", 0, std::nan(""), "<sz val=\"6\"/>"},
                      SizeCase{"HalfRoundsToEvenDown", 0, 12.5, "<sz val=\"12\"/>"},
                      SizeCase{"HalfRoundsToEvenUp", 0, 13.5, "<sz val=\"14\"/>"},
                      SizeCase{"AboveHalf", 0, 10.51, "<sz val=\"11\"/>"},
                      SizeCase{"Huge", 0, 1e12, "<sz val=\"1000000000000\"/>"}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(ExcelRunText, PlainRunWithoutColourIsBlackWithoutBoldOrItalic)
{
    QVExcelRunText* run = newRun("a<b");
    // Bold and italic that are off leave their elements out instead of writing a 0, and the text
    // is escaped on its way into the XML.
    EXPECT_EQ(runXml(run, false, false),
              "<r><rPr><sz val=\"12\"/><color rgb=\"FF000000\"/><rFont val=\"Calibri\"/></rPr>"
              "<t xml:space=\"preserve\">a&lt;b</t></r>");
    run->release();
}

TEST(ExcelRunText, OutOfRangeColourComponentsStayTwoHexDigits)
{
    QVExcelRunText* run = newRun("x");
    auto* color = new QVColor(300, 128, -5, 255); // integers are not clamped by the colour
    run->runProperty->setColor(color);
    color->release();
    const std::string xml = runXml(run, false, false);
    // 300 is held at ff, 128 is 80 and -5 is held at 00. Without those limits 300 would print as
    // 12c and the value would no longer have eight digits.
    EXPECT_NE(xml.find("<color rgb=\"FFff8000\"/>"), std::string::npos) << xml;
    run->release();
}

TEST(ExcelRunText, StyleTwoWritesDefaultFontName)
{
    // The style replaces the name in the output only. The run itself is left as it was, so the
    // second write of the same run brings Calibri back.
    QVExcelRunText* run = newRun("x");
    const std::string xml = richRunXml(run, 2);
    EXPECT_NE(xml.find("<rFont val=\"Arial\"/>"), std::string::npos) << xml;
    // The run's own writer follows the default options: the run's own name.
    EXPECT_NE(runXml(run, false, false).find("<rFont val=\"Calibri\"/>"), std::string::npos);
    run->release();
}

TEST(ExcelRunText, MissingFontNameFallsBackToDefault)
{
    QVAutoReleasePoolScope pool;
    // Made by hand because a run from newRun carries the name Calibri, and this test needs one
    // whose font name was never set.
    auto* run = new QVExcelRunText();
    run->setText(_QVStringFromChar("x"));
    const std::string xml = runXml(run, false, false);
    EXPECT_NE(xml.find("<rFont val=\"Arial\"/>"), std::string::npos) << xml;
    run->release();
}

TEST(ExcelRunText, BlanksTrimToNothingButAreKeptUntrimmed)
{
    QVExcelRunText* run = newRun("   ");
    // Trimming from either end alone eats a text made of blanks, and then the whole run element is
    // dropped, properties included.
    EXPECT_EQ(runXml(run, true, true), "");
    EXPECT_EQ(runXml(run, true, false), "");
    const std::string xml = runXml(run, false, false);
    EXPECT_NE(xml.find("<t xml:space=\"preserve\">   </t>"), std::string::npos) << xml;
    run->release();
}

// `written` is what must stand between the text tags after trimming the ends that are asked for.
struct TrimCase {
    const char* name;
    const char* text;
    bool left, right;
    const char* written;
};

void PrintTo(const TrimCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelRunTextTrim : public ::testing::TestWithParam<TrimCase> { };

TEST_P(ExcelRunTextTrim, TrimsOnlyTheAskedEnds)
{
    const TrimCase& c = GetParam();
    QVExcelRunText* run = newRun(c.text);
    const std::string xml = runXml(run, c.left, c.right);
    // Both tags are part of the search, so a blank left over at either end, or one taken too many,
    // makes it fail.
    EXPECT_NE(xml.find(std::string("<t xml:space=\"preserve\">") + c.written + "</t>"),
              std::string::npos)
        << xml;
    run->release();
}

// Blanks, tabs and line ends go from the asked end, while the blank between a and b stays. The
// no-break space (C2 A0) and the ideographic space (E3 80 80) count as blanks although they take
// several bytes. Trimming has to go by whole characters: the last case ends in C3 A9, and losing
// the A9 would leave a broken sequence.
INSTANTIATE_TEST_SUITE_P(
    Trims, ExcelRunTextTrim,
    ::testing::Values(TrimCase{"Left", " \t a b \n", true, false, "a b \n"},
                      TrimCase{"Right", " \t a b \n", false, true, " \t a b"},
                      TrimCase{"Both", " \t a b \n", true, true, "a b"},
                      TrimCase{"NoBreakAndIdeographicSpace", "\xC2\xA0x\xE3\x80\x80", true, true,
                               "x"},
                      TrimCase{"MultiByteAtEndKept", " \xC3\xA9 ", true, true, "\xC3\xA9"}),
    [](const ::testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST(ExcelRunText, InvalidBytesInTextAndFontNameBecomeReplacementCharacters)
{
    QVAutoReleasePoolScope pool;
    // ED B0 80 is a surrogate encoded on its own, which UTF-8 forbids, and 92 is a continuation
    // byte with nothing before it.
    QVExcelRunText* run = newRun("a\xED\xB0\x80z\x92");
    // The escape ends after FF because the o that follows is no hex digit; a letter from a to f
    // there would be read as part of it.
    run->runProperty->setFontName(_QVStringFromChar("F\xFFont"));
    const std::string xml = runXml(run, true, true);
    EXPECT_NE(xml.find("<rFont val=\"F\xEF\xBF\xBDont\"/>"), std::string::npos) << xml;
    // The three bytes of the surrogate become one replacement character (EF BF BD), not three, and
    // the stray byte becomes one as well.
    EXPECT_NE(xml.find(">a\xEF\xBF\xBDz\xEF\xBF\xBD</t>"), std::string::npos) << xml;
    run->release();
}

struct DuplicateCase {
    const char* name;
    float x2, base2;
    const char* text2;
    bool duplicate;
};

void PrintTo(const DuplicateCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelRunTextDuplicate : public ::testing::TestWithParam<DuplicateCase> { };

TEST_P(ExcelRunTextDuplicate, SamePlaceSameLookSameText)
{
    const DuplicateCase& c = GetParam();
    QVExcelRunText* a = newRun("Total", 100.0f);
    QVExcelRunText* b = newRun(c.text2, c.x2);
    a->yBase = 200.0f;
    b->yBase = c.base2;
    // Asked in both directions, since the answer must not depend on which run comes first.
    EXPECT_EQ(a->isDuplicateRunText(b), c.duplicate);
    EXPECT_EQ(b->isDuplicateRunText(a), c.duplicate);
    a->release();
    b->release();
}

// Across, a distance of 1.4 still counts as the same place and 1.6 does not; down, 0.9 does and
// 1.2 does not. Each failing case breaks one condition and keeps the others, so it shows that this
// condition alone is enough to tell two runs apart.
INSTANTIATE_TEST_SUITE_P(
    Runs, ExcelRunTextDuplicate,
    ::testing::Values(DuplicateCase{"Within", 101.4f, 200.9f, "Total", true},
                      DuplicateCase{"TooFarAcross", 101.6f, 200.9f, "Total", false},
                      DuplicateCase{"TooFarDown", 100.0f, 201.2f, "Total", false},
                      DuplicateCase{"OtherText", 100.0f, 200.0f, "Totals", false}),
    [](const ::testing::TestParamInfo<DuplicateCase>& info) {
        return std::string(info.param.name);
    });

// The second property set varies against a first one with the family Calibri and the red component
// 0.2. `equal` is the answer expected of isEqualToRPr, `same` that of isSameToRPr.
struct PropertyCase {
    const char* name;
    double size1, size2;
    float red2;
    const char* family2;
    bool equal, same;
};

void PrintTo(const PropertyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExcelRunTextPropertyEquality : public ::testing::TestWithParam<PropertyCase> { };

TEST_P(ExcelRunTextPropertyEquality, SizeColourAndFamily)
{
    const PropertyCase& c = GetParam();
    auto* a = new QVExcelRunTextProperty();
    auto* b = new QVExcelRunTextProperty();
    QVAutoReleasePoolScope pool;
    a->fontSize = c.size1;
    b->fontSize = c.size2;
    a->setFamilyName(_QVStringFromChar("Calibri"));
    b->setFamilyName(_QVStringFromChar(c.family2));
    setColor(a, 0.2f, 0.3f, 0.4f);
    setColor(b, c.red2, 0.3f, 0.4f);
    EXPECT_EQ(a->isEqualToRPr(b), c.equal);
    EXPECT_EQ(b->isEqualToRPr(a), c.equal);
    EXPECT_EQ(a->isSameToRPr(b), c.same);
    a->release();
    b->release();
}

// Sizes 11.5 and 12.4 pass, 11.0 and 12.5 do not. A red component that is off by 0.005 passes, one
// off by 0.05 does not. The last case is where the two comparisons part: another family makes the
// sets unequal, yet they stay the same, because isSameToRPr does not look at the family.
INSTANTIATE_TEST_SUITE_P(
    Properties, ExcelRunTextPropertyEquality,
    ::testing::Values(PropertyCase{"CloseSizes", 11.5, 12.4, 0.2f, "Calibri", true, true},
                      PropertyCase{"WideSizes", 11.0, 12.5, 0.2f, "Calibri", false, false},
                      PropertyCase{"ColourWithinTolerance", 11.5, 11.5, 0.205f, "Calibri", true,
                                   true},
                      PropertyCase{"OtherColour", 11.5, 11.5, 0.25f, "Calibri", false, false},
                      PropertyCase{"OtherFamily", 11.5, 11.5, 0.2f, "Arial", false, true}),
    [](const ::testing::TestParamInfo<PropertyCase>& info) {
        return std::string(info.param.name);
    });

TEST(ExcelRunTextProperty, MissingColourComparesAsBlack)
{
    // Never given a colour, so the comparison has to cope with a missing one on either side.
    auto* none = new QVExcelRunTextProperty();
    auto* black = new QVExcelRunTextProperty();
    auto* red = new QVExcelRunTextProperty();
    setColor(black, 0.0f, 0.0f, 0.0f);
    setColor(red, 1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(none->isEqualToRPr(black));
    EXPECT_TRUE(black->isEqualToRPr(none));
    EXPECT_FALSE(none->isEqualToRPr(red));
    // Null is an allowed argument and equals nothing, not even a property set without a colour.
    EXPECT_FALSE(none->isEqualToRPr(nullptr));
    none->release();
    black->release();
    red->release();
}

TEST(ExcelRunText, CopyIsIndependentAndKeepsCellPlace)
{
    QVExcelRunText* source = newRun("Total", 10.0f, 40.0f);
    source->runProperty->bold = true;
    setColor(source->runProperty, 1.0f, 0.0f, 0.0f);
    source->Width = 30.0f;
    source->rowIndex = 4;
    source->columnIndex = 2;
    source->rowSpan = 1;
    source->columnSpan = 3;
    source->pdfScanIndex = 17;
    QVExcelRunText* copy = source->copy();
    EXPECT_STREQ(static_cast<const char*>(*copy->text), "Total");
    // The copy needs a text and a property object of its own; sharing them would let a change to
    // one run show up in the other.
    EXPECT_NE(copy->text, source->text);
    EXPECT_NE(copy->runProperty, source->runProperty);
    EXPECT_TRUE(copy->runProperty->isEqualToRPr(source->runProperty));
    EXPECT_TRUE(copy->runProperty->bold);
    // The width travels with the copy although the left edge does not: the source starts at 10 and
    // the copy stays at 0 until somebody places it.
    EXPECT_EQ(copy->Width, 30.0f);
    EXPECT_EQ(copy->rowIndex, 4);
    EXPECT_EQ(copy->columnIndex, 2);
    EXPECT_EQ(copy->rowSpan, 1);
    EXPECT_EQ(copy->columnSpan, 3);
    EXPECT_EQ(copy->pdfScanIndex, 17);
    // The box is the copier's to set.
    EXPECT_EQ(copy->xLeft, 0.0f);
    // Changing the copy tests more than the pointer checks above: it would also reveal a shared
    // character buffer or a shared font name.
    copy->text->appendChars(" Sales");
    copy->runProperty->fontName->appendChars("X");
    EXPECT_STREQ(static_cast<const char*>(*source->text), "Total");
    EXPECT_STREQ(static_cast<const char*>(*source->runProperty->fontName), "Calibri");
    copy->release();
    source->release();
}

TEST(ExcelRunText, DescriptionNamesPlaceAndText)
{
    QVExcelRunText* run = newRun("Total", 10.0f, 40.5f);
    run->rowIndex = 4;
    run->rowSpan = 1;
    run->columnIndex = 2;
    run->columnSpan = 3;
    run->pdfScanIndex = 9;
    EXPECT_STREQ(run->descriptionN(0), run->idClassName()); // logging off
    {
        LogCapture capture;
        const std::string text = run->descriptionN(1);
        // A search backwards from position 0 can match only at the start, so this asks whether the
        // text begins with the indent. Level 1 gives four blanks.
        EXPECT_EQ(text.rfind("    <", 0), 0u) << text;
        EXPECT_NE(text.find("(pdfScanIndex:9, yTop:0.00"), std::string::npos) << text;
        // The run has no colour, and the description shows it as black instead of failing on the
        // missing object.
        EXPECT_NE(text.find("xLeft:10.00, xRight:40.50), (color:0.00, 0.00, 0.00)"),
                  std::string::npos)
            << text;
        // Each pair is the index followed by its span, so 4+1 is row index 4 with a row span of 1.
        EXPECT_NE(text.find("(rowIndex:4+1, columnIndex:2+3), Text=[Total]"), std::string::npos)
            << text;
        capture.finish();
    }
    run->release();
}

} // namespace

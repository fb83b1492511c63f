// The style rules of cells: which font, number format and alignment a run, a text cell or a
// number cell gets under each FormatStyle, read back from the written styles part.
#include <gtest/gtest.h>

#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/numbers/QVExcelNumber.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/styles/QVExcelStyle.h"

namespace {

// A run with its own text, font name, size, colour and flags; the caller releases it.
QVExcelRunText* newRun(const char* text, double size, QVColor* color, bool bold = false,
                       const char* font = "Helvetica")
{
    auto* run = new QVExcelRunText();
    run->setText(_QVStringFromChar(text));
    run->runProperty->setFontName(_QVStringFromChar(font));
    run->runProperty->setFamilyName(_QVStringFromChar(font));
    run->runProperty->fontSize = size;
    run->runProperty->bold = bold;
    run->runProperty->setColor(color);
    return run;
}

QVColor* autoreleasedColor(int r, int g, int b)
{
    auto* color = new QVColor(r, g, b, 255);
    color->autorelease();
    return color;
}

// A document under the options whose work folder lies in the given temporary folder; only its
// styles are used.
QVExcelDocument* newDocument(const xlsxtest::TempFolder& folder, const QVExcelOptionValues& options)
{
    auto* destination = new QVString(-1, (folder.path() + "/book.xlsx").c_str());
    auto* document = new QVExcelDocument(nullptr, destination, 1, options);
    destination->release();
    return document;
}

std::string stylesOf(QVExcelDocument* document)
{
    xlsxtest::TempFolder folder;
    auto* path = new QVString(-1, folder.path().c_str());
    EXPECT_TRUE(document->style()->writeAllStylesToFolder(path));
    path->release();
    return xlsxtest::readFile(folder.path() + "/xl/styles.xml");
}

// The `font` element with this index in the part, or "" when there is none.
std::string fontElement(const std::string& xml, int index)
{
    size_t at = xml.find("<fonts");
    for (int i = 0; i <= index && at != std::string::npos; ++i) {
        at = xml.find("<font>", at + 1);
    }
    if (at == std::string::npos) {
        return "";
    }
    return xml.substr(at, xml.find("</font>", at) + 7 - at);
}

struct FontRuleCase {
    const char* name;
    int formatStyle;
    bool collectFills;
    double size;
    int grey;
    bool bold;
    const char* font; // the expected `font` element
};

void PrintTo(const FontRuleCase& c, std::ostream* os)
{
    *os << c.name;
}

const FontRuleCase kFontRules[] = {
    {"KeepsLook", 0, false, 11.0, 0, true,
     "<font><sz val=\"11\"/><color rgb=\"FF000000\"/><name val=\"Helvetica\"/><b val=\"1\"/>"
     "<i val=\"0\"/></font>"},
    {"TinySizeRaisedToSix", 0, false, 4.0, 0, false,
     "<font><sz val=\"6\"/><color rgb=\"FF000000\"/><name val=\"Helvetica\"/><b val=\"0\"/>"
     "<i val=\"0\"/></font>"},
    {"WhiteDarkened", 0, false, 12.0, 255, false,
     "<font><sz val=\"12\"/><color rgb=\"FFB2B2B2\"/><name val=\"Helvetica\"/><b val=\"0\"/>"
     "<i val=\"0\"/></font>"},
    {"WhiteKeptWithFills", 0, true, 12.0, 255, false,
     "<font><sz val=\"12\"/><color rgb=\"FFFFFFFF\"/><name val=\"Helvetica\"/><b val=\"0\"/>"
     "<i val=\"0\"/></font>"},
    {"DefaultSizes", 1, false, 15.0, 0, true,
     "<font><sz val=\"10\"/><color rgb=\"FF000000\"/><name val=\"Helvetica\"/><b val=\"1\"/>"
     "<i val=\"0\"/></font>"},
    {"DefaultNameNoBold", 2, false, 15.0, 0, true,
     "<font><sz val=\"10\"/><color rgb=\"FF000000\"/><name val=\"Arial\"/><b val=\"0\"/>"
     "<i val=\"0\"/></font>"},
};

class ExcelFontRules : public ::testing::TestWithParam<FontRuleCase> { };

} // namespace

TEST_P(ExcelFontRules, RunFontFollowsTheOptions)
{
    const FontRuleCase& c = GetParam();
    xlsxtest::ExcelOptionsScope scope(c.formatStyle);
    scope.options.collectCGPaths = c.collectFills;
    scope.options.collectFills = c.collectFills;
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder documentFolder;
    auto* document = newDocument(documentFolder, scope.values());
    QVExcelRunText* run = newRun("12", c.size, autoreleasedColor(c.grey, c.grey, c.grey), c.bold);
    EXPECT_EQ(document->collectFontsWithRun(run), 1);
    EXPECT_EQ(fontElement(stylesOf(document), 1), c.font);
    // The property now holds what the font records, so the run writes the same look.
    const double expectedSize = c.formatStyle == 0 ? (c.size < 6 ? 6 : c.size) : 10;
    EXPECT_DOUBLE_EQ(run->runProperty->fontSize, expectedSize);
    run->release();
    document->release();
}

INSTANTIATE_TEST_SUITE_P(Options, ExcelFontRules, ::testing::ValuesIn(kFontRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExcelDocumentStyles, RunWithoutColourGetsBlackFont)
{
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder documentFolder;
    auto* document = newDocument(documentFolder, xlsxtest::optionValues(0));
    QVExcelRunText* run = newRun("x", 12.0, nullptr, false, "Arial");
    // The default font: 12 point black Arial.
    EXPECT_EQ(document->collectFontsWithRun(run), 0);
    EXPECT_EQ(document->collectFontsWithRun(nullptr), -1);
    run->release();
    document->release();
}

TEST(ExcelDocumentStyles, TextCellsUseTheTextFormatAndNoNumberFormats)
{
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder documentFolder;
    auto* document = newDocument(documentFolder, xlsxtest::optionValues(0));
    auto* item = new QVExcelStringItem();
    QVExcelRunText* run = newRun("Name", 11.0, autoreleasedColor(255, 255, 255));
    item->addRunText(run);

    const int right = document->collectCellStyleIndexForNumberFormat_Text(item, 2);
    EXPECT_EQ(right, 1);
    EXPECT_EQ(document->collectCellStyleIndexForNumberFormat_Text(item, 2), right);
    EXPECT_EQ(document->collectCellStyleIndexForNumberFormat_Text(item, 1), 2);
    // The run's own colour was darkened, its size left alone.
    char argb[9];
    std::snprintf(argb, sizeof(argb), "%s", run->runProperty->color->rgbHexChars());
    EXPECT_STREQ(argb, "B2B2B2");
    EXPECT_DOUBLE_EQ(run->runProperty->fontSize, 11.0);

    const std::string xml = stylesOf(document);
    EXPECT_EQ(xml.find("<numFmts"), std::string::npos);
    EXPECT_NE(xml.find("<cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                       "borderId=\"0\" xfId=\"0\" applyAlignment=\"1\"><alignment "
                       "horizontal=\"left\" vertical=\"center\" wrapText=\"1\"/></xf>"
                       "<xf numFmtId=\"49\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                       "applyAlignment=\"1\"><alignment horizontal=\"right\" vertical=\"center\" "
                       "wrapText=\"1\"/></xf><xf numFmtId=\"49\" fontId=\"1\""),
              std::string::npos)
        << xml;
    EXPECT_EQ(document->collectCellStyleIndexForNumberFormat_Text(nullptr, 0), -1);
    auto* empty = new QVExcelStringItem();
    EXPECT_EQ(document->collectCellStyleIndexForNumberFormat_Text(empty, 0), -1);
    empty->release();
    run->release();
    item->release();
    document->release();
}

TEST(ExcelDocumentStyles, RichTextCellKeepsTheDefaultFont)
{
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder documentFolder;
    auto* document = newDocument(documentFolder, xlsxtest::optionValues(0));
    auto* item = new QVExcelStringItem();
    QVExcelRunText* red = newRun("Total", 11.0, autoreleasedColor(255, 0, 0));
    QVExcelRunText* blue = newRun("Sales", 11.0, autoreleasedColor(0, 0, 255));
    item->addRunText(red);
    item->addRunText(blue);
    const int index = document->collectCellStyleIndexForNumberFormat_Text(item, 0);
    EXPECT_EQ(document->style()->fontCount(), 1);
    EXPECT_NE(stylesOf(document).find("<xf numFmtId=\"49\" fontId=\"0\""), std::string::npos);
    EXPECT_EQ(index, 1);
    red->release();
    blue->release();
    item->release();
    document->release();
}

TEST(ExcelDocumentStyles, NumberCellsRegisterTheirFormatOnce)
{
    QVAutoReleasePoolScope pool;
    xlsxtest::TempFolder documentFolder;
    auto* document = newDocument(documentFolder, xlsxtest::optionValues(0));
    QVExcelRunText* amount = newRun("1,234.50", 10.0, autoreleasedColor(0, 0, 0));
    QVExcelRunText* other = newRun("9,999.99", 10.0, autoreleasedColor(0, 0, 0));
    QVExcelRunText* plain = newRun("42", 10.0, autoreleasedColor(0, 0, 0));
    auto* n1 = new QVExcelNumber(amount, document->optionValues());
    auto* n2 = new QVExcelNumber(other, document->optionValues());
    auto* n3 = new QVExcelNumber(plain, document->optionValues());

    const int first = document->collectCellStyleIndexForNumberFormat_Number(amount, n1, 0, 2);
    EXPECT_EQ(n1->numFmtId, 176);
    EXPECT_EQ(document->collectCellStyleIndexForNumberFormat_Number(other, n2, 0, 2), first);
    EXPECT_EQ(n2->numFmtId, 176);
    const int general = document->collectCellStyleIndexForNumberFormat_Number(plain, n3, 0, 2);
    EXPECT_EQ(n3->numFmtId, 0);
    EXPECT_NE(general, first);

    const std::string xml = stylesOf(document);
    EXPECT_NE(xml.find("<numFmts count=\"1\"><numFmt numFmtId=\"176\" formatCode=\"#,##0.00_ \"/>"
                       "</numFmts>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<xf numFmtId=\"176\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" "
                       "applyAlignment=\"1\"><alignment horizontal=\"right\" "
                       "vertical=\"center\" wrapText=\"1\"/></xf>"),
              std::string::npos)
        << xml;

    EXPECT_EQ(document->collectCellStyleIndexForNumberFormat_Number(nullptr, n1, 0, 0), -1);
    EXPECT_EQ(document->collectCellStyleIndexForNumberFormat_Number(amount, nullptr, 0, 0), -1);
    // A text that is no number has no code to register.
    QVExcelRunText* word = newRun("Total", 10.0, nullptr);
    auto* notNumber = new QVExcelNumber(word, document->optionValues());
    EXPECT_EQ(document->collectCellStyleIndexForNumberFormat_Number(word, notNumber, 0, 0), -1);
    notNumber->release();
    word->release();
    for (QVObject* o : {(QVObject*)n1, (QVObject*)n2, (QVObject*)n3, (QVObject*)amount,
                        (QVObject*)other, (QVObject*)plain}) {
        o->release();
    }
    document->release();
}

// The run property from a graphics state made by hand: font names the scanner never leaves
// empty, descriptor flags, and the gluing on runs placed by hand.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "pdf/document/PDFRectangle.h"
#include "pdf/document/base/GString.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/state/GfxState.h"
#include "tests/xlsx/exporter/ExporterTestSupport.h"

using namespace exportertest;

namespace {

// A font with the given names (null for none) and Flags word; it shows no text itself.
class NamedFont : public GfxFont {
public:
    NamedFont(const char* name, const char* replacement, unsigned int flagsA)
        : GfxFont("F1", Ref{1, 0}, name ? new GString(name) : nullptr, GfxFontType::Type1,
                  Ref{-1, 0})
    {
        if (replacement != nullptr) {
            setNameReplace(new GString(replacement));
        }
        setFlags(flagsA);
    }
    int getNextChar(const char*, int len, CharCode*, Unicode*, int, int* uLen, double*, double*,
                    double*, double*) override
    {
        *uLen = 0;
        return len > 0 ? 1 : 0;
    }
};

struct NameCase {
    const char* title;
    const char* name;
    const char* replacement;
    unsigned int flags;
    const char* fontName;    // the property's name
    const char* replaceName; // its replacement name
    bool bold;
    bool italic;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.title;
}

class ParserProperty : public ParserTest, public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override
    {
        ParserTest::SetUp();
        PDFRectangle box(0, 0, 612, 792);
        state = new GfxState(72, 72, &box, 0, 0);
        state->fontSize = 12;
    }
    void TearDown() override
    {
        delete state;
        ParserTest::TearDown();
    }
    GfxState* state = nullptr;
};

TEST_P(ParserProperty, NamesAndFlagsGiveTheRunFont)
{
    const NameCase& c = GetParam();
    NamedFont font(c.name, c.replacement, c.flags);
    state->font = &font;
    QVExcelPDFPageParser parser(document, &cancel);
    parser.state = state;
    QVExcelRunTextProperty* property = parser.currentRProperty();
    EXPECT_EQ(bytes(property->fontName), c.fontName);
    EXPECT_EQ(bytes(property->familyName), c.fontName);
    EXPECT_EQ(bytes(property->replaceFontName), c.replaceName);
    EXPECT_EQ(property->bold, c.bold);
    EXPECT_EQ(property->italic, c.italic);
    property->release();
    state->font = nullptr;
}

// Arial and Times New Roman are the installed fonts (ParserTest).
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserProperty,
    ::testing::Values(NameCase{"NoNamesIsArial", nullptr, nullptr, 0, "Arial", "Arial", false,
                               false},
                      NameCase{"InstalledNameWins", "Arial", "Times New Roman", 0, "Arial",
                               "Times New Roman", false, false},
                      NameCase{"MissingNameUsesReplacement", "Frutiger", "Times New Roman", 0,
                               "Times New Roman", "Times New Roman", false, false},
                      NameCase{"MissingNameWithoutReplacementStays", "Frutiger", nullptr, 0,
                               "Frutiger", "Frutiger", false, false},
                      NameCase{"OnlyReplacementName", nullptr, "Times New Roman", 0,
                               "Times New Roman", "Times New Roman", false, false},
                      NameCase{"ForceBoldWithoutBoldWord", "Frutiger", nullptr, kFontFlagBold,
                               "Frutiger", "Frutiger", true, false},
                      NameCase{"ItalicFlag", "Frutiger", nullptr, kFontFlagItalic, "Frutiger",
                               "Frutiger", false, true},
                      NameCase{"BoldAndItalicWords", "Frutiger-BoldItalic", nullptr, 0,
                               "Frutiger-BoldItalic", "Frutiger-BoldItalic", true, true}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.title; });

using ParserByHand = ParserTest;

// A run of `text` on baseline 100 from x to x + width, in a 12-point Calibri without colour.
QVExcelRunText* handRun(const char* text, float x, float width)
{
    QVExcelRunText* run = xlsxtest::newRun(text, x, x + width);
    run->yBase = 100;
    run->Width = width;
    return run;
}

struct HandGlueCase {
    const char* title;
    const char* first;
    const char* second;
    float gap; // from the end of the first run to the start of the second
    const char* glued;
};

void PrintTo(const HandGlueCase& c, std::ostream* os)
{
    *os << c.title;
}

class ParserHandGluing : public ParserTest, public ::testing::WithParamInterface<HandGlueCase> { };

TEST_P(ParserHandGluing, TouchingTextsGlueUnlessABlankSeparatesWhatTheSheetKeepsApart)
{
    const HandGlueCase& c = GetParam();
    ScanDocument pdf(buildScanPdf({""}, fontResources(), fontObjects()));
    QVExcelPDFPageParser parser(document, &cancel);
    ASSERT_TRUE(parser.scanPDFPage(pdf.page(1), 1, true));
    QVExcelRunText* a = handRun(c.first, 10, 20);
    QVExcelRunText* b = handRun(c.second, 30 + c.gap, 8);
    parser.addToAllRunTextArray(a, 4.0f);
    parser.addToAllRunTextArray(b, 4.0f);
    QVArray* runs = parser.excelPage()->allRunTextArray;
    std::string texts;
    for (long i = 0; i < runs->count(); ++i) {
        texts += (i ? "|" : "") + bytes(static_cast<QVExcelRunText*>(runs->objectAtIndex(i))->text);
    }
    EXPECT_EQ(texts, c.glued);
    a->release();
    b->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserHandGluing,
    ::testing::Values(HandGlueCase{"Letters", "ab", "c", 0, "abc"},
                      HandGlueCase{"BlankAfterNumberAndBlank", "12 ", " ", 0, "12 "},
                      HandGlueCase{"BlankAfterCurrencyAmount", "$12 ", " ", 0, "$12  "},
                      HandGlueCase{"DigitsAfterBlank", "a ", "3", 0, "a |3"},
                      HandGlueCase{"TwoCurrencyAmounts", "$12", "$3", 0, "$12|$3"},
                      HandGlueCase{"NextWord", "ab", "cd", 6, "ab cd"},
                      HandGlueCase{"TooFarForAWord", "ab", "cd", 8.5f, "ab|cd"},
                      HandGlueCase{"BlankEndedNeverTakesAWord", "ab ", "cd", 6, "ab |cd"}),
    [](const ::testing::TestParamInfo<HandGlueCase>& info) { return info.param.title; });

TEST_F(ParserByHand, GluingTakesOverTheEndAndAddsTheWidths)
{
    ScanDocument pdf(buildScanPdf({""}, fontResources(), fontObjects()));
    QVExcelPDFPageParser parser(document, &cancel);
    ASSERT_TRUE(parser.scanPDFPage(pdf.page(1), 1, true));
    QVExcelRunText* a = handRun("ab", 10, 20);
    QVExcelRunText* b = handRun("cd", 36, 8);
    QVExcelRunText* c = handRun("e", 44, 5);
    parser.addToAllRunTextArray(a, 4.0f); // kept
    parser.addToAllRunTextArray(b, 4.0f); // the next word: gap 6 < 2 word spaces
    parser.addToAllRunTextArray(c, 4.0f); // the next characters
    QVArray* runs = parser.excelPage()->allRunTextArray;
    ASSERT_EQ(runs->count(), 1);
    EXPECT_EQ(runs->objectAtIndex(0), a);
    EXPECT_EQ(bytes(a->text), "ab cde");
    EXPECT_FLOAT_EQ(a->xRight, 49.0f);
    EXPECT_FLOAT_EQ(a->Width, 20.0f + 4.0f + 8.0f + 5.0f);
    a->release();
    b->release();
    c->release();
}

} // namespace

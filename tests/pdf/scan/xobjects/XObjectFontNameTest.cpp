// Font names resolved by the scanner at a font's selection, against a fixed list of installed
// fonts: the cleaned name, the installed-font name and the style flags read from the font
// during the text that follows.
#include <gtest/gtest.h>

#include <ostream>

#include "pdf/fonts/objects/GfxFont.h"
#include "tests/pdf/document/config/BundleConfigTest.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"
#include "tests/pdf/fonts/fontbook/FontBookTestSupport.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/pdf/scan/xobjects/XObjectTestSupport.h"

namespace {

std::string text(GString* s)
{
    return s ? std::string(s->getCString(), static_cast<size_t>(s->getLength())) : "(null)";
}

// Records, at each text event, the font's name, installed-font name and flags.
class FontDelegate : public RecordingDelegate {
public:
    bool showLanguage = false;
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* state, QVString*, QVSize) override
    {
        GfxFont* font = state->font;
        char flags[16];
        std::snprintf(flags, sizeof flags, "%x", font->getFlags());
        record(text(font->getName()) + " / " + text(font->getNameReplace()) + " / " + flags +
               (showLanguage ? " lang " + std::to_string(font->getFontLanguage()) : ""));
    }
};

class XObjectFontNameTest : public BundleConfigTest {
protected:
    void SetUp() override
    {
        fontbook_test::AddWesternFaces(&catalog);
        QVPDFFontUtilities::SystemFont_SetCatalog(&catalog);
    }
    void TearDown() override { QVPDFFontUtilities::SystemFont_SetCatalog(nullptr); }

    // The lines of a page showing "A" twice with the font, selected twice.
    std::vector<std::string> scanFont(const std::string& fontDict)
    {
        ScanDocument doc(buildScanPdf({"BT /F1 10 Tf (A) Tj /F1 12 Tf (A) Tj ET"},
                                      "<< /Font << /F1 3 0 R >> >>", {fontDict}));
        FontDelegate delegate;
        XPDFScanner scanner(&delegate, nullptr, nullptr);
        scanner.scanPageAtIndex(doc.page(1), 0, false, false);
        return delegate.lines;
    }
    QVAutoReleasePoolScope pool;
    QVFixedFontCatalog catalog;
};

struct FontCase {
    const char* name;
    const char* baseFont;
    const char* descriptor; // FontDescriptor entries, or empty for none
    const char* expected;   // the line at each of the two text events
};

void PrintTo(const FontCase& c, std::ostream* os)
{
    *os << c.name;
}

const FontCase kFontCases[] = {
    // Looked up as "Arial BoldMT", which the font book does not know; the replacement does.
    {"SubsetPrefixAndHyphen", "ABCDEF+Arial-BoldMT", "/FontName /ABCDEF+Arial-BoldMT /Flags 262176",
     "Arial BoldMT / Arial / 40020"},
    {"NumericSuffix", "Verdana-12", "", "Verdana / Arial / 0"},
    {"CourierBecomesCourierNew", "Courier", "", "Courier New / Courier New / 2"},
    {"AsterisksGo", "Foo", "/FontName /Times*New*Roman", "TimesNewRoman / Times New Roman / 2"},
    {"EmbeddedNameWins", "Foo", "/FontName /Georgia /Flags 34", "Georgia / Georgia / 22"},
    {"FixedSerifFlagsGiveCourierNew", "Zqxvbn", "/FontName /Zqxvbn /Flags 3",
     "Zqxvbn / Courier New / 3"},
    // Neither the font book nor the replacement has an answer: resolved again next time.
    {"SymbolWithoutMatch", "Zqx-Symbol", "", "Zqx Symbol / (null) / 2"},
};

class XObjectFontNameTable : public XObjectFontNameTest,
                             public ::testing::WithParamInterface<FontCase> { };

TEST_P(XObjectFontNameTable, ResolvesAtTheFirstSelection)
{
    const FontCase& c = GetParam();
    std::string dict = std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + c.baseFont;
    if (*c.descriptor) {
        dict += std::string(" /FontDescriptor << /Type /FontDescriptor ") + c.descriptor + " >>";
    }
    dict += " >>";
    EXPECT_EQ(xobjtest::join(scanFont(dict)), std::string(c.expected) + " | " + c.expected);
}

TEST_F(XObjectFontNameTest, StyleRuleAnswerIsLocalizedForChineseText)
{
    // Fixed-width serif flags give "Courier New" by the style rules; the font's text is
    // Simplified Chinese, so the localized name for it takes its place.
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
        "/CMapName /Test def 1 begincodespacerange <00> <FF> endcodespacerange "
        "1 beginbfrange <00> <FF> <56FD> endbfrange "
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    ScanDocument doc(buildScanPdf(
        {"BT /F1 10 Tf (A) Tj ET"}, "<< /Font << /F1 3 0 R >> >>",
        {"<< /Type /Font /Subtype /Type1 /BaseFont /Zqxvbn /ToUnicode 4 0 R "
         "/FontDescriptor << /Type /FontDescriptor /FontName /Zqxvbn /Flags 3 >> >>",
         "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream"}));
    FontDelegate delegate;
    delegate.showLanguage = true;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    scanner.scanPageAtIndex(doc.page(1), 0, false, false);
    QVString* expected = QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(
        _QVStringFromChar("Courier New"), true);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(xobjtest::join(delegate.lines),
              std::string("Zqxvbn / ") + expected->UTF8String() + " / 3 lang 14");
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectFontNameTable, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

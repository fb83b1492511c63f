// Font names resolved by the scanner at a font's selection, against a fixed list of installed
// fonts: the cleaned name, the installed-font name and the style flags read from the font
// during the text that follows.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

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

// Every page selects the document's fonts again; what was worked out for a font's names and
// flags is kept, but a font that only shares them (here its text's language) still gets its
// own localized name, and a new installed-font catalog is asked again.
TEST_F(XObjectFontNameTest, KeptAnswersFollowTheLanguageAndTheCatalog)
{
    const std::string cmap =
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap "
        "/CMapName /Test def 1 begincodespacerange <00> <FF> endcodespacerange "
        "1 beginbfrange <00> <FF> <56FD> endbfrange "
        "endcmap CMapName currentdict /CMap defineresource pop end end";
    const std::string descriptor =
        "/FontDescriptor << /Type /FontDescriptor /FontName /Zqxvbn /Flags 3 >>";
    const std::vector<std::string> objects = {
        "<< /Type /Font /Subtype /Type1 /BaseFont /Zqxvbn /ToUnicode 5 0 R " + descriptor + " >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Zqxvbn " + descriptor + " >>",
        "<< /Length " + std::to_string(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream"};
    const std::vector<std::string> pages = {"BT /F1 10 Tf (A) Tj /F2 10 Tf (A) Tj ET",
                                            "BT /F2 10 Tf (A) Tj /F1 10 Tf (A) Tj ET"};
    const auto scan = [&](int page) {
        ScanDocument doc(buildScanPdf(pages, "<< /Font << /F1 3 0 R /F2 4 0 R >> >>", objects));
        FontDelegate delegate;
        XPDFScanner scanner(&delegate, nullptr, nullptr);
        scanner.scanPageAtIndex(doc.page(page), page - 1, false, false);
        return xobjtest::join(delegate.lines);
    };
    QVString* chinese = QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(
        _QVStringFromChar("Courier New"), true);
    ASSERT_NE(chinese, nullptr);
    const std::string localized = std::string("Zqxvbn / ") + chinese->UTF8String() + " / 3";
    const std::string plain = "Zqxvbn / Courier New / 3";
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(scan(1), localized + " | " + plain) << round;
        EXPECT_EQ(scan(2), plain + " | " + localized) << round;
    }

    // A narrow face is answered by what is installed: the kept answer must not outlive the
    // catalog it was worked out with.
    const std::string narrowDict =
        "<< /Type /Font /Subtype /Type1 /BaseFont /ZqxNarrow /FontDescriptor << /Type "
        "/FontDescriptor /FontName /ZqxNarrow /Flags 32 >> >>";
    const std::string withNarrow = xobjtest::join(scanFont(narrowDict));
    QVFixedFontCatalog other;
    other.addFace(fontbook_test::MakeFace("Arial", "Regular", "Arial", "ArialMT"));
    QVPDFFontUtilities::SystemFont_SetCatalog(&other);
    std::string fresh;
    std::thread([&] {
        QVAutoReleasePoolScope threadPool;
        fresh = xobjtest::join(scanFont(narrowDict));
    }).join();
    EXPECT_NE(fresh, withNarrow);
    EXPECT_EQ(xobjtest::join(scanFont(narrowDict)), fresh);
    QVPDFFontUtilities::SystemFont_SetCatalog(&catalog);
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectFontNameTable, ::testing::ValuesIn(kFontCases),
                         [](const ::testing::TestParamInfo<FontCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

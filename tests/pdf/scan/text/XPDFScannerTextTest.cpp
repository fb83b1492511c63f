// Text through the whole page scan: the interpreter's runs reach the scanner's delegate as one
// UTF-8 event per character code, with the advance and the run's two counters.
#include <gtest/gtest.h>

#include "foundation/text/QVString.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"
#include "tests/pdf/scan/text/TextTestSupport.h"

using namespace texttest;

namespace {

class TextEvents : public XPDFScannerDelegate {
public:
    void XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* state, QVString* text,
                                         QVSize advance) override
    {
        const char* bytes = text->UTF8String();
        lines.push_back(std::string(bytes ? bytes : "") + " " + num(advance.width) + " " +
                        num(advance.height) + " " + std::to_string(state->textObjectNumber) + "/" +
                        std::to_string(state->showTextNumber));
    }
    std::vector<std::string> lines;
};

std::string scanText(const std::string& content)
{
    TextPage page(content);
    TextEvents events;
    XPDFScanner scanner(&events, nullptr, nullptr);
    EXPECT_EQ(scanner.scanPageAtIndex(page.doc->getCatalog()->getPage(1), 0, true, false),
              kXPDFScanDone);
    return join(events.lines);
}

TEST_F(TextTest, ScannedPageRaisesOneEventPerCode)
{
    // "B" has no Unicode value: the interpreter sends it with no text, the scanner drops it.
    EXPECT_EQ(scanText("BT /FA 10 Tf (AB C) Tj ET BT /FH 12 Tf <4E2D> Tj ET"),
              "A 5 0 1/1 |   2.5 0 1/1 | C 6 0 1/1 | \xE4\xB8\xAD 12 0 2/2");
}

TEST_F(TextTest, ScannedActualTextReplacesItsGlyphs)
{
    EXPECT_EQ(scanText("BT /FA 10 Tf /Span << /ActualText <FEFF00660069> >> BDC (A) Tj EMC ET"),
              "fi 5 0 1/1");
}

// A replacement over glyphs without width still reaches the text: "a", "ffi", "nity".
TEST_F(TextTest, ScannedActualTextOverZeroWidthGlyphArrives)
{
    EXPECT_EQ(scanText("BT /FA 10 Tf (A) Tj /Span << /ActualText (ffi) >> BDC (D) Tj EMC (C) "
                       "Tj ET"),
              "A 5 0 1/1 | ffi 0.1 0 1/2 | C 6 0 1/3");
}

// Ligature characters from a font's own map and from a replacement text both arrive as their
// letters, each glyph with its one advance.
TEST_F(TextTest, ScannedLigaturesArriveAsLetters)
{
    EXPECT_EQ(scanText("BT /FH 10 Tf <FB01FB03> Tj /Span << /ActualText <FEFF0061FB020079> >> BDC "
                       "<0041> Tj EMC ET"),
              "fi 10 0 1/1 | ffi 10 0 1/1 | afly 10 0 1/2");
}

} // namespace

#pragma once
// Turns one PDF page into one slide. It is the page scanner's delegate: the text the scanner
// reports becomes text boxes of paragraphs and runs, grouped by the rules below.
//
// Page space: the crop box (a negative corner taken as 0) turned by the page's rotation, so
// that the slide shows the page as a viewer does, and scaled so that its longest side is at
// most 1583 points and its shortest at least 7. The page size handed to the document is that
// scaled box.
//
// Text grouping: a text continues the open text box when it has the box's rotation and lies
// on the same line close enough after the previous text (the gap filled with spaces), or on
// the next line within 2.5 line heights and inside the box horizontally (a new paragraph);
// anything else closes the box and opens a new one. Text is never lost: what fits no rule
// opens a box of its own. Text whose glyph box is not finite or taller than 1583 points is
// dropped: no slide could show it.
//
// One parser serves one page on one page worker; every scanner event arrives on that thread.
//
// Ownership: the parser owns its slide (released with the parser or the next page); the
// document, the options, the cancel flag and the graphics state are borrowed.
#include <atomic>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "foundation/graphics/QVTransform.h"
#include "pptx/text/QVPPTXUtilities.h"

class GfxState;
class Page;
class QVPPTXDocument;
class QVPPTXPage;
class QVString;
class XPDFScanner;

class QVPPTXPDFPageParser : public QVPDFPageParserBase {
public:
    // Longest side of the page space, in points.
    static constexpr float kMaxPageSide = 1583.0f;
    // Shortest side of the page space, in points.
    static constexpr float kMinPageSide = 7.0f;
    // Spaces put at most into one gap of a line.
    static constexpr int kMaxGapSpaces = 255;

    // Both borrowed.
    QVPPTXPDFPageParser(QVPPTXDocument* document, std::atomic<bool>* cancelFlag);
    ~QVPPTXPDFPageParser() override;

    // Sets the page up, scans it into a new slide numbered slideNumber and closes the last
    // text box. False for a null or unusable page, a scan that did not run to its end, or a
    // cancel. isFirstPage and isLastPage are not used.
    bool convertPDFPage(Page* page, int slideNumber, bool isFirstPage, bool isLastPage,
                        bool skipGraphics) override;
    // The slide (borrowed), may be null.
    QVObject* pageModel() const override;
    QVPPTXPage* slide() const { return slide_; }

    // Rotation, page space and page transform from the page (above); false without a page.
    bool setUpCurrentPageInfo(Page* page);
    // The scale of a page box of size w × h into page space (1 when it fits).
    static float PageScale(float w, float h);
    // The rotation band of an angle: below 5 → 0, 85..95 → 90, 265..275 → 270 and, with
    // with180, 175..185 → 180; any other angle as it is.
    static float ClassifyRotation(float degrees, bool with180);

    void XPDFScannerDelegate_didScanText(XPDFScanner* scanner, GfxState* state, QVString* text,
                                         QVSize advance) override;
    // Turns the open text box into a shape of the slide; nothing when no box is open.
    void endTextBoxWritingIfNeed();

    // --- The steps of a text event; the state must be set ---
    // The run property of the current text: size, font names, bold, italic, colour.
    QVPPTX_RunPr currentRProperty();
    // The glyph box of the current text element in page space.
    QVPDFCTMInfo currentInfo();
    void newPPTXTextBox(const char* text, QVSize advance, const QVPPTX_RunPr& rPr);
    void usingPPTXTextBox(const char* text, QVSize advance, const QVPPTX_RunPr& rPr);
    void appendPPTXTextBox(const char* text, QVSize advance, const QVPPTX_RunPr& rPr, float extra);

private:
    void fontMetrics(float* ascent, float* descent) const;
    // The display length of a text-space width at the current position, along the line.
    float displayLength(float width);

    QVPPTXDocument* document_ = nullptr;
    QVPPTXPage* slide_ = nullptr;
    GfxState* state_ = nullptr;
    float predictedFontSize_ = 1.0f;
    QVTransform predictedTransform_ = QVTransformIdentity;
    QVPDFCTMInfo predictedInfo_ = {};
    int scanCounter_ = 0;
};

#pragma once
// Turns one PDF page into one slide. It is the page scanner's delegate: the text the scanner
// reports becomes text boxes of paragraphs and runs, grouped by the rules below.
//
// Page space: the shared crop-box set-up of the page parsers (the crop box turned by the
// page's rotation, so that the slide shows the page as a viewer does, and scaled into 7 to
// 1583 points); the page size handed to the document is that scaled box.
//
// Graphics (QVPPTXPDFPageParserGraphics.cpp): images become pictures (re-rendered when a clip
// cuts them), shadings and pattern-painted paths pictures rendered at 300 dpi, stroked or
// filled paths freeforms. Each closes the open text box first, so shapes keep the order of the
// page's content. Geometry that is not finite or reaches past kQVGraphicsMaxCoordinate is
// dropped; so is whatever lies off the page or, for a path, wholly outside its clip.
//
// Text arrives joined into one string per shown piece of text (QVShownTextJoiner), across the
// small kerning steps of a TJ array too, as the word-processing road joins it; every rule below
// reads the string and the state copied at its first code.
//
// Text grouping: a text continues the open text box when it has the box's rotation and lies
// on the same line close enough after the previous text, or on the next line within 2.5 line
// heights and inside the box horizontally (a new paragraph). A gap on the line reads as the
// word-processing road reads it (QVWordGap): none, one blank, or a wide gap filled with as
// many blanks as fit;
// anything else closes the box and opens a new one. Text is never lost: what fits no rule
// opens a box of its own. Text whose glyph box is not finite or taller than 1583 points is
// dropped: no slide could show it.
//
// One parser serves one page on one page worker; every scanner event arrives on that thread.
//
// Ownership: the parser owns its slide (released with the parser or the next page); the
// document, the options, the cancel flag and the graphics state are borrowed.
#include <atomic>
#include <string>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "converter/base/parsers/QVShownTextJoiner.h"
#include "converter/base/parsers/QVShownTextStyle.h"
#include "converter/base/parsers/QVWordGap.h"
#include "foundation/graphics/QVTransform.h"
#include "pptx/text/QVPPTXUtilities.h"

class GfxShading;
class GfxState;
class Page;
class QVPPTXDocument;
class QVPPTXImageInfo;
class QVPPTXPage;
class QVPPTXPicture;
class QVPath;
class QVPPTXRunText;
class QVString;
class XPDFScanner;
class XPDFXObjectImage;

class QVPPTXPDFPageParser : public QVPDFPageParserBase {
public:
    // Text taller than the longest side of a page has no place on a slide.
    static constexpr float kMaxGlyphHeight = kPageModelMaxSide;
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

    // The rotation band of an angle: below 5 → 0, 85..95 → 90, 265..275 → 270 and, with
    // with180, 175..185 → 180; any other angle as it is.
    static float ClassifyRotation(float degrees, bool with180);

    void XPDFScannerDelegate_didScanText(XPDFScanner* scanner, GfxState* state, QVString* text,
                                         QVSize advance) override;
    void XPDFScannerDelegate_didScanImage(XPDFScanner* scanner, GfxState* state,
                                          XPDFXObjectImage* image) override;
    void XPDFScannerDelegate_didScanPath(XPDFScanner* scanner, GfxState* state, QVPath* path,
                                         bool stroke, bool fill, bool eoFill) override;
    void XPDFScannerDelegate_didScanPathPattern(XPDFScanner* scanner, GfxState* state, QVPath* path,
                                                bool stroke, bool fill, bool eoFill) override;
    void XPDFScannerDelegate_didScanShadingFill(XPDFScanner* scanner, GfxState* state,
                                                GfxShading* shading) override;
    // Turns the open text box into a shape of the slide; nothing when no box is open.
    void endTextBoxWritingIfNeed();

    // --- The steps of one joined string ---
    // Places the string: into the open text box, or a new one.
    void didShowText(const QVShownText& shown);
    // The run property of the string: size, font names, bold, italic, colour.
    QVPPTX_RunPr currentRProperty(const QVShownText& shown);
    // The glyph box of the string's first code in page space.
    QVPDFCTMInfo currentInfo(const QVShownText& shown) const;
    void newPPTXTextBox(const QVShownText& shown, const char* text, const QVPPTX_RunPr& rPr);
    void usingPPTXTextBox(const QVShownText& shown, const char* text, const QVPPTX_RunPr& rPr);
    // A piece drawn back to the left of the last one placed, touching it or a word space or
    // so away, where either holds right-to-left text (a right-to-left word drawn letter by
    // letter in reading order): written before that piece in the run, so that the line stays
    // in visual order, with the blanks its gap reads as. False when it is no such piece.
    bool prependRightToLeft(const QVShownText& shown, const char* text, float blank);
    void appendPPTXTextBox(const QVShownText& shown, const char* text, const QVPPTX_RunPr& rPr,
                           float extra);

private:
    // What every graphics event does first: false when the page is cancelled or has no slide;
    // otherwise the pending text is placed and the open text box closed.
    bool beginGraphicsEvent();
    // A picture of the file at path placed by info, appended to the slide with the file's
    // relationship; answered borrowed.
    QVPPTXPicture* addPicture(QVPPTXImageInfo* info, QVString* path);
    // The picture of a rendered file (shading, pattern) whose rectangle and pixel size the kit
    // wrote: upright, opaque, with its id and file name in the info.
    void addRenderedPicture(const GfxState* state, QVString* path, QVRect rect, QVSize pixels);

    // The display length of a text-space width at the string's start, along its line.
    float displayLength(const QVShownText& shown, float width) const;
    // The width of a blank of the string's font along its line (page space), as the page's
    // strings have taught the joiner; 0 without a font.
    float blankWidthOf(const QVShownText& shown);

    // What the gap rule reads of the last string placed in the open box.
    struct PlacedString {
        std::string text;
        float blankWidth = 0.0f;
        float emWidth = 0.0f;
        bool symbolFont = false;
        QVWordGapSide side() const { return {text, blankWidth, 0.0f, emWidth, symbolFont}; }
    };

    QVPPTXDocument* document_ = nullptr;
    QVPPTXPage* slide_ = nullptr;
    QVShownTextJoiner joiner_;
    // The style of a run: italic by the matrix's across/down ratio, bold and italic also by the
    // words of the font's own name, the size rounded to 1/100 point, the face the font's family.
    QVShownTextStyler styler_{{.italic = QVShownTextItalicRule::AcrossDownRatio,
                               .size = QVShownTextSizeRule::FiniteAtLeastMinimumHundredths,
                               .namesLookOfChosenName = false,
                               .checksInstalledFace = true,
                               .facesAreFamilies = true}};
    float predictedFontSize_ = 1.0f;
    QVTransform predictedTransform_ = QVTransformIdentity;
    QVPDFCTMInfo predictedInfo_ = {};
    int scanCounter_ = 0;
    PlacedString lastShown_;
    // Where the last string placed went: its run (borrowed, compared only), the byte in the
    // run's text where it starts, its left edge on the page (upright text).
    struct PlacedPiece {
        const QVPPTXRunText* run = nullptr;
        size_t at = 0;
        float left = 0.0f;
        // The blanks that filled the gap before it, and the room the letters put before it since
        // took that the blanks have not yet given back.
        int fill = 0;
        float owed = 0.0f;
    };
    PlacedPiece piece_;
};

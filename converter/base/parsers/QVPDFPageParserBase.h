#pragma once
// What every page parser does before its format's own work: it reads the page's rotation, its
// media box turned by that rotation and the transform from the page's user space to display
// space (points, origin at the top left of the page as a viewer shows it, y growing
// downwards); it runs one scan of the page through the page scanner with itself as the
// scanner's delegate; and it answers whether the conversion's cancel flag is set. The format's
// parser (spreadsheet, OCR, word-processing, presentation) derives from it, builds its page
// model from the scanner's events and answers it through pageModel. The text event is left
// to it; a parser that runs no scan (OCR) answers it with nothing.
//
// Two set-ups choose the page box. setUpPageGeometry (the spreadsheet's) takes the media box;
// its lower-left corner, wherever it lies in user space, becomes the corner of the page that
// the rotation brings there in display space. setUpCropBoxGeometry (the word-processing and
// presentation parsers') takes the crop box, may turn the page further, and scales the page so
// that its long side is at most kPageModelMaxSide points and its short side, where that allows,
// at least kPageModelMinSide; pageSize() then answers that scaled crop size, the page size the
// exporter hands to the document. Either way every position the parser hands on is in display
// space through pageTransform.
//
// One parser serves one page on one page worker; every scanner event arrives on that thread
// inside scanPage. Nothing here is shared except the cancel flag, which is read atomically.
//
// Ownership: the options, the cancel flag, the page and the work folder are borrowed. The
// scanner exists only during scanPage and belongs to it. The page model answered by pageModel
// belongs to the parser; the parser is deleted through this class by whoever made it.
#include <atomic>

#include "converter/base/parsers/QVGraphicsEvents.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"

class GfxState;
class Page;
class QVObject;
class QVPDFOptions;
class QVString;
class XPDFScanner;
struct QVShownText;

// The longest side of a page model, in points: a larger page is scaled down to it.
constexpr float kPageModelMaxSide = 1583.0f;
// The shortest side a page model keeps, in points, unless that would lift the long side past
// kPageModelMaxSide.
constexpr float kPageModelMinSide = 7.0f;

// The crop-box set-up of one page (see setUpCropBoxGeometry).
struct QVCropBoxGeometry {
    // The page's rotation in degrees, 0..359.
    int rotation = 0;
    // The crop box as the rotation turns it (origin and size exchanged for 90 and 270), its
    // origin clamped to at least 0 and its size scaled by scale.
    QVRect cropRect = QVRect{};
    // The factor from user space to page-model space (1 for most pages).
    float scale = 1.0f;
    // User space to page-model space: the clamped crop box onto (0, 0) to cropRect's size,
    // turned clockwise by the rotation as a viewer shows it, y growing downwards, scaled about
    // the top-left corner.
    QVTransform transform = QVTransformIdentity;
};

// The crop-box set-up from the crop box as QVPDFUtilities::GetPDFPageRectRotated answers it
// for `rotation` (0..359; angles that are not a quarter turn count as 0). A negative origin
// counts as 0. A size that is not a positive finite number leaves the scale at 1.
QVCropBoxGeometry QVCropBoxGeometryMake(QVRect rotatedCropBox, int rotation);

class QVPDFPageParserBase : public XPDFScannerDelegate {
public:
    // Borrows cancelFlag (null: never cancelled); no page, no options, no scanner yet.
    explicit QVPDFPageParserBase(std::atomic<bool>* cancelFlag);
    // Virtual so that the parser a factory made can be deleted through this class.
    virtual ~QVPDFPageParserBase();

    QVPDFPageParserBase(const QVPDFPageParserBase&) = delete;
    QVPDFPageParserBase& operator=(const QVPDFPageParserBase&) = delete;

    // Parses one page (borrowed) into the format's page model; true when the model is complete.
    virtual bool convertPDFPage(Page* page, int pageNumber, bool isFirstPage, bool isLastPage,
                                bool skipGraphics) = 0;
    // The page model of the last page parsed (a sheet, a page, a slide); borrowed, may be null.
    virtual QVObject* pageModel() const = 0;
    // Why the last page could not be parsed, when the parser can tell (say, OCR language data
    // that is missing): a run in which no page could be written ends with it. Null otherwise;
    // the text belongs to the parser.
    virtual const char* failureMessage() const { return nullptr; }

    // True when the conversion's cancel flag is set; a parser without a flag is never cancelled.
    bool isCancelled() const;
    // Sets rotation, pageRect and pageTransform from the page; false (fields kept) without one.
    bool setUpPageGeometry(Page* page);
    // The crop-box set-up for the page turned back by extraAngle degrees more than its /Rotate
    // (rotation = /Rotate - extraAngle, brought into 0..359): rotation, mediaRect (the media box
    // under that rotation), pageRect (QVCropBoxGeometry's cropRect), pageScale and
    // pageTransform. False (fields kept) without a usable page.
    bool setUpCropBoxGeometry(Page* page, int extraAngle);
    // Scans the page once with this parser as delegate; true when it ran to its end uncancelled.
    bool scanPage(Page* page, int pageNumber, QVString* workFolder, bool skipGraphics);
    // Text space at the state's current text position to display space; pageTransform if none.
    QVTransform displayTextTransform(const GfxState* state) const;
    // The same at the text position moved by advance (text space): where the next text starts.
    QVTransform displayTextTransform(const GfxState* state, QVSize advance) const;
    // The same two for a joined string, at its first code's position (QVShownTextJoiner).
    QVTransform displayTextTransform(const QVShownText& text) const;
    QVTransform displayTextTransform(const QVShownText& text, QVSize advance) const;
    // The display-space size of the font frame between the current text position and the
    // position moved by `width` (text space) along the text: its width for horizontal text,
    // its height for text at a quarter turn. Zero without a state.
    QVSize convertToDisplaySpaceWidth(const GfxState* state, float width) const;
    QVSize convertToDisplaySpaceWidth(const QVShownText& text, float width) const;
    // The page box the set-up chose, after rotation (and scaling), in points; zero until a
    // set-up has read a page.
    QVSize pageSize() const { return pageRect.size; }

    // Borrowed; set by the exporter after construction, may stay null.
    QVPDFOptions* options = nullptr;
    // Borrowed; the conversion's cancel flag, may be null.
    std::atomic<bool>* cancelFlag = nullptr;
    // The scanner of the scan in progress; null outside scanPage.
    XPDFScanner* scanner = nullptr;
    // The page's rotation in degrees, 0..359.
    int rotation = 0;
    // The page box after the rotation (origin and size exchanged for 90 and 270): the media
    // box, or the clamped and scaled crop box of setUpCropBoxGeometry.
    QVRect pageRect = QVRect{};
    // The media box after the rotation; set by setUpCropBoxGeometry only.
    QVRect mediaRect = QVRect{};
    // User space to display space per point; 1 except after a crop-box set-up that scaled.
    float pageScale = 1.0f;
    // User space of the page to display space: the page box onto (0, 0) to pageRect's size.
    QVTransform pageTransform = QVTransformIdentity;
    // What the page may still spend on rendered shadings and pattern fills; renewed by every
    // page set-up.
    QVGraphicsPaintBudget paintBudget;
};

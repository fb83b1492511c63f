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
// The media box is the page (not the crop box); its lower-left corner, wherever it lies in
// user space, becomes the corner of the page that the rotation brings there in display space.
//
// One parser serves one page on one page worker; every scanner event arrives on that thread
// inside scanPage. Nothing here is shared except the cancel flag, which is read atomically.
//
// Ownership: the options, the cancel flag, the page and the work folder are borrowed. The
// scanner exists only during scanPage and belongs to it. The page model answered by pageModel
// belongs to the parser; the parser is deleted through this class by whoever made it.
#include <atomic>

#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"
#include "pdf/scan/scanner/XPDFScannerDelegate.h"

class GfxState;
class Page;
class QVObject;
class QVPDFOptions;
class QVString;
class XPDFScanner;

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
    // Scans the page once with this parser as delegate; true when it ran to its end uncancelled.
    bool scanPage(Page* page, int pageNumber, QVString* workFolder, bool skipGraphics);
    // Text space at the state's current text position to display space; pageTransform if none.
    QVTransform displayTextTransform(const GfxState* state) const;
    // The same at the text position moved by advance (text space): where the next text starts.
    QVTransform displayTextTransform(const GfxState* state, QVSize advance) const;
    // The page box after rotation, in points; zero until setUpPageGeometry has read a page.
    QVSize pageSize() const { return pageRect.size; }

    // Borrowed; set by the exporter after construction, may stay null.
    QVPDFOptions* options = nullptr;
    // Borrowed; the conversion's cancel flag, may be null.
    std::atomic<bool>* cancelFlag = nullptr;
    // The scanner of the scan in progress; null outside scanPage.
    XPDFScanner* scanner = nullptr;
    // The page's rotation in degrees, 0..359.
    int rotation = 0;
    // The page's media box after the rotation (origin and size exchanged for 90 and 270).
    QVRect pageRect = QVRect{};
    // User space of the page to display space: the media box onto (0, 0) to pageRect's size.
    QVTransform pageTransform = QVTransformIdentity;
};

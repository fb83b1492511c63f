#pragma once
// Turns one PDF page into one word-processing page model (QVDocxPage) for the DOCX, plain-text
// and HTML outputs. It sets the page up on its crop box (QVPDFPageParserBase), makes the page
// model, scans the page with itself as the scanner's delegate and places every shown string
// (QVShownTextJoiner joins the scanner's per-code events): upright text becomes main-text runs,
// text at about 90, 180 or 270 degrees is gathered into text boxes, text at any other angle
// into text paths. When most of a short page's text lies in turned boxes, the page is set up
// again turned back by their rotation and scanned a second time into a fresh page model. The
// page model then runs its analysis stages (processPDFPage).
//
// Placement (QVDocxPDFPageParserText.cpp) filters a string first: transparent text; near-white
// text before anything else was drawn; leading blanks and control characters; text displayed
// smaller than 3 points; text whose glyph box is not finite or taller than a page model can
// be (kPageModelMaxSide); text clipped away. Whether a string continues the open text box or
// text path, or starts a new element, is judged by where the previous string ended (the text
// cursors).
//
// The rendering mode of the state is not a filter: invisible text (Tr 3, such as the text
// layer of a scanned page) is placed like visible text. Mirrored text is placed by its angle.
//
// The exporter makes one parser per page, on the page worker that converts it, and deletes it
// once it has taken the page model (pageModel) and the page size (pageSize).
//
// Ownership: the parser owns one reference to the page model until it is deleted; the document
// and the cancel flag are borrowed. Every QVShownText is borrowed for the call.
#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "converter/base/parsers/QVShownTextJoiner.h"
#include "converter/base/parsers/QVShownTextStyle.h"
#include "docx/writers/properties/QVDocxPropertyRecords.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"

class QVDocxDocument;
class QVDocxPage;
class QVDocxRunPict;
class QVDocxRunText;
class QVPath;

// Where text is expected after the text it follows.
struct QVDocxTextCursor {
    // PDF font size of that text.
    float fontSize = 1.0f;
    // The text transform at the position right after that text.
    QVTransform displayTransform = QVTransformIdentity;
    // The glyph box a glyph of that font and size would occupy there.
    QVPDFCTMInfo ctmInfo = {};
};

class QVDocxPDFPageParser final : public QVPDFPageParserBase {
public:
    // Both borrowed (document may be null: no work folder, no output kind).
    QVDocxPDFPageParser(QVDocxDocument* document, std::atomic<bool>* cancelFlag);
    ~QVDocxPDFPageParser() override;

    // Sets the page up, scans it (twice when the page reads better turned) and runs the page
    // model's stages. pageOrdinal is the page's 1-based place among the converted pages;
    // isOnlyText scans text alone. False for a null or unusable page and for a page that could
    // not be parsed (the reader ran out of memory); the page model is then released. A
    // cancelled page answers true with whatever was built (the exporter drops it).
    bool convertPDFPage(Page* page, int pageOrdinal, bool isDocumentFirstPage,
                        bool isDocumentLastPage, bool isOnlyText) override;
    // The page model (a QVDocxPage), borrowed; null before a page or after a failure.
    QVObject* pageModel() const override;
    QVDocxPage* docxPage() const { return currentPage; }

    // The crop-box set-up turned back by angle degrees (QVPDFPageParserBase).
    bool setUpCurrentPageInfo(Page* page, int angle) { return setUpCropBoxGeometry(page, angle); }
    // A fresh page model, the scan into it, then the open text box and text path closed
    // (unless cancelled).
    void _reScanPDFPageContent(Page* page, int pageOrdinal, bool isDocumentFirstPage,
                               bool isDocumentLastPage, bool isOnlyText);
    // Starts a page model of the set-up's size without scanning (scripted tests drive
    // didShowText on it).
    void beginPageModel(int pdfPageNumber, int pageOrdinal, bool isDocumentFirstPage,
                        bool isDocumentLastPage);
    // Hands the waiting string on and closes the open text box and text path, as the end of a
    // scan does; after a cancel it only forgets the waiting string.
    void endScan();

    // Whether strings join across small kerning steps (on by default); off, every piece is a
    // string of its own, as the placement of a joined string must match.
    void setJoinsKerningSteps(bool joins) { joiner.setJoinsKerningSteps(joins); }

    // Scanner events: text goes through the joiner; every graphics event first hands the
    // waiting string on, so what it makes is ordered after that text. The graphics events
    // (QVDocxPDFPageParserGraphics.cpp) turn paths into path runs, and images, shadings and
    // pattern fills into picture runs; a path or image that makes a run closes the open text
    // box or text path first, a pattern fill the open text box only, a shading nothing.
    void XPDFScannerDelegate_didScanText(XPDFScanner* scanner, GfxState* state, QVString* text,
                                         QVSize advance) override;
    // An image breaks the text; it is exported unless the conversion is text only.
    bool XPDFScannerDelegate_willScanImage(XPDFScanner* scanner, GfxState* state, Object* ref,
                                           Stream* str, GfxImageColorMap* colorMap, bool inlineImg,
                                           const char* itemName) override;
    void XPDFScannerDelegate_didScanImage(XPDFScanner* scanner, GfxState* state,
                                          XPDFXObjectImage* image) override;
    void XPDFScannerDelegate_didScanPath(XPDFScanner* scanner, GfxState* state, QVPath* path,
                                         bool stroke, bool fill, bool eoFill) override;
    void XPDFScannerDelegate_didScanPathPattern(XPDFScanner* scanner, GfxState* state, QVPath* path,
                                                bool stroke, bool fill, bool eoFill) override;
    void XPDFScannerDelegate_didScanShadingFill(XPDFScanner* scanner, GfxState* state,
                                                GfxShading* shading) override;

    // --- Placement of one string (QVDocxPDFPageParserText.cpp) ---
    // One joined string: the filters, then main text, text box or text path. A string joined
    // across kerning steps is placed as its pieces would be one by one; where every piece
    // goes to the main text whole and the steps are too small to part words, as one run that
    // stands for the pieces (QVDocxRunText::pieces), the run the merge by show index would
    // have made of them.
    void didShowText(const QVShownText& text);
    // The run property of the current string; the shear that makes text italic is measured
    // against `rotation`.
    QVDocx_RPr currentRProperty(float rotation);
    // currentRProperty written over *rPr, which holds the default run property.
    void fillRProperty(QVDocx_RPr* rPr, float rotation);
    QVTransform currentDisplayTextTransform();
    QVTransform nextDisplayTextTransform(QVSize advance);
    QVSize convertToDisplaySpaceWidth(float width);
    void usingDocxMainText(const std::string& text, QVSize advance);
    void newDocxTextBox(const std::string& text, QVSize advance);
    void appendDocxTextBox(const std::string& text, QVSize advance);
    void usingDocxTextBox(const std::string& text, QVSize advance);
    void endTextBoxWritingIfNeed();
    void newDocxTextPath(const std::string& text, QVSize advance);
    void appendDocxTextPath(const std::string& text, QVSize advance);
    void usingDocxTextPath(const std::string& text, QVSize advance);
    void endTextPathWritingIfNeed();

    // The string being placed; borrowed, valid inside didShowText only.
    const QVShownText* currentText = nullptr;
    // One reference owned.
    QVDocxPage* currentPage = nullptr;
    bool isBeforeFirstText = true;
    bool isOnlyText = false;
    QVDocxTextCursor mainTextCursor;
    QVDocxTextCursor textCursor;
    // Borrowed; may be null.
    QVDocxDocument* documentHandle = nullptr;
    // Borrowed; where the scan writes its pictures when there is no document (a developer's
    // tool looking at one page); null: no pictures without a document.
    QVString* workFolderWithoutDocument = nullptr;
    // Handed to every page model the parser makes (QVDocxPage::stageObserver); empty by default.
    std::function<void(const char* stage)> stageObserver;

private:
    // The filters of the whole string: invisible, or white before anything was drawn.
    bool passesStringFilters();
    // The filters, then main text, text box or text path, for the current string's text
    // `bytes` at the current origin.
    void placeText(const std::string& bytes, QVSize advance);
    // Pieces first..end-1 of the current string as one main-text run; false, with nothing
    // changed, when a piece would be filtered, go elsewhere or stand apart from the one before.
    bool placeJoinedMainText(size_t first, size_t end);
    // Pieces first..end-1 of the current string placed one by one.
    void placePieces(size_t first, size_t end);
    // The text of the current string's piece.
    std::string_view pieceText(size_t index) const;
    // Whether the frame meets the page and every clip path of the current string.
    bool isVisibleInClip(QVRect frame);
    // Text space at the current origin (moved by advance) to display space.
    QVTransform textTransformAt(QVSize advance) const;
    // The glyph box of the current string at transform t.
    QVPDFCTMInfo ctmInfoAt(QVTransform t) const;
    // cursor past the current string.
    void moveCursorPast(QVDocxTextCursor& cursor, QVSize advance);
    // The page-model size of the current string's space width.
    QVSize displaySpaceWidth(QVSize advance);
    // The same, the current origin's display transform given.
    QVSize displaySpaceWidthAt(QVTransform here, QVSize advance);
    // Scan index, annotation and form depth of the current string on a new run.
    void setCommonFields(QVDocxRunText* run);
    // Graphics events: the waiting string is handed on, the open box or path closed.
    void closeTextForGraphics();
    // The waiting string handed on, nothing closed.
    void flushTextForGraphics();

    // --- Graphics events (QVDocxPDFPageParserGraphics.cpp) ---
    // Before a run is made: the open text box closed or, when none is open and pathsToo, the
    // open text path.
    void closeTextForRun(bool pathsToo);
    // Scan index, picture number, annotation and form depth of a path or picture run.
    void setGraphicsFields(QVDocxRunPict* run, GfxState* state);
    // Where rendered pictures go (the scanner's media folder), borrowed; null without one.
    QVString* pictureFolder() const;
    // The path's visible part through the clips, for a path in page-model space (one
    // reference owned by the caller, path itself retained when unchanged); *clips is released
    // and cleared when the result needs no clip. Null when nothing of it is visible.
    QVPath* newPathSeenThroughClips(QVPath* path, float lineWidth, bool fill, QVArray** clips);
    // The picture run of a rendered shading or pattern fill (file from the image kit).
    void addRenderedPicture(GfxState* state, QVString* file, QVRect rect, QVSize pixels,
                            const char* name);
    // The last text run of the last line of the text box's last paragraph, or null.
    QVDocxRunText* lastRunOfCachedParagraph();

    QVShownTextJoiner joiner;
    // Where the current piece starts (text space): the current string's lineX and lineY but
    // while its pieces are placed.
    double originX = 0.0;
    double originY = 0.0;
    // The scan positions beyond one that the page's joined runs stand for.
    int64_t joinedScanPositions = 0;
    // The boxes with area of the clip paths clipBoxesOf (display space, one reference owned):
    // the pieces of a string, and strings clipped alike, share them. Forgotten with the page.
    std::vector<QVRect> clipBoxes;
    QVArray* clipBoxesOf = nullptr;
    // What the open text box takes from the string that opened it.
    bool boxIsAnnotation = false;
    int boxAnnotationIndex = 0;
    int boxFormDepth = 0;
    int pathFormDepth = 0;
    // The style of a string's runs: italic by the glyphs' shear against the run's rotation,
    // bold and italic also by the chosen name's words, the size not rounded.
    QVShownTextStyler styler{{.italic = QVShownTextItalicRule::ShearBand,
                              .size = QVShownTextSizeRule::AtLeastMinimum,
                              .namesLookOfChosenName = true}};
};

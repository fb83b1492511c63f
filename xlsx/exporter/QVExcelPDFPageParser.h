#pragma once
// Turns one page of a text PDF into the positioned, styled text runs of a QVExcelPage and has
// the page build its sheet. It is the page scanner's delegate: every text the scanner reports
// is placed in display space (points, origin at the top left of the rotated page, y down),
// kept only when it is upright, given its run property, and glued to the previous run of the
// page when it continues the same word or the next word after a blank. Every painted path
// gives the page the rules it draws (table borders); once the page is scanned, a run glued
// across a gap that a vertical rule stands in is parted there again.
//
// The exporter makes one parser per page, on the page worker that converts it. scanPDFPage
// collects the glued runs without building the sheet, so that the runs can be looked at before
// the layout; convertPDFPage is the scan followed by the sheet.
//
// The page geometry, the scan itself and the cancel check come from QVPDFPageParserBase.
//
// Ownership: the parser owns one reference to `page` (released when the next page starts and
// by the destructor). The document, the options, the cancel flag and the graphics state are
// borrowed. currentRProperty answers a new property owned by the caller.
#include <atomic>
#include <string>

#include "converter/base/parsers/QVPDFPageParserBase.h"
#include "converter/base/parsers/QVShownTextStyle.h"
#include "foundation/graphics/QVGeometry.h"
#include "foundation/graphics/QVTransform.h"
#include "xlsx/layout/QVExcelRunJoins.h"
#include "xlsx/records/QVExcelUtilities.h"

class GfxState;
class Page;
class QVExcelDocument;
class QVExcelPage;
class QVExcelRunText;
class QVExcelRunTextProperty;
class QVString;
class XPDFScanner;

class QVExcelPDFPageParser final : public QVPDFPageParserBase {
public:
    // Both borrowed; every other field empty.
    QVExcelPDFPageParser(QVExcelDocument* document, std::atomic<bool>* cancelFlag);
    ~QVExcelPDFPageParser() override;

    // Scans the page and builds its sheet. True when the sheet was built; false without a
    // document, for a null or unusable page, after a cancel, or when the page could not be
    // parsed (the reader ran out of memory). isFirstPage and isLastPage are not used. Never
    // throws.
    bool convertPDFPage(Page* page, int sheetNumber, bool isFirstPage, bool isLastPage,
                        bool skipGraphics) override;
    // The sheet's page (borrowed), as excelPage.
    QVObject* pageModel() const override;
    // The scan alone: a new `page` whose run list holds the page's glued runs (parted at its
    // rules) and whose rules hold what its paths draw. False in the cases above (the page then
    // keeps whatever the scan made before it stopped).
    bool scanPDFPage(Page* page, int sheetNumber, bool skipGraphics);

    void XPDFScannerDelegate_didScanText(XPDFScanner* scanner, GfxState* state, QVString* text,
                                         QVSize advance) override;
    // Adds the rules the path draws to the page (QVExcelRules::addPath), in display space and
    // cut to the clip in force.
    void XPDFScannerDelegate_didScanPath(XPDFScanner* scanner, GfxState* state, QVPath* path,
                                         bool stroke, bool fill, bool eoFill) override;

    // --- The steps of a text event; `state` must be set ---
    // Makes the run of one scanned text and glues or appends it as addToAllRunTextArray does,
    // except that the characters glued to the page's last run may wait in the parser until the
    // next run starts or the scan ends; the cost of a run stays proportional to its length.
    void collectRunText(QVString* text, QVSize advance);
    // A new property (owned by the caller) from the state's font, size, colour and opacity.
    QVExcelRunTextProperty* currentRProperty();
    // Text space at the current text position to display space.
    QVTransform currentDisplayTextTransform();
    // The same at the position where the next text starts.
    QVTransform nextDisplayTextTransform(QVSize advance);
    // Glues run to the last run of the page or appends it (retained) to the page's run list;
    // the run list is complete when it returns.
    void addToAllRunTextArray(QVExcelRunText* run, float wordSpace);

    // Borrowed; null before the first page.
    QVExcelPage* excelPage() const { return page; }

    QVExcelPage* page = nullptr;
    GfxState* state = nullptr;
    int nextRunTextIndex = 0;
    bool beforeFirstText = true;
    QVExcelDocument* document = nullptr;

private:
    // The look last registered with the document's styles; an equal one is not offered again.
    struct RegisteredLook {
        bool valid = false;
        std::string name;
        double size = 0.0;
        bool bold = false;
        bool italic = false;
        float color[4] = {0, 0, 0, 0};
        bool hasColor = false;
    };

    // Characters glued to the page's last run wait here and reach its text in batches at
    // least as long as the text already is: QVString copies its whole text on every change, so
    // one append per character would make a long run cost the square of its length.
    struct PendingGlue {
        QVExcelRunText* run = nullptr; // the page's last run, borrowed
        std::string bytes;
    };

    // What the gluing rules read of a scanned text before it is a run of its own.
    struct RunDraft {
        QVString* text;                   // borrowed
        QVExcelRunTextProperty* property; // borrowed
        float yBase;
        float xLeft;
        float xRight;
        float width;
    };
    enum class GlueOutcome { Glued, Dropped, Append };
    // Glues run to the page's last run when the rules say so (its characters may then wait in
    // pendingGlue_), or answers whether it starts a run of its own or is dropped.
    GlueOutcome glueToLastRun(const RunDraft& run, float wordSpace);
    // Adds run (retained) to the page's run list.
    void appendRun(QVExcelRunText* run);
    // Appends n bytes to the text of last, the page's last run, through pendingGlue_.
    void appendToLastRun(QVExcelRunText* last, const char* bytes, long n);
    // Puts the waiting characters into their run's text.
    void flushPendingGlue();
    int formatStyle() const;
    // The font's metrics as the glyph box needs them; 0 and 0 without a font.
    void fontMetrics(float* ascent, float* descent) const;
    // Registers the font of a run's property with the document's style table.
    void collectRunFont(QVExcelRunTextProperty* property);

    // The style of a run: italic by the matrix's across/down ratio, bold and italic also by the
    // words of the font's own name, names that are not UTF-8 as missing (the run holds names as
    // text strings), the size not rounded, the face installed.
    QVShownTextStyler styler_{{.italic = QVShownTextItalicRule::AcrossDownRatio,
                               .size = QVShownTextSizeRule::FiniteAtLeastMinimum,
                               .namesLookOfChosenName = false,
                               .utf8NamesOnly = true,
                               .checksInstalledFace = true,
                               .defaultFontName = QVExcelUtilities::defaultFontNameChars()}};
    RegisteredLook registered_;
    PendingGlue pendingGlue_;
    // Where texts were glued into the page's runs, for the parting at the page's rules.
    QVExcelRunJoins joins_;
};

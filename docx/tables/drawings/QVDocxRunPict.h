#pragma once
// Base of every floating drawing run of the page model: paths, pictures, tables, text boxes
// and text paths. On top of a run it carries the paragraph the drawing is anchored in (or none:
// placed relative to the page), its z-order number and its layer, and the two slots through
// which drawings are measured and described: displayRect() and getPictInfo(). The base writes
// nothing in any format.
//
// Z-order: floating drawings share one number space; behind the text (layer 5) a drawing gets
// pictZIndex x kQVDocx_PictIndexStep - 251657216, in front of it (layer 6) pictZIndex x
// kQVDocx_PictIndexStep + 251659264, on any other layer pictZIndex itself.
//
// Ownership: reference-counted (QVDocxRun). anchorParagraph is borrowed, never retained.
#include <cstdint>
#include <string>

#include "docx/writers/model/QVDocxRun.h"

class QVDocxParagraph;
class QVDocxRunPictInfo;

// The z-order step between two drawings' numbers.
extern const int64_t kQVDocx_PictIndexStep;

class QVDocxRunPict : public QVDocxRun {
public:
    // Layers of a drawing.
    static constexpr int32_t kLayerBehindText = 5;
    static constexpr int32_t kLayerInFrontOfText = 6;

    QVDocxRunPict();
    ~QVDocxRunPict() override;

    // A new drawing base with the run fields, the anchor, the number and the layer. Owned by
    // the caller.
    QVDocxRunPict* copy() override;
    QVDocxRunPict* retain() override;
    const char* idClassName() override;
    // "QVDocxRunPict".
    const char* className() override;
    // "pdfScanIndex: %d" while logging is on, else idClassName(). Owned by the run.
    const char* descriptionN(int level) override;

    // The base writes nothing.
    void writeWithXMLWriter(QVXMLFileWriter* writer) override;
    void writeWithWriter_TXT(QVTextFileWriter* writer, bool flag) override;
    void writeWithWriter_HTML(QVHTMLFileWriter* writer, bool flag) override;

    using QVDocxRun::displayRect;
    // Where the drawing sits on the page; the zero rectangle here.
    virtual QVRect displayRect();
    // The drawing's picture info, borrowed; null here.
    virtual QVDocxRunPictInfo* getPictInfo();

    // The z-index written into the drawing's style (above).
    int64_t zIndex() const;
    static int64_t ZIndexFor(int64_t pictZIndex, int32_t layer);
    // The DrawingML relativeHeight of a z-index: that attribute is unsigned, while drawings
    // behind the text have negative z. Every z moves up by the behind-the-text base, so the
    // lowest drawing behind the text gets 0 and the order among all layers is kept; what still
    // falls outside the unsigned 32-bit range is held at its ends.
    static int64_t RelativeHeightFor(int64_t zIndex);

    // Borrowed; null when the drawing is placed relative to the page.
    QVDocxParagraph* anchorParagraph = nullptr;
    // Offset of the drawing from its anchor paragraph's content frame.
    QVPoint anchorOffset = {0, 0};
    // The anchor paragraph's top (its content frame's y less the blank space above it), where
    // a drawing anchored to it is measured from vertically; set with anchorParagraph.
    float anchorParagraphTop = 0.0f;
    int64_t pictZIndex = 1;
    int32_t pictLayer = kLayerBehindText;

protected:
    // Copies the run fields and the drawing fields of source into this run.
    void copyPictFieldsFrom(const QVDocxRunPict* source);
    // The head of a floating DrawingML drawing (QVDocxRunPictAnchor.cpp): w:drawing, the
    // wp:anchor with its z-order and layer, the place of r (horizontally on the page, vertically
    // offsetY from the anchor paragraph's top, or from the page's without an anchor), its extent
    // and no wrapping. The caller goes on with wp:docPr and ends the two elements.
    void writeDrawingAnchorHead(QVXMLFileWriter* writer, QVRect r, float offsetY) const;
    // Keeps a copy of text as the run's description and answers it (valid until the next call
    // or the run's end); idClassName() when the copy cannot be made.
    const char* keepDescription(const char* text);

private:
    char description_[64] = {};
    std::string keptDescription_;
};

#include "converter/base/parsers/QVPDFPageParserBase.h"

#include <memory>

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVShownTextJoiner.h"
#include "foundation/core/QVLog.h"
#include "pdf/document/Page.h"
#include "pdf/document/QVPDFUtilities.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/state/GfxState.h"

QVPDFPageParserBase::QVPDFPageParserBase(std::atomic<bool>* cancelFlagA) : cancelFlag(cancelFlagA)
{ }

QVPDFPageParserBase::~QVPDFPageParserBase() = default;

bool QVPDFPageParserBase::isCancelled() const
{
    return cancelFlag != nullptr && cancelFlag->load();
}

bool QVPDFPageParserBase::setUpPageGeometry(Page* page)
{
    if (page == nullptr || !page->isOk()) {
        QV_LOG("Error: pageA ==> NULL");
        return false;
    }
    // The reader has already brought /Rotate to 0, 90, 180 or 270.
    rotation = page->getRotate();
    pageRect = QVPDFUtilities::MediaBoxOfPDFPageRotated(page);
    pageTransform = FTransfromFromSizeRotated(pageRect.size, rotation);
    // User space is measured from the box's lower-left corner: a box that does not start at the
    // origin would otherwise put the content off the page (rows hundreds of points tall).
    const bool turned = rotation == 90 || rotation == 270;
    const float cornerX = turned ? pageRect.origin.y : pageRect.origin.x;
    const float cornerY = turned ? pageRect.origin.x : pageRect.origin.y;
    if (cornerX != 0.0f || cornerY != 0.0f) {
        pageTransform =
            QVTransformConcat(QVTransformMakeTranslation(-cornerX, -cornerY), pageTransform);
    }
    return true;
}

bool QVPDFPageParserBase::scanPage(Page* page, int pageNumber, QVString* workFolder,
                                   bool skipGraphics)
{
    // A cancelled run makes no scanner: no event arrives and no media folder is made.
    if (page == nullptr || !page->isOk() || isCancelled()) {
        return false;
    }
    const bool drawAnnotations = options == nullptr || options->annotationsEnabled > 0;
    // Without graphics the scanner exports no image, so it gets no folder to make its media
    // folder in: an empty one would only end up in the output.
    std::unique_ptr<XPDFScanner> owned(
        new XPDFScanner(this, skipGraphics ? nullptr : workFolder, cancelFlag));
    scanner = owned.get();
    struct ClearScanner {
        XPDFScanner*& field;
        ~ClearScanner() { field = nullptr; }
    } clear{scanner};
    const int scanned = owned->scanPageAtIndex(page, pageNumber, skipGraphics, drawAnnotations);
    // A scan cut short by an exception left a partial page; it does not count as scanned.
    return scanned == kXPDFScanDone && !isCancelled();
}

QVTransform QVPDFPageParserBase::displayTextTransform(const GfxState* state) const
{
    if (state == nullptr) {
        return pageTransform;
    }
    QVTransform t = QVTransformMakeTranslation(static_cast<float>(state->lineX),
                                               static_cast<float>(state->lineY));
    t = QVTransformConcat(t, QVTransformFromCTM(state->textMat));
    t = QVTransformConcat(t, QVTransformFromCTM(state->ctm));
    return QVTransformConcat(t, pageTransform);
}

QVTransform QVPDFPageParserBase::displayTextTransform(const GfxState* state, QVSize advance) const
{
    if (state == nullptr) {
        return pageTransform;
    }
    QVTransform t = QVTransformMakeTranslation(static_cast<float>(state->lineX),
                                               static_cast<float>(state->lineY));
    t = QVTransformTranslate(t, advance.width, advance.height);
    t = QVTransformConcat(t, QVTransformFromCTM(state->textMat));
    t = QVTransformConcat(t, QVTransformFromCTM(state->ctm));
    return QVTransformConcat(t, pageTransform);
}

namespace {

// lineX, lineY, then the text matrix, the CTM and the page transform: text space at the
// position (moved by advance) to display space.
QVTransform textChain(double lineX, double lineY, const double* textMat, const double* ctm,
                      QVSize advance, QVTransform pageTransform)
{
    QVTransform t =
        QVTransformMakeTranslation(static_cast<float>(lineX), static_cast<float>(lineY));
    t = QVTransformTranslate(t, advance.width, advance.height);
    t = QVTransformConcat(t, QVTransformFromCTM(textMat));
    t = QVTransformConcat(t, QVTransformFromCTM(ctm));
    return QVTransformConcat(t, pageTransform);
}

} // namespace

QVTransform QVPDFPageParserBase::displayTextTransform(const QVShownText& text) const
{
    return textChain(text.lineX, text.lineY, text.textMat, text.ctm, QVSize{0, 0}, pageTransform);
}

QVTransform QVPDFPageParserBase::displayTextTransform(const QVShownText& text, QVSize advance) const
{
    return textChain(text.lineX, text.lineY, text.textMat, text.ctm, advance, pageTransform);
}

QVSize QVPDFPageParserBase::convertToDisplaySpaceWidth(const GfxState* state, float width) const
{
    if (state == nullptr) {
        return QVSize{0, 0};
    }
    GfxFont* font = state->font;
    const float ascent = font != nullptr ? static_cast<float>(font->getAscent()) : 0.0f;
    const float descent = font != nullptr ? static_cast<float>(font->getDescent()) : 0.0f;
    const QVTransform t = displayTextTransform(state);
    const QVTransform shifted = QVTransformTranslate(t, width, 0.0f);
    return QVPDFTransformGetFontFrame(t, shifted, static_cast<float>(state->fontSize), ascent,
                                      descent)
        .size;
}

QVSize QVPDFPageParserBase::convertToDisplaySpaceWidth(const QVShownText& text, float width) const
{
    const QVTransform t = displayTextTransform(text);
    const QVTransform shifted = QVTransformTranslate(t, width, 0.0f);
    return QVPDFTransformGetFontFrame(t, shifted, static_cast<float>(text.fontSize),
                                      text.fontAscent, text.fontDescent)
        .size;
}

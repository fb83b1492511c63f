// The page parser's life cycle, its page set-up and the run property of a text.
#include <cmath>

#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pptx/package/QVPPTXDocument.h"
#include "pptx/parser/QVPPTXPDFPageParser.h"
#include "pptx/slides/QVPPTXPage.h"

namespace {

// The typeface fields are arrays inside the font, so sizeof gives their full capacity as the limit
// of each copy. Both strings are dereferenced, so neither may be null.
void setFont(QVPPTX_RunPr_Font& font, QVString* face, QVString* alternative)
{
    qv_utf8_copy(font.typeface, sizeof font.typeface, face->UTF8String());
    qv_utf8_copy(font.altTypeface, sizeof font.altTypeface, alternative->UTF8String());
}

} // namespace

// The joiner hands each completed string back through didShowText, either during the scan or when
// it is flushed, so text is placed later than the scanner reports it.
QVPPTXPDFPageParser::QVPPTXPDFPageParser(QVPPTXDocument* document, std::atomic<bool>* cancelFlag)
    : QVPDFPageParserBase(cancelFlag), document_(document),
      joiner_([this](const QVShownText& shown) { didShowText(shown); })
{
    joiner_.setJoinsKerningSteps(true);
}

QVPPTXPDFPageParser::~QVPPTXPDFPageParser()
{
    QVReleaseAndClear(slide_);
}

// Answers the slide without a retain: a caller that needs it beyond the next page or the parser's
// life has to retain it.
QVObject* QVPPTXPDFPageParser::pageModel() const
{
    return slide_;
}

// Clears what the last page left, scans into a new slide, then places the pending text. A null
// document or unusable page returns before any of that, so slide() still answers the previous
// page's slide.
bool QVPPTXPDFPageParser::convertPDFPage(Page* page, int slideNumber, bool, bool, bool skipGraphics)
{
    if (document_ == nullptr || !setUpCropBoxGeometry(page, 0)) {
        return false;
    }
    predictedFontSize_ = 1.0f;
    predictedTransform_ = QVTransformIdentity;
    predictedInfo_ = {};
    scanCounter_ = 0;
    lastShown_ = PlacedString();
    // The piece may point at a run of the previous slide, so it is forgotten before that slide is
    // released.
    piece_ = PlacedPiece();
    joiner_.reset();
    QVReleaseAndClear(slide_);
    slide_ = new QVPPTXPage(slideNumber);
    const bool scanned = scanPage(page, slideNumber, document_->workFolder(), skipGraphics);
    if (isCancelled()) {
        // On a cancel the pending text is dropped rather than placed; the partly filled slide
        // stays until the next page or the destructor.
        joiner_.reset();
        return false;
    }
    // Flushing comes first because it can send a last string to didShowText, which may open or
    // extend a text box. Closing the box before that would leave the last text out of the slide.
    joiner_.flush();
    endTextBoxWritingIfNeed();
    return scanned;
}

QVPDFCTMInfo QVPPTXPDFPageParser::currentInfo(const QVShownText& shown) const
{
    return QVPDFTransformGetFontCTMInfo(displayTextTransform(shown),
                                        static_cast<float>(shown.fontSize), shown.fontAscent,
                                        shown.fontDescent);
}

// Maps the string's start and a point width further along to the page and takes the distance
// between them. If the two differ by (3, 4) the length is 5; for text at a quarter turn, (0, 12)
// gives 12.
float QVPPTXPDFPageParser::displayLength(const QVShownText& shown, float width) const
{
    // Measured along the line, whatever its direction: the font frame's height of text at a
    // quarter turn is its extent across the line, not the blank's length.
    const QVTransform here = displayTextTransform(shown);
    const QVTransform there = displayTextTransform(shown, {width, 0.0f});
    return std::hypot(there.tx - here.tx, there.ty - here.ty);
}

QVPPTX_RunPr QVPPTXPDFPageParser::currentRProperty(const QVShownText& shown)
{
    QVPPTX_RunPr property = QVPPTXUtilities::defaultRunProperty();
    // Without a font there is no style to read, so the defaults stand, colour included.
    if (!shown.hasFont) {
        return property;
    }
    const QVShownTextStyle& style = styler_.styleOf(shown, displayTextTransform(shown));
    property.sz = style.fontSize;
    property.b = style.bold;
    property.i = style.italic;
    QVColor color(style.red, style.green, style.blue, 255);
    qv_utf8_copy(property.color, sizeof property.color, color.rgbHexChars());
    // A run chooses among its latin, cs and ea fonts by character, so all three get the same face;
    // otherwise some characters of one string could show in another font.
    setFont(property.latin, style.faceName, style.replacementName);
    setFont(property.cs, style.faceName, style.replacementName);
    setFont(property.ea, style.faceName, style.replacementName);
    return property;
}

// The page parser's life cycle, its page set-up and the run property of a text.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/document/QVPDFUtilities.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/GString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/state/GfxState.h"
#include "pptx/package/QVPPTXDocument.h"
#include "pptx/parser/QVPPTXPDFPageParser.h"
#include "pptx/slides/QVPPTXPage.h"

namespace {

// Smallest run size: smaller text could not be read on a slide anyway.
constexpr float kMinRunFontSize = 3.0f;
// Text with an alpha byte up to this is practically invisible; it is shown light grey.
constexpr int kInvisibleAlpha = 29;
constexpr int kInvisibleGrey = 230;
// The default typeface when the font names none.
const char* const kDefaultTypeface = "Arial";

// 0..255 of a 16.16 colour component, rounded; components outside 0..1 are clamped first.
int byteOfComponent(GfxColorComp c)
{
    const long long clamped = c < 0 ? 0 : (c > gfxColorComp1 ? gfxColorComp1 : c);
    return static_cast<int>((clamped * 255 + 0x8000) >> 16);
}

// The alpha byte of an opacity, brought into 0..1 first so that the conversion is defined.
int alphaByteOf(double opacity)
{
    if (!(opacity > 0.0)) {
        opacity = 0.0;
    }
    return static_cast<int>(std::min(opacity, 1.0) * 255.0);
}

std::string bytesOfName(GString* name)
{
    return name != nullptr ? std::string(name->getCString(), name->getLength()) : std::string();
}

void setFont(QVPPTX_RunPr_Font& font, const std::string& face, const std::string& alternative)
{
    QVPPTXCopyText(font.typeface, sizeof font.typeface, face.c_str());
    QVPPTXCopyText(font.altTypeface, sizeof font.altTypeface, alternative.c_str());
}

} // namespace

QVPPTXPDFPageParser::QVPPTXPDFPageParser(QVPPTXDocument* document, std::atomic<bool>* cancelFlag)
    : QVPDFPageParserBase(cancelFlag), document_(document)
{ }

QVPPTXPDFPageParser::~QVPPTXPDFPageParser()
{
    QVReleaseAndClear(slide_);
}

QVObject* QVPPTXPDFPageParser::pageModel() const
{
    return slide_;
}

float QVPPTXPDFPageParser::PageScale(float w, float h)
{
    // A NaN width counts as the height.
    if (std::isnan(w)) {
        w = h;
    }
    const float longest = std::max(w, h);
    const float shortest = std::min(w, h);
    if (longest > kMaxPageSide) {
        return kMaxPageSide / longest;
    }
    if (shortest < kMinPageSide && shortest > 0.0f) {
        return kMinPageSide / shortest;
    }
    return 1.0f;
}

bool QVPPTXPDFPageParser::setUpCurrentPageInfo(Page* page)
{
    if (page == nullptr || !page->isOk()) {
        return false;
    }
    // The reader has already brought /Rotate to 0, 90, 180 or 270.
    rotation = page->getRotate();
    QVRect box = QVPDFUtilities::CropBoxOfPDFPageRotated(page);
    box.origin.x = std::max(box.origin.x, 0.0f);
    box.origin.y = std::max(box.origin.y, 0.0f);
    // User space measured from the box's lower-left corner, turned as a viewer shows the page.
    QVTransform t = FTransfromFromSizeRotated(box.size, rotation);
    const bool turned = rotation == 90 || rotation == 270;
    const float cornerX = turned ? box.origin.y : box.origin.x;
    const float cornerY = turned ? box.origin.x : box.origin.y;
    t = QVTransformConcat(QVTransformMakeTranslation(-cornerX, -cornerY), t);
    // Scaled about the page's top-left corner.
    const float s = PageScale(box.size.width, box.size.height);
    if (s != 1.0f) {
        t = QVTransformConcat(t, QVTransformMakeScale(s, s));
        box.size = {box.size.width * s, box.size.height * s};
    }
    pageRect = box;
    pageTransform = t;
    return true;
}

bool QVPPTXPDFPageParser::convertPDFPage(Page* page, int slideNumber, bool, bool, bool skipGraphics)
{
    if (document_ == nullptr || !setUpCurrentPageInfo(page)) {
        return false;
    }
    predictedFontSize_ = 1.0f;
    predictedTransform_ = QVTransformIdentity;
    predictedInfo_ = {};
    scanCounter_ = 0;
    QVReleaseAndClear(slide_);
    slide_ = new QVPPTXPage(slideNumber);
    const bool scanned = scanPage(page, slideNumber, document_->workFolder(), skipGraphics);
    state_ = nullptr;
    if (isCancelled()) {
        return false;
    }
    endTextBoxWritingIfNeed();
    return scanned;
}

void QVPPTXPDFPageParser::fontMetrics(float* ascent, float* descent) const
{
    *ascent = 0.0f;
    *descent = 0.0f;
    if (state_ != nullptr && state_->font != nullptr) {
        *ascent = static_cast<float>(state_->font->getAscent());
        *descent = static_cast<float>(state_->font->getDescent());
    }
}

QVPDFCTMInfo QVPPTXPDFPageParser::currentInfo()
{
    float ascent = 0.0f, descent = 0.0f;
    fontMetrics(&ascent, &descent);
    const float fontSize = state_ != nullptr ? static_cast<float>(state_->fontSize) : 1.0f;
    return QVPDFTransformGetFontCTMInfo(displayTextTransform(state_), fontSize, ascent, descent);
}

float QVPPTXPDFPageParser::displayLength(float width)
{
    if (state_ == nullptr) {
        return 0.0f;
    }
    // Measured along the line, whatever its direction: a glyph frame's width is horizontal,
    // which for turned text is no length of the blank.
    const QVTransform here = displayTextTransform(state_);
    const QVTransform there = displayTextTransform(state_, {width, 0.0f});
    return std::hypot(there.tx - here.tx, there.ty - here.ty);
}

QVPPTX_RunPr QVPPTXPDFPageParser::currentRProperty()
{
    QVPPTX_RunPr property = QVPPTXUtilities::defaultRunProperty();
    GfxFont* font = state_ != nullptr ? state_->font : nullptr;
    if (font == nullptr) {
        return property;
    }
    float ascent = 0.0f, descent = 0.0f;
    fontMetrics(&ascent, &descent);
    const QVTransform t = displayTextTransform(state_);
    const float size =
        QVPDFTransformGetFontSize(t, static_cast<float>(state_->fontSize), ascent, descent).width;
    // Kept at the precision it is written with (1/100 point): the glyph box of the same font
    // differs in its last bits from one place on the page to the next, and text of one size
    // must join one run.
    property.sz = std::isfinite(size)
                      ? std::max(std::round(size * 100.0f) / 100.0f, kMinRunFontSize)
                      : kMinRunFontSize;

    const std::string pdfName = bytesOfName(font->getName());
    const std::string replacement = bytesOfName(font->getNameReplace());
    const std::string chosen = !pdfName.empty()       ? pdfName
                               : !replacement.empty() ? replacement
                                                      : std::string(kDefaultTypeface);
    const std::string second = !replacement.empty() ? replacement : chosen;

    QVString* pdfString = pdfName.empty()
                              ? nullptr
                              : new QVString(static_cast<long>(pdfName.size()), pdfName.c_str());
    const bool namedBold = pdfString != nullptr && QVPDFFontUtilities::isBoldFontName(pdfString);
    const bool namedItalic =
        pdfString != nullptr && QVPDFFontUtilities::isItalicFontName(pdfString);
    QVReleaseAndClear(pdfString);
    const unsigned int flags = font->getFlags();
    property.b =
        namedBold || (flags & kFontFlagBold) != 0 || state_->render == 2 || state_->render == 6;
    // A slanted or distorted matrix draws italic glyphs whatever the font says.
    const float across = t.a + t.c;
    const float down = t.b + t.d;
    bool slanted = across != 0.0f;
    if (down != 0.0f) {
        const float ratio = std::fabs(across / down);
        slanted = ratio > 1.1f || ratio < 0.9f;
    }
    property.i = namedItalic || (flags & kFontFlagItalic) != 0 || slanted;

    GfxRGB rgb = {0, 0, 0};
    if (state_->fillColorSpace != nullptr) {
        state_->fillColorSpace->getRGB(&state_->fillColor, &rgb);
    }
    QVColor color =
        alphaByteOf(state_->fillOpacity) <= kInvisibleAlpha
            ? QVColor(kInvisibleGrey, kInvisibleGrey, kInvisibleGrey, 255)
            : QVColor(byteOfComponent(rgb.r), byteOfComponent(rgb.g), byteOfComponent(rgb.b), 255);
    QVPPTXCopyText(property.color, sizeof property.color, color.rgbHexChars());

    QVString* chosenString = new QVString(static_cast<long>(chosen.size()), chosen.c_str());
    const bool installed = QVPDFFontUtilities::SystemFont_IsFontNameExist(chosenString, true);
    chosenString->release();
    const std::string face = installed ? chosen : second;
    setFont(property.latin, face, second);
    setFont(property.cs, face, second);
    setFont(property.ea, face, second);
    return property;
}

// The page parser's life cycle, its page set-up and the run property of a text.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/color/GfxColorSpace.h"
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
int byteOfComponent(int c)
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

void setFont(QVPPTX_RunPr_Font& font, const std::string& face, const std::string& alternative)
{
    QVPPTXCopyText(font.typeface, sizeof font.typeface, face.c_str());
    QVPPTXCopyText(font.altTypeface, sizeof font.altTypeface, alternative.c_str());
}

} // namespace

QVPPTXPDFPageParser::QVPPTXPDFPageParser(QVPPTXDocument* document, std::atomic<bool>* cancelFlag)
    : QVPDFPageParserBase(cancelFlag), document_(document),
      joiner_([this](const QVShownText& shown) { didShowText(shown); })
{ }

QVPPTXPDFPageParser::~QVPPTXPDFPageParser()
{
    QVReleaseAndClear(slide_);
}

QVObject* QVPPTXPDFPageParser::pageModel() const
{
    return slide_;
}

bool QVPPTXPDFPageParser::convertPDFPage(Page* page, int slideNumber, bool, bool, bool skipGraphics)
{
    if (document_ == nullptr || !setUpCropBoxGeometry(page, 0)) {
        return false;
    }
    predictedFontSize_ = 1.0f;
    predictedTransform_ = QVTransformIdentity;
    predictedInfo_ = {};
    scanCounter_ = 0;
    joiner_.reset();
    QVReleaseAndClear(slide_);
    slide_ = new QVPPTXPage(slideNumber);
    const bool scanned = scanPage(page, slideNumber, document_->workFolder(), skipGraphics);
    if (isCancelled()) {
        joiner_.reset();
        return false;
    }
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
    if (!shown.hasFont) {
        return property;
    }
    const QVTransform t = displayTextTransform(shown);
    const float size = QVPDFTransformGetFontSize(t, static_cast<float>(shown.fontSize),
                                                 shown.fontAscent, shown.fontDescent)
                           .width;
    // Kept at the precision it is written with (1/100 point): the glyph box of the same font
    // differs in its last bits from one place on the page to the next, and text of one size
    // must join one run.
    property.sz = std::isfinite(size)
                      ? std::max(std::round(size * 100.0f) / 100.0f, kMinRunFontSize)
                      : kMinRunFontSize;

    const std::string& pdfName = shown.fontName;
    const std::string& replacement = shown.fontNameReplace;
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
    property.b = namedBold || (shown.fontFlags & kFontFlagBold) != 0 || shown.render == 2 ||
                 shown.render == 6;
    // A slanted or distorted matrix draws italic glyphs whatever the font says.
    const float across = t.a + t.c;
    const float down = t.b + t.d;
    bool slanted = across != 0.0f;
    if (down != 0.0f) {
        const float ratio = std::fabs(across / down);
        slanted = ratio > 1.1f || ratio < 0.9f;
    }
    property.i = namedItalic || (shown.fontFlags & kFontFlagItalic) != 0 || slanted;

    QVColor color =
        alphaByteOf(shown.fillOpacity) <= kInvisibleAlpha
            ? QVColor(kInvisibleGrey, kInvisibleGrey, kInvisibleGrey, 255)
            : QVColor(byteOfComponent(shown.fillRGB[0]), byteOfComponent(shown.fillRGB[1]),
                      byteOfComponent(shown.fillRGB[2]), 255);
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

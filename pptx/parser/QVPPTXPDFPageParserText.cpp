// Text events to text boxes: opening a box, continuing it on the same line or the next, and
// closing it into a shape of the slide.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "converter/base/parsers/QVSymbolCharacters.h"
#include "converter/base/parsers/QVWordGap.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pptx/parser/QVPPTXPDFPageParser.h"
#include "pptx/shapes/QVPPTXTextBoxInfo.h"
#include "pptx/shapes/QVPPTXTextbox.h"
#include "pptx/slides/QVPPTXPage.h"
#include "pptx/text/QVPPTXParagraph.h"
#include "pptx/text/QVPPTXRunText.h"

namespace {

// A text box is this much wider than its widest line: the slide's font may run a little wider.
constexpr float kBoxWidthSlack = 10.0f;
// A next line further down than this many text sizes starts a new box.
constexpr float kParagraphGapFactor = 2.5f;
// Text sizes of a line and the one above it that differ more than this start a new box.
constexpr float kSizeJump = 2.0f;
// Text that moves back against the writing direction by more than this share of the line
// height starts a new box.
constexpr float kBackwardShare = 0.6f;
// A gap of up to this many space widths is filled with spaces.
constexpr float kGapSpaces = 4.0f;
// A text higher than this share of the smaller line height above the line went up: new box.
constexpr float kUpShare = 0.67f;

bool finite(const QVPDFCTMInfo& info)
{
    return std::isfinite(info.frame.origin.x) && std::isfinite(info.frame.origin.y) &&
           std::isfinite(info.frame.size.width) && std::isfinite(info.frame.size.height) &&
           std::isfinite(info.topLeft.x) && std::isfinite(info.topLeft.y) &&
           std::isfinite(info.bottomLeft.x) && std::isfinite(info.bottomLeft.y) &&
           std::isfinite(info.fontSize.width) && std::isfinite(info.fontSize.height) &&
           std::isfinite(info.rotation);
}

// (int) of a value already known to be finite and bounded by the page.
int wholePoints(float value)
{
    return static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f));
}

} // namespace

float QVPPTXPDFPageParser::blankWidthOf(const QVShownText& shown)
{
    if (!shown.hasFont) {
        return 0.0f;
    }
    const double scale = shown.fontSize * shown.horizScaling;
    const double observed = scale != 0.0 ? shown.advance.width / scale : 0.0;
    const double blank = joiner_.blankSpaceWidth(shown, observed);
    const float along = displayLength(shown, static_cast<float>(blank * scale));
    return std::isfinite(along) ? along : 0.0f;
}

float QVPPTXPDFPageParser::ClassifyRotation(float r, bool with180)
{
    if (r < 5.0f) {
        return 0.0f;
    }
    if (r > 85.0f && r < 95.0f) {
        return 90.0f;
    }
    if (r > 265.0f && r < 275.0f) {
        return 270.0f;
    }
    if (with180 && r > 175.0f && r < 185.0f) {
        return 180.0f;
    }
    return r;
}

void QVPPTXPDFPageParser::XPDFScannerDelegate_didScanText(XPDFScanner*, GfxState* state,
                                                          QVString* text, QVSize advance)
{
    if (isCancelled() || slide_ == nullptr) {
        return;
    }
    joiner_.add(state, text, advance);
}

void QVPPTXPDFPageParser::didShowText(const QVShownText& shown)
{
    if (isCancelled() || slide_ == nullptr || shown.text.empty()) {
        return;
    }
    // A glyph box that is not finite or taller than any page cannot be placed on a slide.
    const QVPDFCTMInfo info = currentInfo(shown);
    if (!finite(info) || info.fontSize.height > kMaxGlyphHeight) {
        return;
    }
    QVPPTX_RunPr rPr = currentRProperty(shown);
    // A symbol font's private codes have no glyph in any face a slide reader has: they go as
    // their Unicode characters, in a face that draws them.
    const char* symbolFace = nullptr;
    const std::string text = QVSymbolTextOf(shown.text, shown.fontName, &symbolFace);
    if (symbolFace != nullptr) {
        qv_utf8_copy(rPr.latin.typeface, sizeof rPr.latin.typeface, symbolFace);
        qv_utf8_copy(rPr.cs.typeface, sizeof rPr.cs.typeface, symbolFace);
    }
    if (slide_->isTextBoxOpen()) {
        usingPPTXTextBox(shown, text.c_str(), rPr);
    } else {
        newPPTXTextBox(shown, text.c_str(), rPr);
    }
}

void QVPPTXPDFPageParser::newPPTXTextBox(const QVShownText& shown, const char* text,
                                         const QVPPTX_RunPr& rPr)
{
    // A lone control character, space or stray byte opens no box.
    if (std::strlen(text) == 1 && static_cast<signed char>(text[0]) <= 32) {
        return;
    }
    const QVPDFCTMInfo info = currentInfo(shown);
    auto* boxInfo = new QVPPTXTextBoxInfo();
    boxInfo->origin = info.topLeft;
    boxInfo->rotation = ClassifyRotation(info.rotation, false);
    slide_->openTextBox(boxInfo);
    boxInfo->release();
    QVPPTXParagraph* paragraph = slide_->cachedTextBoxNewParagraph();
    paragraph->pProperty = QVPPTXUtilities::defaultPProperty();
    paragraph->pProperty.lnSpc = wholePoints(info.fontSize.height);
    appendPPTXTextBox(shown, text, rPr, 0.0f);
}

void QVPPTXPDFPageParser::usingPPTXTextBox(const QVShownText& shown, const char* text,
                                           const QVPPTX_RunPr& rPr)
{
    const QVPDFCTMInfo cur = currentInfo(shown);
    const QVPDFCTMInfo& pred = predictedInfo_;
    QVPPTXTextBoxInfo* box = slide_->textBoxInfo();
    auto newBox = [&](const char* what) {
        endTextBoxWritingIfNeed();
        newPPTXTextBox(shown, what, rPr);
    };
    const float r = ClassifyRotation(cur.rotation, true);
    if (box == nullptr || r != box->rotation) {
        newBox(text);
        return;
    }
    // The width of a blank of the font, in page space: as the word gap rule reads it, and at
    // least a point as the count of blanks filling a wide gap takes it.
    const float blank = blankWidthOf(shown);
    const float sw = std::max(1.0f, blank);

    float lh = 0.0f, dw = 0.0f, dh = 0.0f;
    if (r == 90.0f) {
        lh = std::fabs(pred.topLeft.x - cur.bottomLeft.x);
        dw = cur.bottomLeft.y - pred.bottomLeft.y;
        dh = cur.xBase - pred.xBase;
    } else if (r == 270.0f) {
        lh = std::fabs(pred.topLeft.x - cur.bottomLeft.x);
        dw = pred.bottomLeft.y - cur.bottomLeft.y;
        dh = pred.xBase - cur.xBase;
    } else {
        lh = std::fabs(pred.topLeft.y - cur.bottomLeft.y);
        dw = cur.bottomLeft.x - pred.bottomLeft.x;
        dh = cur.yBase - pred.yBase;
    }
    lh = std::trunc(lh + 0.49999997f);

    if (dh >= cur.frame.size.height) {
        // The next line.
        if (box->origin.x - lh > cur.topLeft.x ||
            box->origin.x + slide_->cachedTextBoxWidth() + 0.5f * lh <= cur.topLeft.x) {
            newBox(text);
            return;
        }
        const QVPPTXRunText* lastRun = slide_->cachedTextBoxLastParagraph()->lastRunText();
        const float last = lastRun != nullptr ? lastRun->rProperty.sz : 0.0f;
        float limit = 0.0f;
        if (last > 1.0f) {
            if (std::fabs(rPr.sz - last) > kSizeJump) {
                newBox(text);
                return;
            }
            limit = std::max(8.0f, std::min(last, rPr.sz)) * kParagraphGapFactor;
        } else {
            limit = std::max(8.0f, rPr.sz) * kParagraphGapFactor;
        }
        if (limit <= dh) {
            newBox(text);
            return;
        }
        if (box->origin.x > cur.topLeft.x) {
            box->origin.x = cur.topLeft.x;
            slide_->cachedTextBoxUpdateParagraphsMarginLeft(box->origin.x);
        }
        QVPPTXParagraph* paragraph = slide_->cachedTextBoxNewParagraph();
        paragraph->pProperty = QVPPTXUtilities::defaultPProperty();
        paragraph->pProperty.marL = cur.topLeft.x - box->origin.x;
        paragraph->pProperty.lnSpc = wholePoints(dh);
        appendPPTXTextBox(shown, text, rPr, 0.0f);
        return;
    }
    const float up = -kUpShare * std::min(cur.frame.size.height, pred.frame.size.height);
    if (dh > up) {
        // The same line.
        if (dw < -kBackwardShare * lh) {
            newBox(text);
            return;
        }
        // The word-processing road's reading of the gap: a word space is one blank, as there;
        // a wider gap is filled with as many blanks as fit, up to a point where it parts boxes.
        QVWordGapSide right;
        right.text = shown.text;
        right.blankWidth = blank;
        right.emWidth = cur.fontSize.width;
        right.symbolFont = QVWordGapIsSymbolFontName(rPr.latin.typeface);
        const QVWordGapKind kind = QVWordGapOf(dw, lastShown_.side(), right, false);
        int spaces = 0;
        float extra = 0.0f;
        if (kind == QVWordGapKind::Blank) {
            spaces = 1;
            extra = dw;
        } else if (kind == QVWordGapKind::Wide) {
            const QVRect frame = slide_->cachedTextBoxFrame();
            if (!(dw < kGapSpaces * sw || frame.origin.x + frame.size.width + sw > cur.xRight)) {
                newBox(text);
                return;
            }
            spaces = static_cast<int>(
                std::clamp(std::floor(dw / sw), 1.0f, static_cast<float>(kMaxGapSpaces)));
            extra = static_cast<float>(spaces) * sw;
        }
        if (spaces > 0) {
            const std::string filled = std::string(static_cast<size_t>(spaces), ' ') + text;
            appendPPTXTextBox(shown, filled.c_str(), rPr, extra);
        } else {
            appendPPTXTextBox(shown, text, rPr, 0.0f);
        }
        return;
    }
    // The text moved up.
    newBox(text);
}

void QVPPTXPDFPageParser::appendPPTXTextBox(const QVShownText& shown, const char* text,
                                            const QVPPTX_RunPr& rPr, float extra)
{
    const QVPDFCTMInfo cur = currentInfo(shown);
    QVPPTXParagraph* paragraph = slide_->cachedTextBoxLastParagraph();
    QVPPTXRunText* run = paragraph->lastRunText();
    if (run != nullptr && QVPPTX_IsEqualRPr(rPr, run->rProperty)) {
        run->appendText(text);
    } else {
        run = new QVPPTXRunText();
        run->ctmInfo = cur;
        run->pdfScanIndex = scanCounter_++;
        run->rProperty = rPr;
        run->setText(text);
        paragraph->addRun(run);
        run->release();
        paragraph->pProperty.lnSpc =
            std::max(wholePoints(cur.fontSize.height), paragraph->pProperty.lnSpc);
    }

    // The string as the next one's gap reads it: its own text, without the blanks put before
    // it.
    lastShown_.text = shown.text;
    lastShown_.blankWidth = blankWidthOf(shown);
    lastShown_.emWidth = cur.fontSize.width;
    lastShown_.symbolFont = QVWordGapIsSymbolFontName(rPr.latin.typeface);

    predictedTransform_ = displayTextTransform(shown, shown.advance);
    predictedFontSize_ = static_cast<float>(shown.fontSize);
    predictedInfo_ = QVPDFTransformGetFontCTMInfo(predictedTransform_, predictedFontSize_,
                                                  shown.fontAscent, shown.fontDescent);

    QVPPTXTextBoxInfo* box = slide_->textBoxInfo();
    const QVPoint nextTL = predictedInfo_.topLeft;
    const QVPoint curTL = cur.topLeft;
    const float r = box->rotation;
    if (r == 90.0f) {
        box->origin.x = std::max(box->origin.x, predictedInfo_.xRight);
        run->textWidth += std::fabs(nextTL.y - curTL.y) + extra;
    } else if (r == 180.0f) {
        box->origin.y = std::min(box->origin.y, predictedInfo_.bottomLeft.y);
        run->textWidth += std::fabs(nextTL.x - curTL.x);
    } else if (r == 270.0f) {
        box->origin.x = std::min(box->origin.x, nextTL.x);
        run->textWidth += std::fabs(nextTL.y - curTL.y) + extra;
    } else {
        box->origin.y = std::min(box->origin.y, cur.topLeft.y);
        run->textWidth += std::fabs(nextTL.x - curTL.x) + extra;
    }
}

void QVPPTXPDFPageParser::endTextBoxWritingIfNeed()
{
    if (slide_ == nullptr || !slide_->isTextBoxOpen()) {
        return;
    }
    QVPPTXTextBoxInfo* info = slide_->textBoxInfo();
    if (info != nullptr) {
        auto* textbox = new QVPPTXTextbox(slide_->shapeCount());
        const float W = slide_->cachedTextBoxWidthMax() + kBoxWidthSlack;
        const float H = slide_->cachedTextBoxHeight();
        const bool turned = info->rotation == 90.0f || info->rotation == 270.0f;
        info->size = turned ? QVSize{H, W} : QVSize{W, H};
        textbox->setBoxInfo(info);
        for (QVPPTXParagraph* paragraph : slide_->cachedParagraphs()) {
            textbox->addParagraph(paragraph);
        }
        slide_->addShape(textbox);
        textbox->release();
    }
    slide_->closeTextBox();
}

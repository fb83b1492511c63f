// Text events to text boxes: opening a box, continuing it on the same line or the next, and
// closing it into a shape of the slide.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "converter/base/parsers/QVSymbolCharacters.h"
#include "converter/base/parsers/QVWordGap.h"
#include "foundation/text/QVBidi.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/text/QVUTF8.h"
#include "foundation/text/QVUnicodeTables.h"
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

// The code point that ends text[0, end) and where it starts; 0 for an empty text.
unicode_t lastCodePoint(const std::string& text, size_t end, size_t* start)
{
    size_t i = end;
    while (i > 0 && (static_cast<unsigned char>(text[i - 1]) & 0xC0) == 0x80) {
        --i;
    }
    if (i > 0) {
        --i;
    }
    *start = i;
    unicode_t cp = 0;
    return end > i && codepoint_read(text.data() + i, end - i, &cp) > 0 ? cp : 0;
}

// Where the last run of a line ends in a word that the line end broke with a hyphen (a soft
// hyphen, or a hyphen after a letter with the next line going on with a lower-case letter, as
// the word-processing road reads it) and the run holds a blank before that word, the word's
// head leaves the run, its hyphen dropped, so that the next line starts with the whole word.
// Answers the head ("" when nothing moved) and sets *width to the room the head's letters took.
std::string takeBrokenHead(QVPPTXRunText* run, const char* next, float* width)
{
    *width = 0.0f;
    if (run == nullptr || next == nullptr) {
        return {};
    }
    unicode_t first = 0;
    if (codepoint_read(next, std::strlen(next), &first) == 0) {
        return {};
    }
    const std::string text = run->textChars();
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) {
        --end;
    }
    size_t hyphenAt = 0;
    const unicode_t last = lastCodePoint(text, end, &hyphenAt);
    if (last != 0xAD) {
        size_t unused = 0;
        const unicode_t before = hyphenAt > 0 ? lastCodePoint(text, hyphenAt, &unused) : 0;
        if ((last != 0x2D && last != 0x2010) ||
            (codepoint_category(before) & UnicodeCategoryLetter) == 0 ||
            !QVWordGapIsLowercaseLetter(first)) {
            return {};
        }
    }
    const size_t blank = text.find_last_of(" \t", hyphenAt);
    if (blank == std::string::npos || blank == 0 || hyphenAt <= blank + 1) {
        return {};
    }
    const auto characters = [](const std::string& s) {
        return std::count_if(s.begin(), s.end(),
                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
    };
    const std::string head = text.substr(blank + 1, hyphenAt - blank - 1);
    const auto all = characters(text);
    const float perCharacter = all > 0 ? run->textWidth / static_cast<float>(all) : 0.0f;
    const auto kept = characters(text.substr(0, blank));
    run->textWidth = perCharacter * static_cast<float>(kept);
    run->setText(text.substr(0, blank).c_str());
    *width = perCharacter * static_cast<float>(characters(head));
    return head;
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
        QVPPTXRunText* lastRun = slide_->cachedTextBoxLastParagraph()->lastRunText();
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
        float headWidth = 0.0f;
        const std::string head = takeBrokenHead(lastRun, text, &headWidth);
        if (!head.empty()) {
            appendPPTXTextBox(shown, (head + text).c_str(), rPr, headWidth);
        } else {
            appendPPTXTextBox(shown, text, rPr, 0.0f);
        }
        return;
    }
    const float up = -kUpShare * std::min(cur.frame.size.height, pred.frame.size.height);
    if (dh > up) {
        // The same line.
        if (dw < -kBackwardShare * lh) {
            if (!prependRightToLeft(shown, text, blank)) {
                newBox(text);
            }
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
        int fill = 0;
        float extra = 0.0f;
        if (kind == QVWordGapKind::Blank) {
            spaces = 1;
            extra = dw;
        } else if (kind == QVWordGapKind::Wide) {
            const QVRect frame = slide_->cachedTextBoxFrame();
            // A right-to-left word drawn in reading order starts at its right end: the gap
            // before it is filled now and given back as its letters arrive.
            const QVPPTXRunText* lastRun = slide_->cachedTextBoxLastParagraph()->lastRunText();
            const bool blanks = std::strspn(text, " ") == std::strlen(text);
            const bool rightToLeft =
                QVBidi::hasRightToLeft(std::string_view(text)) ||
                (blanks && lastRun != nullptr &&
                 QVBidi::hasRightToLeft(std::string_view(lastRun->textChars())));
            if (!(dw < kGapSpaces * sw || rightToLeft ||
                  frame.origin.x + frame.size.width + sw > cur.xRight)) {
                newBox(text);
                return;
            }
            spaces = static_cast<int>(
                std::clamp(std::floor(dw / sw), 1.0f, static_cast<float>(kMaxGapSpaces)));
            extra = static_cast<float>(spaces) * sw;
        }
        fill = spaces;
        if (spaces > 0) {
            const std::string filled = std::string(static_cast<size_t>(spaces), ' ') + text;
            appendPPTXTextBox(shown, filled.c_str(), rPr, extra);
        } else {
            appendPPTXTextBox(shown, text, rPr, 0.0f);
        }
        piece_.fill = fill;
        return;
    }
    // The text moved up.
    newBox(text);
}

bool QVPPTXPDFPageParser::prependRightToLeft(const QVShownText& shown, const char* text,
                                             float blank)
{
    QVPPTXTextBoxInfo* box = slide_->textBoxInfo();
    QVPPTXParagraph* paragraph = slide_->cachedTextBoxLastParagraph();
    QVPPTXRunText* run = paragraph != nullptr ? paragraph->lastRunText() : nullptr;
    if (box == nullptr || box->rotation != 0.0f || run == nullptr || run != piece_.run ||
        piece_.at > std::strlen(run->textChars()) ||
        (!QVBidi::hasRightToLeft(std::string_view(text)) &&
         !QVBidi::hasRightToLeft(std::string_view(run->textChars() + piece_.at)))) {
        return false;
    }
    const QVPDFCTMInfo cur = currentInfo(shown);
    const QVPDFCTMInfo next = QVPDFTransformGetFontCTMInfo(
        displayTextTransform(shown, shown.advance), static_cast<float>(shown.fontSize),
        shown.fontAscent, shown.fontDescent);
    const float gap = piece_.left - next.topLeft.x;
    const float sw = std::max(1.0f, blank);
    if (!(gap > -sw) || gap > kGapSpaces * sw) {
        return false;
    }
    QVWordGapSide left;
    left.text = shown.text;
    left.blankWidth = blank;
    left.emWidth = cur.fontSize.width;
    int spaces = 0;
    switch (QVWordGapOf(gap, left, lastShown_.side(), false)) {
    case QVWordGapKind::Blank:
        spaces = 1;
        break;
    case QVWordGapKind::Wide:
        spaces = static_cast<int>(
            std::clamp(std::floor(gap / sw), 1.0f, static_cast<float>(kMaxGapSpaces)));
        break;
    default:
        break;
    }
    std::string joined = run->textChars();
    joined.insert(piece_.at, std::string(text) + std::string(static_cast<size_t>(spaces), ' '));
    run->setText(joined.c_str());
    const float width = std::max(0.0f, piece_.left - cur.topLeft.x);
    run->textWidth += width;
    piece_.left = cur.topLeft.x;
    // Blanks that filled the gap before the piece's right end give back the room its letters
    // now take, one at least staying.
    piece_.owed += width;
    const int back =
        std::clamp(static_cast<int>(std::floor(piece_.owed / sw)), 0, std::max(0, piece_.fill - 1));
    if (back > 0 && piece_.at >= static_cast<size_t>(back)) {
        joined.erase(piece_.at - static_cast<size_t>(back), static_cast<size_t>(back));
        run->setText(joined.c_str());
        piece_.at -= static_cast<size_t>(back);
        piece_.fill -= back;
        piece_.owed -= static_cast<float>(back) * sw;
        run->textWidth -= static_cast<float>(back) * sw;
    }
    if (box->origin.x > cur.topLeft.x) {
        box->origin.x = cur.topLeft.x;
        slide_->cachedTextBoxUpdateParagraphsMarginLeft(box->origin.x);
    }
    box->origin.y = std::min(box->origin.y, cur.topLeft.y);
    return true;
}

void QVPPTXPDFPageParser::appendPPTXTextBox(const QVShownText& shown, const char* text,
                                            const QVPPTX_RunPr& rPr, float extra)
{
    const QVPDFCTMInfo cur = currentInfo(shown);
    QVPPTXParagraph* paragraph = slide_->cachedTextBoxLastParagraph();
    QVPPTXRunText* run = paragraph->lastRunText();
    // The blanks put before the string's own text.
    const size_t own = std::strspn(shown.text.c_str(), " ");
    const size_t all = std::strspn(text, " ");
    const size_t lead = all > own ? all - own : 0;
    if (run != nullptr && QVPPTX_IsEqualRPr(rPr, run->rProperty)) {
        piece_.at = std::strlen(run->textChars()) + lead;
        run->appendText(text);
    } else {
        piece_.at = lead;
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
    piece_.run = run;
    piece_.left = cur.topLeft.x;
    piece_.fill = 0;
    piece_.owed = 0.0f;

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

// The text side of the word-processing page parser: every joined string is filtered, then
// placed as main text, in a text box or along a text path.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/runs/QVRunTextLayout.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/pictures/QVDocxTextPathInfo.h"
#include "docx/writers/properties/QVDocxCompare.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/textboxes/QVDocxRunTextPath.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/scan/paths/XPDFClipVisibility.h"

namespace {

// Text whose fill (or stroke) opacity is below this is not seen.
constexpr double kInvisibleOpacity = 0.01;
// Components at or above this byte count as white.
constexpr int kWhiteByte = 246;
// Main text may start or end this many glyph boxes beyond the page.
constexpr float kPageOverhang = 0.5f;
// Runs of one show-text operation further apart than this (points) are merged with a blank
// between them (QVDocxRunTextLine::MergeLeft2RightRunTextArray); closer ones run on. A tab
// step is wider still (two ems).
constexpr float kMergeBlankGap = 1.0f;
// Angle bands (degrees, exclusive bounds) around upright text and the three quarter turns.
constexpr float kBand = 5.0f;
// Within an open text box: a string more than this far across the line (points) but left of
// the box, or at least kBoxMaxLineStep below, ends the box.
constexpr float kBoxLineTolerance = 1.0f;
constexpr float kBoxMaxLineStep = 96.0f;
// Same line: a gap up to this many spaces is filled with blanks; a step back of more than
// this share of the line height ends the box.
constexpr float kBoxMaxSpaces = 4.5f;
constexpr float kBoxMaxStepBack = 0.6f;
// A text box is this much wider than its widest first line.
constexpr float kBoxWidthMargin = 10.0f;
// A text path continues while its strings stay within this many degrees of its direction.
constexpr float kPathTolerance = 5.0f;

enum class TextClass { Main, Box, Path };

// The class of a rotation (degrees, 0 <= r < 360) and its box angle.
TextClass classify(float r, int* boxAngle)
{
    *boxAngle = 0;
    if (r < kBand || (r > 360.0f - kBand && r < 360.0f + kBand)) {
        return TextClass::Main;
    }
    for (int angle : {90, 180, 270}) {
        if (r > angle - kBand && r < angle + kBand) {
            *boxAngle = angle;
            return TextClass::Box;
        }
    }
    return TextClass::Path;
}

// Whether a glyph shows at all: fine print and text of a page scaled down are text however
// small; only a size of nothing or past the float range is not.
bool isDisplayedWidth(float width)
{
    return width > 0.0f && std::isfinite(width);
}

// One byte below 32, or a space.
bool isBlankOrControlByte(std::string_view text)
{
    return text.size() == 1 && static_cast<unsigned char>(text[0]) <= 32;
}

bool isOnlyWhiteSpace(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
    });
}

// Before the page's first text, blanks and control codes are dropped; after it, a lone
// control code.
bool isDroppedBlankOrControl(std::string_view text, bool beforeFirstText)
{
    if (beforeFirstText) {
        return isBlankOrControlByte(text) || isOnlyWhiteSpace(text);
    }
    return text.size() == 1 && static_cast<unsigned char>(text[0]) < 32;
}

// Main text may start or end half a glyph box beyond the page, no more.
bool isOffPage(const QVPDFCTMInfo& info, QVSize page)
{
    return info.xLeft < -kPageOverhang * info.fontSize.width ||
           info.xRight > page.width + kPageOverhang * info.fontSize.width ||
           info.yTop < -kPageOverhang * info.fontSize.height ||
           info.yBottom > page.height + kPageOverhang * info.fontSize.height;
}

// The display size of a width of text space at transform `here`, as
// QVPDFPageParserBase::convertToDisplaySpaceWidth measures it.
QVSize displayWidthAt(QVTransform here, float width, const QVShownText& text)
{
    const QVTransform shifted = QVTransformTranslate(here, width, 0.0f);
    return QVPDFTransformGetFontFrame(here, shifted, static_cast<float>(text.fontSize),
                                      text.fontAscent, text.fontDescent)
        .size;
}

// round() of the box rules: truncation of v + 0.49999997.
float roundHalf(float v)
{
    return std::trunc(v + 0.49999997f);
}

bool isFiniteRect(const QVRect& r)
{
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

QVColor* newColorOf(const int rgb[3])
{
    return new QVColor(QVShownTextColorByte(rgb[0]), QVShownTextColorByte(rgb[1]),
                       QVShownTextColorByte(rgb[2]), 255);
}

QVDocx_PPr boxParagraphProperty(float line, float leftIndent)
{
    QVDocx_PPr p = QVDocxUtilities::defaultPProperty();
    p.spaceBefore = 0.0f;
    p.spaceAfter = 0.0f;
    p.lineSpacing = line;
    qv_utf8_copy(p.lineRule, sizeof p.lineRule, "exact");
    p.firstLine = 0.0f;
    p.leftIndent = leftIndent;
    p.justification = QVDocx_PPr_JC_Left;
    return p;
}

} // namespace

QVTransform QVDocxPDFPageParser::textTransformAt(QVSize advance) const
{
    // The steps of QVPDFPageParserBase::displayTextTransform, from the current origin.
    QVTransform t =
        QVTransformMakeTranslation(static_cast<float>(originX), static_cast<float>(originY));
    t = QVTransformTranslate(t, advance.width, advance.height);
    t = QVTransformConcat(t, QVTransformFromCTM(currentText->textMat));
    t = QVTransformConcat(t, QVTransformFromCTM(currentText->ctm));
    return QVTransformConcat(t, pageTransform);
}

QVTransform QVDocxPDFPageParser::currentDisplayTextTransform()
{
    return currentText != nullptr ? textTransformAt(QVSize{0, 0}) : pageTransform;
}

QVTransform QVDocxPDFPageParser::nextDisplayTextTransform(QVSize advance)
{
    return currentText != nullptr ? textTransformAt(advance) : pageTransform;
}

QVSize QVDocxPDFPageParser::convertToDisplaySpaceWidth(float width)
{
    if (currentText == nullptr) {
        return QVSize{0, 0};
    }
    return displayWidthAt(textTransformAt(QVSize{0, 0}), width, *currentText);
}

bool QVDocxPDFPageParser::isVisibleInClip(QVRect frame)
{
    // The clip paths are mapped once for every string they clip, not once per string.
    if (clipBoxesOf != currentText->clipPaths) {
        QVReleaseAndClear(clipBoxesOf);
        clipBoxesOf = currentText->clipPaths->retain();
        clipBoxes = XPDFClipBoxesInContext(pageTransform, clipBoxesOf);
    }
    return XPDFClipBoxesAdmitContent(pageSize(), clipBoxes, frame);
}

QVPDFCTMInfo QVDocxPDFPageParser::ctmInfoAt(QVTransform t) const
{
    return QVPDFTransformGetFontCTMInfo(t, static_cast<float>(currentText->fontSize),
                                        currentText->fontAscent, currentText->fontDescent);
}

void QVDocxPDFPageParser::moveCursorPast(QVDocxTextCursor& cursor, QVSize advance)
{
    cursor.displayTransform = nextDisplayTextTransform(advance);
    cursor.fontSize = static_cast<float>(currentText->fontSize);
    cursor.ctmInfo = ctmInfoAt(cursor.displayTransform);
}

QVSize QVDocxPDFPageParser::displaySpaceWidth(QVSize advance)
{
    return displaySpaceWidthAt(textTransformAt(QVSize{0, 0}), advance);
}

QVSize QVDocxPDFPageParser::displaySpaceWidthAt(QVTransform here, QVSize advance)
{
    const double scale = currentText->fontSize * currentText->horizScaling;
    // A zero size or scaling gives no advance to learn from.
    const double observed = scale != 0.0 ? advance.width / scale : 0.0;
    const double blank = joiner.blankSpaceWidth(*currentText, observed);
    return displayWidthAt(here, static_cast<float>(blank * scale), *currentText);
}

void QVDocxPDFPageParser::setCommonFields(QVDocxRunText* run)
{
    run->setPdfScanIndex(static_cast<long>(currentPage->pdfScanIndexCounter++));
    run->isAnnotation = currentText->drawingAnnotation;
    run->pdfAnnotationIndex = currentText->annotationIndex;
    run->formDepth = currentText->formDepth;
    run->textScanIndex = run->pdfScanIndex;
    run->pageRotation = rotation;
}

void QVDocxPDFPageParser::didShowText(const QVShownText& text)
{
    if (isCancelled() || currentPage == nullptr) {
        return;
    }
    currentText = &text;
    originX = text.lineX;
    originY = text.lineY;
    if (text.pieces.size() < 2) {
        placeText(text.text, text.advance);
        return;
    }
    // A blank piece at either end stays a run of its own, as it was: the next string may
    // draw a blank over it, and the duplicate stage keeps only the last of the two.
    size_t first = 0;
    size_t end = text.pieces.size();
    if (isOnlyWhiteSpace(pieceText(0))) {
        placePieces(0, 1);
        first = 1;
    }
    const bool blankLast = end - first > 1 && isOnlyWhiteSpace(pieceText(end - 1));
    if (blankLast) {
        --end;
    }
    if (end - first < 2 || !placeJoinedMainText(first, end)) {
        placePieces(first, end);
    }
    if (blankLast) {
        placePieces(end, end + 1);
    }
}

std::string_view QVDocxPDFPageParser::pieceText(size_t index) const
{
    const std::vector<QVShownTextPiece>& pieces = currentText->pieces;
    const size_t start = index > 0 ? pieces[index - 1].textEnd : 0;
    return std::string_view(currentText->text).substr(start, pieces[index].textEnd - start);
}

void QVDocxPDFPageParser::placePieces(size_t first, size_t end)
{
    for (size_t i = first; i < end && !isCancelled(); ++i) {
        originX = currentText->pieces[i].lineX;
        originY = currentText->pieces[i].lineY;
        placeText(std::string(pieceText(i)), currentText->pieces[i].advance);
    }
}

bool QVDocxPDFPageParser::placeJoinedMainText(size_t first, size_t end)
{
    const QVShownText& text = *currentText;
    if (currentPage->isTextBoxWriting || currentPage->isTextPathWriting || !passesStringFilters()) {
        return false;
    }
    // Every piece as placeText would see it, nothing changed until all pass.
    struct Placed {
        QVTransform here;
        QVPDFCTMInfo info;
        QVTransform next;
        QVPDFCTMInfo end;
    };
    const size_t count = end - first;
    std::vector<Placed> placed(count);
    for (size_t i = 0; i < count; ++i) {
        const QVShownTextPiece& piece = text.pieces[first + i];
        // Once the first piece is placed, the page has its first text.
        if (isDroppedBlankOrControl(pieceText(first + i), i == 0 && isBeforeFirstText)) {
            return false;
        }
        originX = piece.lineX;
        originY = piece.lineY;
        Placed& p = placed[i];
        p.here = currentDisplayTextTransform();
        const QVSize shown = QVPDFTransformGetFontSize(p.here, static_cast<float>(text.fontSize),
                                                       text.fontAscent, text.fontDescent);
        p.info = ctmInfoAt(p.here);
        int boxAngle = 0;
        if (!isDisplayedWidth(shown.width) || !std::isfinite(shown.height) ||
            std::fabs(shown.height) > kPageModelMaxSide || !isFiniteRect(p.info.frame) ||
            !std::isfinite(p.info.rotation) ||
            classify(p.info.rotation, &boxAngle) != TextClass::Main ||
            isOffPage(p.info, pageSize())) {
            return false;
        }
        if (text.clipPaths != nullptr && text.clipPaths->count() > 0 &&
            !isVisibleInClip(p.info.frame)) {
            return false;
        }
        p.next = nextDisplayTextTransform(piece.advance);
        p.end = ctmInfoAt(p.next);
        // A step the merge by show index would read as a blank or a tab parts the pieces.
        if (i > 0 && p.info.xLeft - placed[i - 1].end.topLeft.x > kMergeBlankGap) {
            return false;
        }
    }
    // Two pieces of one text drawn at one place (a math font building an accent of copies of
    // its glyph): the duplicate stage keeps one of them, so they stay runs of their own.
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = i + 1; j < count; ++j) {
            if (std::fabs(placed[i].info.xLeft - placed[j].info.xLeft) <=
                    kQVRunTextDuplicateLeftTolerance &&
                std::fabs(placed[i].info.yBase - placed[j].info.yBase) <=
                    kQVRunTextSameBaselineTolerance &&
                pieceText(first + i) == pieceText(first + j)) {
                return false;
            }
        }
    }

    isBeforeFirstText = false;
    auto* run = new QVDocxRunText();
    setCommonFields(run);
    // The scan positions of the pieces after the first.
    currentPage->pdfScanIndexCounter += static_cast<int64_t>(count) - 1;
    joinedScanPositions += static_cast<int64_t>(count) - 1;
    run->beginTextIndex = text.textObjectNumber;
    run->ShowTextIndex = text.showTextNumber;
    QVRect frame{};
    float width = 0.0f;
    const size_t textStart = first > 0 ? text.pieces[first - 1].textEnd : 0;
    run->pieces.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const Placed& p = placed[i];
        // Each piece's space width, in order: the font's blank width learns from each.
        const QVSize space = displaySpaceWidthAt(p.here, text.pieces[first + i].advance);
        if (i == 0) {
            run->spaceWidth = space.width;
        }
        QVRect pieceFrame = p.info.frame;
        pieceFrame.size.width = p.end.topLeft.x - p.info.xLeft;
        frame = i == 0 ? pieceFrame : QVRectUnion(frame, pieceFrame);
        width += pieceFrame.size.width;
        run->pieces.push_back({text.pieces[first + i].textEnd - textStart, pieceFrame.size.width});
    }
    textCursor.displayTransform = placed.back().next;
    textCursor.fontSize = static_cast<float>(text.fontSize);
    textCursor.ctmInfo = placed.back().end;
    mainTextCursor = textCursor;
    // The glyph box of the pieces together, as the merge sets it.
    run->ctmInfo = QVPDFCTMInfo_SetUprightFrame(placed[0].info, frame);
    run->ctmInfo.rotation = 0.0f;
    // The pieces' own widths: the steps between them stay room between the characters.
    run->textWidth = width;
    originX = text.pieces[first].lineX;
    originY = text.pieces[first].lineY;
    fillRProperty(&run->rProperty, 0.0f);
    run->setRunTextChars(
        std::string(text.text, textStart, text.pieces[end - 1].textEnd - textStart).c_str());
    currentPage->allRunTextArray->addObject(run);
    run->release();
    return true;
}

bool QVDocxPDFPageParser::passesStringFilters()
{
    const QVShownText& text = *currentText;
    // The second rendering mode is 0 unless a parser sets it: the fill opacity decides.
    switch (text.render2) {
    case 0:
        if (text.fillOpacity < kInvisibleOpacity) {
            return false;
        }
        break;
    case 1:
        if (text.strokeOpacity < kInvisibleOpacity) {
            return false;
        }
        break;
    case 2:
        if (text.fillOpacity < kInvisibleOpacity && text.strokeOpacity < kInvisibleOpacity) {
            return false;
        }
        break;
    case 3:
        return false;
    default:
        break;
    }
    // White text before anything else was drawn lies on the white paper.
    const int64_t runs = currentPage->allRunTextArray->count() +
                         currentPage->allRunTextBoxArray->count() +
                         currentPage->allRunTextPathArray->count() + joinedScanPositions;
    if (currentPage->pdfScanIndexCounter == runs &&
        QVShownTextColorByte(text.fillRGB[0]) >= kWhiteByte &&
        QVShownTextColorByte(text.fillRGB[1]) >= kWhiteByte &&
        QVShownTextColorByte(text.fillRGB[2]) >= kWhiteByte) {
        return false;
    }
    return true;
}

void QVDocxPDFPageParser::placeText(const std::string& bytes, QVSize advance)
{
    const QVShownText& text = *currentText;
    if (!passesStringFilters()) {
        return;
    }
    if (isDroppedBlankOrControl(bytes, isBeforeFirstText)) {
        return;
    }
    const QVTransform here = currentDisplayTextTransform();
    const QVSize shown = QVPDFTransformGetFontSize(here, static_cast<float>(text.fontSize),
                                                   text.fontAscent, text.fontDescent);
    if (!isDisplayedWidth(shown.width)) {
        return;
    }
    // A glyph box past the float range, or taller than any page model, is no text a document
    // can hold (Word refuses sizes past 1,638 points).
    const QVPDFCTMInfo info = ctmInfoAt(here);
    if (!std::isfinite(shown.height) || std::fabs(shown.height) > kPageModelMaxSide ||
        !isFiniteRect(info.frame) || !std::isfinite(info.rotation)) {
        return;
    }
    if (text.clipPaths != nullptr && text.clipPaths->count() > 0 && !isVisibleInClip(info.frame)) {
        return;
    }
    if (currentPage->isTextBoxWriting) {
        usingDocxTextBox(bytes, advance);
    } else if (currentPage->isTextPathWriting) {
        usingDocxTextPath(bytes, advance);
    } else {
        usingDocxMainText(bytes, advance);
    }
}

QVDocx_RPr QVDocxPDFPageParser::currentRProperty(float rotationA)
{
    QVDocx_RPr rPr = QVDocxUtilities::defaultRProperty();
    fillRProperty(&rPr, rotationA);
    return rPr;
}

void QVDocxPDFPageParser::fillRProperty(QVDocx_RPr* out, float rotationA)
{
    if (currentText == nullptr || !currentText->hasFont) {
        return;
    }
    QVDocx_RPr& rPr = *out;
    const QVShownTextStyle& style =
        styler.styleOf(*currentText, currentDisplayTextTransform(), rotationA);
    rPr.color = QVDocx_Color{style.red, style.green, style.blue, style.alpha};
    rPr.script = QVDocx_RPr_Script_Baseline;
    // The runs name the family a reader resolves; the name as scanned stays beside it, for
    // what the name tells (a symbol font) and for telling runs of different fonts apart.
    for (char* field : {rPr.fontName, rPr.fontNameHAnsi, rPr.fontNameCS, rPr.fontNameEastAsia}) {
        qv_utf8_copy(field, kQVDocxFontNameSize, style.family.name.c_str());
    }
    qv_utf8_copy(rPr.fontNameGeneral, kQVDocxFontNameSize, style.fontName->UTF8String());
    rPr.serif = style.family.fontClass == QVPDFFontClass::Roman;
    for (char* field : rPr.replacementFontNames) {
        qv_utf8_copy(field, kQVDocxFontNameSize, style.replacementName->UTF8String());
    }
    rPr.fontSize = style.fontSize;
    rPr.bold = style.bold;
    rPr.italic = style.italic;
    rPr.upperCase = style.allCaps;
    rPr.characterSpacing = 0.0f;
    rPr.scale = 100.0f;
    rPr.underline = QVDocx_RPr_Underline_None;
}

void QVDocxPDFPageParser::usingDocxMainText(const std::string& text, QVSize advance)
{
    const QVPDFCTMInfo info = ctmInfoAt(currentDisplayTextTransform());
    int boxAngle = 0;
    switch (classify(info.rotation, &boxAngle)) {
    case TextClass::Box:
        newDocxTextBox(text, advance);
        return;
    case TextClass::Path:
        newDocxTextPath(text, advance);
        return;
    case TextClass::Main:
        break;
    }
    if (isOffPage(info, pageSize())) {
        return;
    }
    isBeforeFirstText = false;
    const QVSize space = displaySpaceWidth(advance);
    moveCursorPast(textCursor, advance);
    mainTextCursor = textCursor;

    auto* run = new QVDocxRunText();
    setCommonFields(run);
    run->beginTextIndex = currentText->textObjectNumber;
    run->ShowTextIndex = currentText->showTextNumber;
    run->ctmInfo = info;
    run->ctmInfo.rotation = 0.0f;
    run->ctmInfo.xRight = textCursor.ctmInfo.topLeft.x;
    run->ctmInfo.frame.size.width = run->ctmInfo.xRight - run->ctmInfo.xLeft;
    run->textWidth = run->ctmInfo.frame.size.width;
    // Filled where it stands: a new run holds the default record already, and the record is
    // large enough that building it aside and copying it in costs more than the filling.
    fillRProperty(&run->rProperty, 0.0f);
    run->setRunTextChars(text.c_str());
    run->spaceWidth = space.width;
    currentPage->allRunTextArray->addObject(run);
    run->release();
}

void QVDocxPDFPageParser::newDocxTextBox(const std::string& text, QVSize advance)
{
    if (isBlankOrControlByte(text)) {
        return;
    }
    const QVPDFCTMInfo info = ctmInfoAt(currentDisplayTextTransform());
    int angle = 0;
    if (classify(info.rotation, &angle) != TextClass::Box) {
        return;
    }
    auto* box = new QVDocxTextBoxInfo();
    box->displayX = info.topLeft.x;
    box->displayY = info.topLeft.y;
    // The box reaches to the page's far corner until it is closed.
    box->displayWidth = std::fabs(pageSize().width - info.topLeft.x);
    box->displayHeight = std::fabs(pageSize().height - info.topLeft.y);
    box->filled = false;
    box->stroked = false;
    box->strokeweight = 1.0f;
    QVColor* fill = newColorOf(currentText->fillRGB);
    QVColor* stroke = newColorOf(currentText->strokeRGB);
    box->setFillcolor(fill);
    box->setStrokecolor(stroke);
    fill->release();
    stroke->release();
    box->rotation = static_cast<float>(angle);

    currentPage->isTextBoxWriting = true;
    QVReleaseAndClear(currentPage->cachedTextBoxInfo);
    currentPage->cachedTextBoxInfo = box;
    QVReleaseAndClear(currentPage->cachedTextBoxParagraphArray);
    currentPage->cachedTextBoxParagraphArray = new QVArray();
    boxIsAnnotation = currentText->drawingAnnotation;
    boxAnnotationIndex = currentText->annotationIndex;
    boxFormDepth = currentText->formDepth;
    QVDocxParagraph* first = currentPage->cachedTextBoxNewParagraph();
    first->pProperty = boxParagraphProperty(info.fontSize.height, 0.0f);
    appendDocxTextBox(text, advance);
}

QVDocxRunText* QVDocxPDFPageParser::lastRunOfCachedParagraph()
{
    QVDocxParagraph* paragraph = currentPage->cachedTextBoxLastParagraph();
    if (paragraph == nullptr || paragraph->runTextLineArray == nullptr) {
        return nullptr;
    }
    auto* line = dynamic_cast<QVDocxRunTextLine*>(paragraph->runTextLineArray->lastObject());
    if (line == nullptr || line->runTextArray == nullptr) {
        return nullptr;
    }
    return dynamic_cast<QVDocxRunText*>(line->runTextArray->lastObject());
}

void QVDocxPDFPageParser::appendDocxTextBox(const std::string& text, QVSize advance)
{
    QVDocxTextBoxInfo* box = currentPage->cachedTextBoxInfo;
    if (box == nullptr) {
        return;
    }
    QVDocxParagraph* paragraph = currentPage->cachedTextBoxLastParagraph();
    if (paragraph == nullptr) {
        paragraph = currentPage->cachedTextBoxNewParagraph();
    }
    const QVPDFCTMInfo info = ctmInfoAt(currentDisplayTextTransform());
    const int angle = static_cast<int>(box->rotation);
    const QVDocx_RPr props = currentRProperty(box->rotation);
    QVDocxRunText* run = lastRunOfCachedParagraph();
    if (run != nullptr && IsEqualRPr(props, run->rProperty)) {
        const char* had = run->Text->UTF8String();
        run->setRunTextChars((std::string(had != nullptr ? had : "") + text).c_str());
    } else {
        const QVSize space = displaySpaceWidth(advance);
        run = new QVDocxRunText();
        setCommonFields(run);
        run->rProperty = props;
        run->ctmInfo = info;
        run->spaceWidth = angle == 180 ? space.width : space.height;
        run->textWidth = 0.0f;
        run->insideSpacing = 0.0f;
        run->outsideSpacing = 0.0f;
        run->setRunTextChars(text.c_str());
        auto* single = new QVArray();
        single->addObject(run);
        const QVDocx_PPr kept = paragraph->pProperty;
        paragraph->addRunTextArray(single);
        single->release();
        run->release(); // the paragraph's line holds it
        paragraph->pProperty = kept;
        const float line = info.fontSize.height;
        if (std::isnan(kept.lineSpacing) || line > kept.lineSpacing) {
            paragraph->pProperty.lineSpacing = line;
        }
    }
    moveCursorPast(textCursor, advance);
    const QVPDFCTMInfo& next = textCursor.ctmInfo;
    float along = 0.0f;
    switch (angle) {
    case 90:
        box->displayX = std::max(box->displayX, next.xRight);
        along = std::fabs(next.topLeft.y - info.topLeft.y);
        break;
    case 180:
        box->displayY = std::min(box->displayY, next.yBottom);
        along = std::fabs(next.topLeft.x - info.topLeft.x);
        break;
    case 270:
        box->displayX = std::min(box->displayX, next.topLeft.x);
        along = std::fabs(next.topLeft.y - info.topLeft.y);
        break;
    default:
        break;
    }
    run->textWidth += along;
}

void QVDocxPDFPageParser::usingDocxTextBox(const std::string& text, QVSize advance)
{
    QVDocxTextBoxInfo* box = currentPage->cachedTextBoxInfo;
    const QVPDFCTMInfo T = ctmInfoAt(currentDisplayTextTransform());
    int angle = 0;
    const TextClass kind = classify(T.rotation, &angle);
    const int stringAngle = kind == TextClass::Path ? static_cast<int>(T.rotation) : angle;
    bool leave =
        box == nullptr || kind != TextClass::Box || angle != static_cast<int>(box->rotation);
    if (leave) {
        endTextBoxWritingIfNeed();
        if (kind == TextClass::Box && (stringAngle == 90 || stringAngle == 270)) {
            newDocxTextBox(text, advance);
            return;
        }
    } else {
        const QVSize space = displaySpaceWidth(advance);
        // At exactly a quarter turn the frame's height is 0: the space size is then 1.
        const float s0 = angle == 180 ? space.width : space.height;
        const float s = std::max(1.0f, s0);
        const QVPDFCTMInfo& C = textCursor.ctmInfo;
        float dx = 0.0f, dy = 0.0f, h = 0.0f;
        switch (angle) {
        case 90:
            dx = T.bottomLeft.y - C.bottomLeft.y;
            dy = T.xBase - C.xBase;
            h = roundHalf(std::fabs(C.topLeft.x - T.bottomLeft.x));
            break;
        case 270:
            dx = C.bottomLeft.y - T.bottomLeft.y;
            dy = C.xBase - T.xBase;
            h = roundHalf(std::fabs(C.topLeft.x - T.bottomLeft.x));
            break;
        default: // 180
            dx = T.bottomLeft.x - C.bottomLeft.x;
            dy = T.yBase - C.yBase;
            h = roundHalf(std::fabs(C.topLeft.y - T.bottomLeft.y));
            break;
        }
        if (dy > kBoxLineTolerance) {
            if (T.topLeft.x >= box->displayX && dy < kBoxMaxLineStep) {
                QVDocxParagraph* paragraph = currentPage->cachedTextBoxNewParagraph();
                paragraph->pProperty = boxParagraphProperty(dy, T.topLeft.x - box->displayX);
                appendDocxTextBox(text, advance);
                return;
            }
        } else if (dy > -kBoxLineTolerance) {
            if (!(dx < -kBoxMaxStepBack * h) && dx < kBoxMaxSpaces * s) {
                const int n = static_cast<int>(std::floor(dx / s));
                appendDocxTextBox(n > 0 ? std::string(static_cast<size_t>(n), ' ') + text : text,
                                  advance);
                return;
            }
        }
        endTextBoxWritingIfNeed();
    }
    textCursor = mainTextCursor;
    usingDocxMainText(text, advance);
}

void QVDocxPDFPageParser::endTextBoxWritingIfNeed()
{
    if (currentPage == nullptr || !currentPage->isTextBoxWriting) {
        return;
    }
    QVDocxTextBoxInfo* info = currentPage->cachedTextBoxInfo;
    const float W = currentPage->cachedTextBoxWidthMax();
    const float H = currentPage->cachedTextBoxHeight();
    if (info != nullptr) {
        if (info->rotation == 180.0f) {
            info->displayWidth = W + kBoxWidthMargin;
            info->displayHeight = H;
        } else {
            info->displayWidth = H;
            info->displayHeight = W + kBoxWidthMargin;
        }
    }
    if (QVDocxParagraph* last = currentPage->cachedTextBoxLastParagraph()) {
        last->resolvePProperty();
    }
    auto* run = new QVDocxRunTextBox();
    run->setPdfScanIndex(static_cast<long>(currentPage->pdfScanIndexCounter++));
    run->isAnnotation = boxIsAnnotation;
    run->pdfAnnotationIndex = boxAnnotationIndex;
    run->formDepth = boxFormDepth;
    run->pageRotation = rotation;
    run->pictZIndex = currentPage->shapeIdCounter++;
    if (currentPage->cachedTextBoxParagraphArray != nullptr) {
        QVReleaseAndClear(run->paragraphs);
        run->paragraphs = currentPage->cachedTextBoxParagraphArray;
        currentPage->cachedTextBoxParagraphArray = nullptr;
    }
    run->setPictInfo(info);
    QVReleaseAndClear(currentPage->cachedTextBoxInfo);
    currentPage->allRunTextBoxArray->addObject(run);
    run->release();
    currentPage->isTextBoxWriting = false;
}

void QVDocxPDFPageParser::newDocxTextPath(const std::string& text, QVSize advance)
{
    const QVPDFCTMInfo info = ctmInfoAt(currentDisplayTextTransform());
    auto* path = new QVDocxTextPathInfo();
    path->displayWidth = info.fontSize.width;
    path->displayHeight = info.fontSize.height;
    path->displayX = info.topLeft.x;
    path->displayY = info.topLeft.y;
    path->filled = true;
    path->stroked = false;
    path->strokeweight = 1.0f;
    QVColor* fill = newColorOf(currentText->fillRGB);
    QVColor* stroke = newColorOf(currentText->strokeRGB);
    path->setFillcolor(fill);
    path->setStrokecolor(stroke);
    fill->release();
    stroke->release();
    path->fillOpacity = static_cast<float>(currentText->fillOpacity);
    path->rotation = info.rotation;
    path->flipX = false;
    path->flipY = false;
    path->rProperty = currentRProperty(0.0f);

    currentPage->isTextPathWriting = true;
    QVReleaseAndClear(currentPage->cachedTextPathInfo);
    currentPage->cachedTextPathInfo = path;
    QVReleaseAndClear(currentPage->cachedTextPathText);
    currentPage->cachedTextPathText = new QVString();
    pathFormDepth = currentText->formDepth;
    appendDocxTextPath(text, advance);
}

void QVDocxPDFPageParser::appendDocxTextPath(const std::string& text, QVSize advance)
{
    QVString* had = currentPage->cachedTextPathText;
    const char* bytes = had != nullptr ? had->UTF8String() : nullptr;
    QVString* joined =
        new QVString(-1, (std::string(bytes != nullptr ? bytes : "") + text).c_str());
    QVReleaseAndClear(currentPage->cachedTextPathText);
    currentPage->cachedTextPathText = joined;
    moveCursorPast(textCursor, advance);
}

void QVDocxPDFPageParser::usingDocxTextPath(const std::string& text, QVSize advance)
{
    const QVPDFCTMInfo T = ctmInfoAt(currentDisplayTextTransform());
    const QVPDFCTMInfo& C = textCursor.ctmInfo;
    QVDocxTextPathInfo* path = currentPage->cachedTextPathInfo;
    if (path != nullptr) {
        const float d =
            QVPDFTwoPointDirectionAngle(QVPoint{path->displayX, path->displayY}, T.topLeft);
        if (std::fabs(T.rotation - C.rotation) <= kPathTolerance &&
            std::fabs(T.rotation - d) <= kPathTolerance) {
            appendDocxTextPath(text, advance);
            return;
        }
    }
    endTextPathWritingIfNeed();
    textCursor = mainTextCursor;
    usingDocxMainText(text, advance);
}

void QVDocxPDFPageParser::endTextPathWritingIfNeed()
{
    if (currentPage == nullptr || !currentPage->isTextPathWriting) {
        return;
    }
    QVDocxTextPathInfo* info = currentPage->cachedTextPathInfo;
    if (info != nullptr) {
        const QVPoint S = {info->displayX, info->displayY};
        const QVPoint E = textCursor.ctmInfo.topLeft;
        const float L = std::hypot(E.x - S.x, E.y - S.y);
        info->displayWidth = L;
        info->displayX = S.x + (E.x - S.x) / 2.0f - L / 2.0f;
        info->displayY = S.y + (E.y - S.y) / 2.0f;
    }
    auto* run = new QVDocxRunTextPath();
    run->formDepth = pathFormDepth;
    run->setPdfScanIndex(static_cast<long>(currentPage->pdfScanIndexCounter++));
    run->pageRotation = rotation;
    run->pictZIndex = currentPage->shapeIdCounter++;
    run->setText(currentPage->cachedTextPathText);
    run->setPictInfo(info);
    if (info != nullptr) {
        run->rProperty = info->rProperty;
    }
    QVReleaseAndClear(currentPage->cachedTextPathText);
    QVReleaseAndClear(currentPage->cachedTextPathInfo);
    currentPage->allRunTextPathArray->addObject(run);
    run->release();
    currentPage->isTextPathWriting = false;
}

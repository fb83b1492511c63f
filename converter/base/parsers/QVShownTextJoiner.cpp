#include "converter/base/parsers/QVShownTextJoiner.h"

#include <algorithm>
#include <cmath>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVBidi.h"
#include "foundation/text/QVString.h"
#include "pdf/document/base/GString.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/paths/XPDFPathConversion.h"
#include "pdf/scan/state/GfxPath.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/scan/state/GfxSubpath.h"

namespace {

// The next code starts at the last code's position plus its advance, which the event hands on
// in single precision. Far below the smallest kerning step (a thousandth of the font size,
// against an advance near half of it), far above the rounding of that advance.
constexpr double kContinuationTolerance = 1e-5;

std::string copyOf(GString* s)
{
    return s != nullptr && s->getCString() != nullptr ? std::string(s->getCString(), s->getLength())
                                                      : std::string();
}

void rgbOf(GfxColorSpace* space, const GfxColor& color, int out[3])
{
    if (space == nullptr) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    GfxColor c = color;
    GfxRGB rgb{};
    space->getRGB(&c, &rgb);
    out[0] = rgb.r;
    out[1] = rgb.g;
    out[2] = rgb.b;
}

bool continues(double expected, double actual, double advance)
{
    return std::fabs(actual - expected) <= kContinuationTolerance * (std::fabs(advance) + 1e-4);
}

// Character spacing that moves each code on by this share of a word space or more separates
// words (ISO 32000-1, 9.3.2 and 9.4.4: what extraction reads as a blank is the gap, however it
// was made). A justified word space keeps more than two thirds of its width; letter spacing
// seldom reaches half of it.
constexpr double kWordGapShare = 0.6;

bool isBlankByte(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A blank code whose word and character spacing take its advance under this share of a word
// space leaves no gap a reader sees: a producer placing the glyphs around it wrote it as a
// means to move the pen, not as a word break.
constexpr double kLeastBlankShare = 0.25;

bool isHorizontal(const GfxState* state)
{
    return state->font != nullptr && state->font->getWMode() == 0 && state->fontSize != 0.0 &&
           state->horizScaling != 0.0;
}

// True when the character spacing alone leaves a word-wide gap after every code of the
// state's show-text operator (horizontal writing only; the gap runs the way the glyphs do).
bool spacingSeparatesWords(const GfxState* state, double blankWidth)
{
    if (!isHorizontal(state)) {
        return false;
    }
    // Both in units of the font size, so the horizontal scaling drops out.
    const double gap = state->charSpace / state->fontSize;
    return std::isfinite(gap) && gap >= kWordGapShare * blankWidth;
}

// True when a code's glyph ends where a string starts, within the rounding of the kerning
// steps that place glyphs one by one (a hundredth of an em).
bool endsWhereStringStarts(const GfxState* state, QVSize advance, double lineX, double lineY)
{
    const double em = std::fabs(state->fontSize * state->horizScaling);
    return std::fabs(state->lineX + advance.width - lineX) <= 0.01 * em &&
           std::fabs(state->lineY - lineY) <= 0.01 * em;
}

// True for a lone blank whose advance is too narrow to part words.
bool isNarrowBlank(const GfxState* state, const char* bytes, QVSize advance, double blankWidth)
{
    if (bytes[0] != ' ' || bytes[1] != '\0' || !isHorizontal(state)) {
        return false;
    }
    const double width = advance.width / (state->fontSize * state->horizScaling);
    return std::isfinite(width) && width < kLeastBlankShare * blankWidth;
}

// The character spacing after a code: part of its advance, though no glyph stands in it.
QVSize trailingSpacingOf(const GfxState* state)
{
    if (state->font != nullptr && state->font->getWMode() != 0) {
        return {0.0f, static_cast<float>(state->charSpace)};
    }
    return {static_cast<float>(state->charSpace * state->horizScaling), 0.0f};
}

// Whether two clip paths hold the same subpaths, as far as their conversion reads them.
bool isSameClipPath(GfxPath* a, GfxPath* b)
{
    if (a == nullptr || b == nullptr) {
        return a == b;
    }
    if (a->getNumSubpaths() != b->getNumSubpaths()) {
        return false;
    }
    for (int i = 0; i < a->getNumSubpaths(); ++i) {
        GfxSubpath* x = a->getSubpath(i);
        GfxSubpath* y = b->getSubpath(i);
        if (x->getNumPoints() != y->getNumPoints() || x->isClosed() != y->isClosed() ||
            x->clipType != y->clipType || !std::equal(x->clipCTM, x->clipCTM + 6, y->clipCTM)) {
            return false;
        }
        for (int j = 0; j < x->getNumPoints(); ++j) {
            if (x->getX(j) != y->getX(j) || x->getY(j) != y->getY(j) ||
                x->getCurve(j) != y->getCurve(j)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

QVShownText::~QVShownText()
{
    QVReleaseAndClear(clipPaths);
}

void QVShownText::copyStyleOf(const GfxState* constState)
{
    // The reader's accessors are not const; nothing below changes the state.
    GfxState* state = const_cast<GfxState*>(constState);
    fontSize = state->fontSize;
    render = state->render;
    rgbOf(state->fillColorSpace, state->fillColor, fillRGB);
    fillOpacity = state->fillOpacity;
    if (GfxFont* font = state->font) {
        hasFont = true;
        fontName = copyOf(font->getName());
        fontNameReplace = copyOf(font->getNameReplace());
        fontFlags = font->getFlags();
        fontAscent = static_cast<float>(font->getAscent());
        fontDescent = static_cast<float>(font->getDescent());
    }
}

QVShownTextJoiner::~QVShownTextJoiner()
{
    delete pending;
    forgetClipPaths();
}

QVArray* QVShownTextJoiner::clipPathsOf(const GfxState* state, int count)
{
    bool same = lastClipPaths != nullptr && lastClipSources.size() == static_cast<size_t>(count);
    for (int i = 0; same && i < count; ++i) {
        same = isSameClipPath(lastClipSources[static_cast<size_t>(i)], state->clipPathArray[i]);
    }
    if (!same) {
        forgetClipPaths();
        // The reader's path accessors are not const; nothing here changes the paths.
        GfxPath** paths = const_cast<GfxState*>(state)->clipPathArray;
        lastClipPaths = QVPathsFromGfxPaths(paths, count, 1);
        for (int i = 0; i < count; ++i) {
            lastClipSources.push_back(paths[i] != nullptr ? paths[i]->copy() : nullptr);
        }
    }
    return lastClipPaths != nullptr ? lastClipPaths->retain() : nullptr;
}

void QVShownTextJoiner::forgetClipPaths()
{
    QVReleaseAndClear(lastClipPaths);
    for (GfxPath* path : lastClipSources) {
        delete path;
    }
    lastClipSources.clear();
}

void QVShownTextJoiner::add(const GfxState* state, const QVString* text, QVSize advance)
{
    if (state == nullptr || text == nullptr) {
        return;
    }
    const char* bytes = const_cast<QVString*>(text)->UTF8String();
    if (bytes == nullptr || *bytes == '\0') {
        return;
    }
    if (pending != nullptr && pending->textObjectNumber == state->textObjectNumber &&
        pending->showTextNumber == state->showTextNumber && pendingFont == state->font &&
        continues(nextLineX, state->lineX, lastAdvance.width) &&
        continues(nextLineY, state->lineY, lastAdvance.height)) {
        const double blank = blankWidthOf(*pending);
        if (!isBlankByte(pending->text.back()) && !isBlankByte(*bytes) &&
            spacingSeparatesWords(state, blank)) {
            pending->text += ' ';
        }
        if (!isNarrowBlank(state, bytes, advance, blank)) {
            pending->text += bytes;
        }
        lastSpacing = trailingSpacingOf(state);
        pending->advance.width += advance.width;
        pending->advance.height += advance.height;
        pieceAdvance.width += advance.width;
        pieceAdvance.height += advance.height;
        nextLineX = state->lineX + advance.width;
        nextLineY = state->lineY + advance.height;
        lastAdvance = advance;
        return;
    }
    // Right-to-left letters drawn one by one from right to left (each glyph ends where the one
    // before it starts) join at the string's front, so that the string reads left to right as
    // every other one does and the lines' reordering finds it in visual order.
    if (pending != nullptr && pending->pieces.empty() &&
        pending->textObjectNumber == state->textObjectNumber &&
        pending->showTextNumber == state->showTextNumber && pendingFont == state->font &&
        isHorizontal(state) && advance.width > 0.0 &&
        endsWhereStringStarts(state, advance, pending->lineX, pending->lineY) &&
        QVBidi::hasRightToLeft(bytes) && QVBidi::hasRightToLeft(pending->text)) {
        pending->text.insert(0, bytes);
        pending->lineX = state->lineX;
        pending->lineY = state->lineY;
        for (int i = 0; i < 6; ++i) {
            pending->textMat[i] = state->textMat[i];
            pending->ctm[i] = state->ctm[i];
        }
        pending->advance.width += advance.width;
        pending->advance.height += advance.height;
        pieceAdvance.width += advance.width;
        pieceAdvance.height += advance.height;
        return;
    }
    if (stepsOnFromPending(state)) {
        closePiece();
        // A piece starts as a string does: its first code is kept whatever it is.
        pending->text += bytes;
        pieceLineX = state->lineX;
        pieceLineY = state->lineY;
        pieceAdvance = advance;
        lastSpacing = trailingSpacingOf(state);
        nextLineX = state->lineX + advance.width;
        nextLineY = state->lineY + advance.height;
        lastAdvance = advance;
        return;
    }
    flush();
    start(state, text, advance);
}

bool QVShownTextJoiner::stepsOnFromPending(const GfxState* state) const
{
    if (!joinsKerningSteps || pending == nullptr ||
        pending->pieces.size() + 1 >= kQVShownTextMostPieces ||
        pending->textObjectNumber != state->textObjectNumber ||
        pending->showTextNumber != state->showTextNumber || pendingFont != state->font ||
        !isHorizontal(state) || !continues(nextLineY, state->lineY, lastAdvance.height)) {
        return false;
    }
    // From the last glyph's end to the next one's start, in ems.
    const double step =
        (state->lineX - nextLineX + lastSpacing.width) / (state->fontSize * state->horizScaling);
    return std::isfinite(step) && std::fabs(step) <= kQVShownTextLargestJoinedStep;
}

void QVShownTextJoiner::closePiece()
{
    QVShownTextPiece piece;
    piece.textEnd = pending->text.size();
    piece.lineX = pieceLineX;
    piece.lineY = pieceLineY;
    piece.advance = {pieceAdvance.width - lastSpacing.width,
                     pieceAdvance.height - lastSpacing.height};
    pending->pieces.push_back(piece);
}

void QVShownTextJoiner::start(const GfxState* constState, const QVString* text, QVSize advance)
{
    // The reader's accessors are not const; nothing below changes the state.
    GfxState* state = const_cast<GfxState*>(constState);
    auto* shown = new QVShownText();
    shown->text = const_cast<QVString*>(text)->UTF8String();
    shown->advance = advance;
    for (int i = 0; i < 6; ++i) {
        shown->ctm[i] = state->ctm[i];
        shown->textMat[i] = state->textMat[i];
    }
    shown->lineX = state->lineX;
    shown->lineY = state->lineY;
    shown->copyStyleOf(state);
    shown->horizScaling = state->horizScaling;
    shown->render2 = state->render2;
    rgbOf(state->strokeColorSpace, state->strokeColor, shown->strokeRGB);
    shown->strokeOpacity = state->strokeOpacity;
    shown->formOpacity = state->formOpacity;
    shown->formDepth = state->formDepth;
    shown->drawingAnnotation = state->drawingAnnotation != 0;
    shown->annotationIndex = state->annotationIndex;
    shown->textObjectNumber = state->textObjectNumber;
    shown->showTextNumber = state->showTextNumber;
    if (GfxFont* font = state->font) {
        shown->fontFixedWidth = font->isFixedWidth();
        shown->fontNum = font->getID()->num;
        shown->fontGen = font->getID()->gen;
        shown->fontBlankSpaceWidth = font->getBlankSpaceWidth();
        const auto learned = learnedBlank.find({shown->fontNum, shown->fontGen});
        if (learned != learnedBlank.end() && learned->second < shown->fontBlankSpaceWidth) {
            shown->fontBlankSpaceWidth = learned->second;
        }
    }
    // The ring holds at most gfxClipPathRingSize paths, however many were saved.
    const int clips =
        state->clipPathCount < gfxClipPathRingSize ? state->clipPathCount : gfxClipPathRingSize;
    if (clips > 0) {
        shown->clipPaths = clipPathsOf(state, clips);
    }
    pending = shown;
    pendingFont = state->font;
    pieceLineX = state->lineX;
    pieceLineY = state->lineY;
    pieceAdvance = advance;
    lastSpacing = trailingSpacingOf(state);
    nextLineX = state->lineX + advance.width;
    nextLineY = state->lineY + advance.height;
    lastAdvance = advance;
}

void QVShownTextJoiner::flush()
{
    if (pending == nullptr) {
        return;
    }
    if (!pending->pieces.empty()) {
        closePiece();
    }
    // Taken off first: the sink may flush again (a graphics event it raises itself).
    QVShownText* shown = pending;
    pending = nullptr;
    pendingFont = nullptr;
    if (!shown->pieces.empty()) {
        // From the first piece's start to the last one's end.
        const QVShownTextPiece& last = shown->pieces.back();
        shown->advance = {static_cast<float>(last.lineX - shown->lineX) + last.advance.width,
                          static_cast<float>(last.lineY - shown->lineY) + last.advance.height};
    } else {
        // The string ends at its last glyph: the spacing after it belongs to no text.
        shown->advance.width -= lastSpacing.width;
        shown->advance.height -= lastSpacing.height;
    }
    if (sink) {
        sink(*shown);
    }
    delete shown;
}

void QVShownTextJoiner::reset()
{
    delete pending;
    pending = nullptr;
    pendingFont = nullptr;
    learnedBlank.clear();
    forgetClipPaths();
}

double QVShownTextJoiner::blankWidthOf(const QVShownText& text)
{
    if (text.fontBlankSpaceWidth >= 1e-5) {
        return text.fontBlankSpaceWidth;
    }
    return text.fontFixedWidth ? 1.0 : 0.5;
}

double QVShownTextJoiner::blankSpaceWidth(const QVShownText& text, double observed)
{
    double width = text.fontBlankSpaceWidth;
    const auto key = std::make_pair(text.fontNum, text.fontGen);
    const auto learned = learnedBlank.find(key);
    if (learned != learnedBlank.end() && learned->second < width) {
        width = learned->second;
    }
    if (width < 1e-5) {
        width = blankWidthOf(text);
    }
    if (std::isfinite(observed) && observed > 1e-5 && width > observed) {
        width = observed;
        learnedBlank[key] = width;
    }
    return width;
}

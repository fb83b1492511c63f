// The run property of a scanned text, the gluing of runs and the registration of run fonts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "converter/base/options/QVPDFOptions.h"
#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/GString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/state/GfxState.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParser.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/styles/QVExcelStyle.h"
#include "xlsx/styles/QVExcelStyleFont.h"

namespace {

// Smallest font size a run gets: smaller text would not be readable in a cell anyway.
constexpr double kMinRunFontSize = 3.0;
// Text with an alpha byte up to this is practically invisible; it is shown light grey.
constexpr int kInvisibleAlpha = 29;
constexpr int kInvisibleGrey = 230;
// Bytes at the end of the last run's text that the gluing rules look at, with room to spare.
constexpr long kTextEndBytes = 8;
// A run's text holds at least this many bytes before glued characters wait for it, so that its
// start, where currency symbols are looked for, is always in place.
constexpr long kMinBatchedTextBytes = 64;

bool isNonEmpty(QVString* s)
{
    return s != nullptr && s->byteLength() > 0;
}

// 0..255 of a 16.16 colour component, rounded; components outside 0..1 are clamped first.
int byteOfComponent(GfxColorComp c)
{
    const long long clamped = c < 0 ? 0 : (c > gfxColorComp1 ? gfxColorComp1 : c);
    return static_cast<int>((clamped * 255 + 0x8000) >> 16);
}

// The alpha byte of an opacity: its low 8 bits after truncation. Opacity outside 0..1 (or not
// a number) is brought into that range first so that the conversion to int is defined.
int alphaByteOf(double opacity)
{
    if (!(opacity > 0.0)) {
        opacity = 0.0;
    }
    if (opacity > 1.0) {
        opacity = 1.0;
    }
    return static_cast<int>(opacity * 255.0) & 0xFF;
}

// The bytes of a font name; empty for none.
std::string bytesOfName(GString* name)
{
    return name != nullptr ? std::string(name->getCString(), name->getLength()) : std::string();
}

} // namespace

const QVExcelPDFPageParser::FontNames& QVExcelPDFPageParser::resolveFontNames()
{
    GfxFont* font = state != nullptr ? state->font : nullptr;
    const std::string pdfBytes = font != nullptr ? bytesOfName(font->getName()) : std::string();
    const std::string replaceBytes =
        font != nullptr ? bytesOfName(font->getNameReplace()) : std::string();
    if (fontNames_.valid && fontNames_.pdfName == pdfBytes &&
        fontNames_.replaceName == replaceBytes) {
        return fontNames_;
    }

    // The font's own name, else the installed font chosen for it, else the default; the
    // property takes the chosen name only when it is installed.
    QVString* pdfName = font != nullptr ? QVStringFromGString(font->getName()) : nullptr;
    QVString* replaceName = font != nullptr ? QVStringFromGString(font->getNameReplace()) : nullptr;
    QVString* chosen = isNonEmpty(pdfName)       ? pdfName
                       : isNonEmpty(replaceName) ? replaceName
                                                 : QVExcelUtilities::defaultFontName();
    QVString* second = isNonEmpty(replaceName) ? replaceName : chosen;
    QVString* name = QVPDFFontUtilities::SystemFont_IsFontNameExist(chosen, true) ? chosen : second;
    name->retain();
    second->retain();
    QVReleaseAndClear(fontNames_.name);
    QVReleaseAndClear(fontNames_.second);
    fontNames_.name = name;
    fontNames_.second = second;
    fontNames_.namedBold = isNonEmpty(pdfName) && QVPDFFontUtilities::isBoldFontName(pdfName);
    fontNames_.namedItalic = isNonEmpty(pdfName) && QVPDFFontUtilities::isItalicFontName(pdfName);
    fontNames_.pdfName = pdfBytes;
    fontNames_.replaceName = replaceBytes;
    fontNames_.valid = true;
    return fontNames_;
}

QVExcelRunTextProperty* QVExcelPDFPageParser::currentRProperty()
{
    QVExcelRunTextProperty* property = new QVExcelRunTextProperty();
    if (state == nullptr) {
        return property;
    }
    GfxFont* font = state->font;
    float ascent = 0.0f, descent = 0.0f;
    fontMetrics(&ascent, &descent);
    const QVTransform t = currentDisplayTextTransform();

    const QVSize em =
        QVPDFTransformGetFontSize(t, static_cast<float>(state->fontSize), ascent, descent);
    double size = em.width;
    if (!std::isfinite(size) || size < kMinRunFontSize) {
        size = kMinRunFontSize;
    }
    property->fontSize = size;

    const FontNames& names = resolveFontNames();
    property->setFontName(names.name);
    property->setFamilyName(names.name);
    property->setReplaceFontName(names.second);

    const unsigned int flags = font != nullptr ? font->getFlags() : 0u;
    property->bold =
        names.namedBold || (flags & kFontFlagBold) != 0 || state->render == 2 || state->render == 6;

    // A slanted or distorted matrix draws italic glyphs whatever the font says.
    const float across = t.a + t.c;
    const float down = t.b + t.d;
    bool slanted = false;
    if (down != 0.0f) {
        const float ratio = std::fabs(across / down);
        slanted = ratio < 0.9f || ratio > 1.1f;
    } else {
        slanted = across != 0.0f;
    }
    property->italic = names.namedItalic || (flags & kFontFlagItalic) != 0 || slanted;

    GfxRGB rgb = {0, 0, 0};
    if (state->fillColorSpace != nullptr) {
        state->fillColorSpace->getRGB(&state->fillColor, &rgb);
    }
    const int alpha = alphaByteOf(state->fillOpacity);
    QVColor* color = alpha <= kInvisibleAlpha
                         ? new QVColor(kInvisibleGrey, kInvisibleGrey, kInvisibleGrey, 255)
                         : new QVColor(byteOfComponent(rgb.r), byteOfComponent(rgb.g),
                                       byteOfComponent(rgb.b), alpha);
    property->setColor(color);
    color->release();
    return property;
}

void QVExcelPDFPageParser::addToAllRunTextArray(QVExcelRunText* run, float wordSpace)
{
    if (run == nullptr) {
        return;
    }
    const RunDraft draft = {run->text,  run->runProperty, run->yBase,
                            run->xLeft, run->xRight,      run->Width};
    if (glueToLastRun(draft, wordSpace) == GlueOutcome::Append) {
        appendRun(run);
    }
    flushPendingGlue();
}

void QVExcelPDFPageParser::appendRun(QVExcelRunText* run)
{
    // The run that was last stops growing.
    flushPendingGlue();
    page->allRunTextArray->addObject(run);
}

void QVExcelPDFPageParser::appendToLastRun(QVExcelRunText* last, const char* bytes, long n)
{
    if (bytes == nullptr || n <= 0) {
        return;
    }
    if (pendingGlue_.run != last) {
        flushPendingGlue();
    }
    pendingGlue_.run = last;
    pendingGlue_.bytes.append(bytes, static_cast<size_t>(n));
    const int64_t inPlace = last->text->byteLength();
    if (inPlace < kMinBatchedTextBytes ||
        static_cast<int64_t>(pendingGlue_.bytes.size()) >= inPlace) {
        flushPendingGlue();
    }
}

void QVExcelPDFPageParser::flushPendingGlue()
{
    // Taken out first: a failed append must not leave a run behind that may be let go.
    PendingGlue waiting;
    std::swap(waiting, pendingGlue_);
    if (waiting.run != nullptr && !waiting.bytes.empty()) {
        waiting.run->text->appendChars(waiting.bytes.c_str(),
                                       static_cast<long>(waiting.bytes.size()));
    }
}

QVExcelPDFPageParser::GlueOutcome QVExcelPDFPageParser::glueToLastRun(const RunDraft& run,
                                                                      float wordSpace)
{
    if (page == nullptr || page->allRunTextArray == nullptr) {
        return GlueOutcome::Dropped;
    }
    QVArray* runs = page->allRunTextArray;
    const bool keepBlanks = formatStyle() == 1;
    QVExcelRunText* last =
        runs->count() > 0 ? dynamic_cast<QVExcelRunText*>(runs->lastObject()) : nullptr;

    // The rules read the start of the last run's text, which is in place, and its end, which may
    // still wait: then the end is read from its last bytes with what waits, made when first
    // asked for.
    std::optional<QVString> waitingEnd;
    auto endOfLast = [&]() -> QVString* {
        if (pendingGlue_.run != last || pendingGlue_.bytes.empty()) {
            return last->text;
        }
        if (!waitingEnd) {
            const std::string& waiting = pendingGlue_.bytes;
            const long waitingBytes = static_cast<long>(waiting.size());
            std::string end;
            if (waitingBytes < kTextEndBytes) {
                // Something waits only behind at least kMinBatchedTextBytes in place.
                const long inPlace = static_cast<long>(last->text->byteLength());
                const long fromText = std::min<long>(kTextEndBytes - waitingBytes, inPlace);
                if (fromText > 0) {
                    end.assign(last->text->UTF8String() + inPlace - fromText,
                               static_cast<size_t>(fromText));
                }
                end += waiting;
            } else {
                end = waiting.substr(static_cast<size_t>(waitingBytes - kTextEndBytes));
            }
            waitingEnd.emplace(static_cast<long>(end.size()), end.c_str());
        }
        return &*waitingEnd;
    };

    bool continueChar = false;
    bool continueWord = false;
    float ws = wordSpace;
    if (!(ws >= 1.0f)) {
        ws = 1.0f;
    }
    if (last != nullptr) {
        const float dy = run.yBase - last->yBase;
        const float dx = run.xLeft - last->xRight;
        const float dxw = dx - ws;
        const bool sameLook = run.property->isEqualToRPr(last->runProperty);
        if (std::fabs(dy) < 1.0f) {
            if (std::fabs(dx) < 1.0f) {
                continueChar = sameLook;
            } else if (std::fabs(dxw) < ws && sameLook) {
                // Underscores glue to underscores only: a blank line drawn beside a word stays
                // apart from it.
                const bool blanksOnly = run.text->isAllThisChar(' ');
                const bool lastEndsBlank = endOfLast()->hasSuffix(" ");
                const bool underscores = run.text->isAllThisChar('_');
                const bool lastEndsUnderscore = endOfLast()->hasSuffix("_");
                continueWord = !blanksOnly && !lastEndsBlank && underscores == lastEndsUnderscore;
            }
        }
        if (continueChar && !keepBlanks) {
            // Blanks separate what the sheet should keep apart: numbers from what follows,
            // currency amounts from each other.
            if (run.text->isOnlyWhitespace()) {
                if (last->text->hasPrefixCurrencySymbol() != nullptr) {
                    continueChar = true;
                } else if (endOfLast()->isEndsWithNumberAndWhitespace()) {
                    continueChar = false;
                } else {
                    continueChar = !endOfLast()->isEndsWithWhitespace();
                }
            } else if (run.text->isDigit_ASCII()) {
                continueChar = !endOfLast()->isEndsWithWhitespace();
            } else if (run.text->hasPrefixCurrencySymbol() != nullptr &&
                       last->text->hasPrefixCurrencySymbol() != nullptr) {
                continueChar = run.text->length() == 1;
            }
        }
    }

    // Where the glued text starts, for the parting at rules drawn later.
    auto gluedLength = [&]() {
        return static_cast<long>(last->text->byteLength()) +
               (pendingGlue_.run == last ? static_cast<long>(pendingGlue_.bytes.size()) : 0);
    };
    if (continueWord) {
        joins_.add(last, gluedLength() + 1, true, last->xRight, run.xLeft);
        appendToLastRun(last, " ", 1);
        appendToLastRun(last, run.text->UTF8String(), static_cast<long>(run.text->byteLength()));
        last->Width += ws + run.width;
        last->xRight = run.xRight;
        return GlueOutcome::Glued;
    }
    if (continueChar) {
        joins_.add(last, gluedLength(), false, last->xRight, run.xLeft);
        appendToLastRun(last, run.text->UTF8String(), static_cast<long>(run.text->byteLength()));
        last->Width += run.width;
        last->xRight = run.xRight;
        return GlueOutcome::Glued;
    }
    if (!keepBlanks && run.text->isOnlyWhitespace()) {
        return GlueOutcome::Dropped;
    }
    return GlueOutcome::Append;
}

void QVExcelPDFPageParser::collectRunFont(QVExcelRunTextProperty* property)
{
    if (property == nullptr || document == nullptr || document->style() == nullptr) {
        return;
    }
    const char* name = isNonEmpty(property->fontName) ? property->fontName->UTF8String() : nullptr;
    const QVExcel_Font record = QVExcelUtilities::makeExcelFont(
        property->fontSize, name != nullptr ? name : QVExcelUtilities::defaultFontNameChars(),
        property->bold, property->italic);

    // The styles search their whole font list under a lock: an exact repeat of the last look
    // (the usual case, text after text in one font) is not offered again.
    RegisteredLook look;
    look.valid = true;
    look.name = record.name;
    look.size = record.size;
    look.bold = record.bold != 0;
    look.italic = record.italic != 0;
    look.hasColor = property->color != nullptr;
    if (look.hasColor) {
        std::memcpy(look.color, property->color->components, sizeof look.color);
    }
    if (registered_.valid && registered_.name == look.name && registered_.size == look.size &&
        registered_.bold == look.bold && registered_.italic == look.italic &&
        registered_.hasColor == look.hasColor &&
        std::memcmp(registered_.color, look.color, sizeof look.color) == 0) {
        return;
    }

    QVExcelStyleFont* font = new QVExcelStyleFont(record, property->color);
    document->style()->collectStyleFonts(font);
    font->release();
    registered_ = look;
}

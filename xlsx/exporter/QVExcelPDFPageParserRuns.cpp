// The run property of a scanned text, the gluing of runs and the registration of run fonts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVShownTextJoiner.h"
#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/exporter/QVExcelPDFPageParser.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/styles/QVExcelStyle.h"
#include "xlsx/styles/QVExcelStyleFont.h"

namespace {

// Bytes at the end of the last run's text that the gluing rules look at, with room to spare.
constexpr long kTextEndBytes = 8;
// A run's text holds at least this many bytes before glued characters wait for it, so that its
// start, where currency symbols are looked for, is always in place.
constexpr long kMinBatchedTextBytes = 64;

bool isNonEmpty(QVString* s)
{
    return s != nullptr && s->byteLength() > 0;
}

} // namespace

QVExcelRunTextProperty* QVExcelPDFPageParser::currentRProperty()
{
    QVExcelRunTextProperty* property = new QVExcelRunTextProperty();
    if (state == nullptr) {
        return property;
    }
    QVShownText shown;
    shown.copyStyleOf(state);
    const QVShownTextStyle& style = styler_.styleOf(shown, currentDisplayTextTransform());
    property->fontSize = style.fontSize;
    property->setFontName(style.faceName);
    property->setFamilyName(style.faceName);
    property->setReplaceFontName(style.replacementName);
    property->bold = style.bold;
    property->italic = style.italic;
    QVColor* color = new QVColor(style.red, style.green, style.blue, style.alpha);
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

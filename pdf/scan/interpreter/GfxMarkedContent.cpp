// Marked content: optional-content sections switch the visibility of what they enclose, and a
// "Span" with an "ActualText" entry replaces the text of the glyphs it encloses by its own
// (ISO 32000-1, 14.9.4). Other tags are only tracked so that "EMC" closes the right section.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/core/QVLog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GList.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/maps/PDFDocEncoding.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/OptionalContent.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/interpreter/GfxResources.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// The advance, in ems, of a span's text whose glyphs take no room.
constexpr double kTokenAdvance = 0.01;

void printTag(const char* label, Object args[], int numArgs)
{
    std::printf("  %s: %s ", label, args[0].getName());
    if (numArgs == 2) {
        args[1].print(stdout);
    }
    std::printf("\n");
    std::fflush(stdout);
}

} // namespace

void Gfx::opBeginMarkedContent(Object args[], int numArgs)
{
    QV_LOG("opBeginMarkedContent(%s)", args[0].getName());
    if (printCommands) {
        printTag("marked content", args, numArgs);
    }
    const char* tag = args[0].getName();
    GfxMarkedContentKind kind = gfxMCOther;
    if (numArgs == 2 && !std::strcmp(tag, "OC") && args[1].isName()) {
        Object ocObj;
        if (resourceStack->lookupPropertiesNF(args[1].getName(), &ocObj)) {
            OptionalContent* oc = documentRef ? documentRef->getOptionalContent() : nullptr;
            int visible = 1;
            if (oc && oc->evalOCObject(&ocObj, &visible)) {
                // Nested sections: content shows only while every enclosing one is visible, so
                // a visible inner group cannot bring back what an outer one hides.
                contentVisible = contentVisible && visible ? 1 : 0;
            }
            kind = gfxMCOptionalContent;
        }
        ocObj.free();
    } else if (numArgs == 2 && !std::strcmp(tag, "Span") && args[1].isDict()) {
        Object actualTextObj;
        args[1].dictLookup("ActualText", &actualTextObj);
        // The outermost span wins: an inner one's glyphs are already the outer one's. Hidden
        // text has no replacement, and nothing shown inside it can become visible.
        if (actualTextObj.isString() && !actualText && contentVisible) {
            int length = 0;
            Unicode* values = decodePDFTextString(actualTextObj.getString(), &length);
            GfxActualTextSpan* span = new GfxActualTextSpan;
            if (values && length > 0) {
                // No more text than one string may show.
                const long long kept = std::min<long long>(length, pageLimits.codesPerString);
                span->text.assign(values, values + kept);
            }
            gfree(values);
            span->openRun = runDepth;
            actualText = span;
            kind = gfxMCActualText;
        }
        actualTextObj.free();
    }
    markedContentEntry* entry = new markedContentEntry;
    entry->kind = kind;
    entry->contentVisible = contentVisible;
    markedContentStack->append(entry);
}

void Gfx::opEndMarkedContent(Object[], int)
{
    QV_LOG("opEndMarkedContent()");
    if (markedContentStack->getLength() == 0) {
        error(errSyntaxWarning, getPos(), "Mismatched EMC operator");
        return;
    }
    closeMarkedContent();
}

void Gfx::closeMarkedContent()
{
    const int n = markedContentStack->getLength();
    markedContentEntry* entry = static_cast<markedContentEntry*>(markedContentStack->del(n - 1));
    if (entry->kind == gfxMCOptionalContent) {
        contentVisible =
            n > 1 ? static_cast<markedContentEntry*>(markedContentStack->get(n - 2))->contentVisible
                  : 1;
    } else if (entry->kind == gfxMCActualText) {
        reportActualText(true);
    }
    delete entry;
}

GfxActualTextSpan::~GfxActualTextSpan()
{
    delete first;
}

void Gfx::coverByActualText(double dx, double dy)
{
    GfxActualTextSpan* span = actualText;
    if (span->reported) {
        return;
    }
    if (!span->first) {
        span->first = state->copy(0);
        span->firstTextObject = textObjectCount;
        span->firstShow = showTextCount;
        span->firstRun = runDepth;
        span->vertical = state->font && state->font->getWMode();
    } else if (std::memcmp(span->first->textMat, state->textMat, sizeof(state->textMat)) != 0) {
        span->sameMatrix = false;
    }
    span->sumDx += dx;
    span->sumDy += dy;
    span->widestDx = std::max(span->widestDx, dx);
    // Where the pen stands after this glyph (the caller shifts the line by dx, dy next).
    span->endLineX = state->lineX + dx;
    span->endLineY = state->lineY + dy;
}

void Gfx::reportActualText(bool close)
{
    GfxActualTextSpan* span = actualText;
    if (!span->reported && !span->text.empty()) {
        const long long length = static_cast<long long>(span->text.size());
        textCostSpent += pageLimits.textCostPerString + length;
        if (textCostSpent > pageLimits.textCost) {
            endPageOverLimit(GfxPageBudget::text,
                             "after " + std::to_string(textCodesShown) + " text codes in " +
                                 std::to_string(textStringsShown) + " strings",
                             "text budget");
        } else if (span->first) {
            // From the first glyph's start to where the last one left the pen: kerning inside
            // the span counts; a span whose glyphs moved to another line adds their advances.
            double dx = span->sumDx, dy = span->sumDy;
            if (span->sameMatrix) {
                dx = span->endLineX - span->first->lineX;
                dy = span->endLineY - span->first->lineY;
            }
            if (span->vertical) {
                dx = span->widestDx;
            }
            // Glyphs that take no room (codes the font gives no width) still stand for text:
            // it keeps its place with a token advance, as the receiver drops motionless text.
            if (dx <= 0.0 && dy == 0.0) {
                dx = kTokenAdvance * span->first->fontSize;
            }
            sendTextRun(span->first, span->text.data(), static_cast<int>(length), dx, dy,
                        span->firstTextObject, span->firstShow);
        } else {
            // No glyph: the text stands at the current point, with a token advance.
            sendTextRun(state, span->text.data(), static_cast<int>(length), 1.0, 0.0,
                        textObjectCount, showTextCount);
        }
    }
    span->reported = true;
    // The first glyph's font may belong to a run that ends now.
    delete span->first;
    span->first = nullptr;
    if (close) {
        delete span;
        actualText = nullptr;
    }
}

void Gfx::opMarkPoint(Object args[], int numArgs)
{
    QV_LOG("opMarkPoint(%s)", args[0].getName());
    if (printCommands) {
        printTag("mark point", args, numArgs);
    }
}

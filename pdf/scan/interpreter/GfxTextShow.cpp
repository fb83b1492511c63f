// The text-showing operators. Every character code of a shown string becomes one text run for
// the scanner, sent with the state as it stands before the code's displacement is applied,
// unless an ActualText span replaces the text of its glyphs; nothing is drawn. A consumer that
// asks also gets one glyph event per code and has the procedures of Type 3 glyphs run.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Array.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxCIDFont.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// Room for the Unicode values of one character code.
constexpr int kMaxUnicodePerCode = 8;
// The operator counter grows with the shown bytes; it stays far below the int range.
constexpr long long kMaxOpCounter = 1000000000LL;

// The user-space point of the text-space point (x, y) under the state's text matrix.
void textToUser(GfxState* state, double x, double y, double* ux, double* uy)
{
    const double* m = state->textMat;
    *ux = m[0] * x + m[2] * y + m[4];
    *uy = m[1] * x + m[3] * y + m[5];
}

// The previous code's advance is kept in single precision; a hostile width past its range is
// clamped instead of converted out of range.
float advanceAsFloat(double w)
{
    return static_cast<float>(
        std::clamp(w, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

} // namespace

void Gfx::countShowText()
{
    // Saturates: the count only groups runs, and a hostile stream must not overflow it.
    if (showTextCount < 2147483647) {
        ++showTextCount;
    }
}

void Gfx::opShowText(Object args[], int)
{
    QV_LOG("opShowText()");
    countShowText();
    if (!state->font) {
        error(errSyntaxError, getPos(), "No font in show");
        return;
    }
    if (contentVisible) {
        doShowText(args[0].getString());
    }
}

void Gfx::opMoveShowText(Object args[], int)
{
    QV_LOG("opMoveShowText()");
    countShowText();
    if (!state->font) {
        error(errSyntaxError, getPos(), "No font in move/show");
        return;
    }
    moveToNextLine();
    if (contentVisible) {
        doShowText(args[0].getString());
    }
}

void Gfx::opMoveSetShowText(Object args[], int)
{
    QV_LOG("opMoveSetShowText()");
    countShowText();
    if (!state->font) {
        error(errSyntaxError, getPos(), "No font in move/set/show");
        return;
    }
    state->wordSpace = args[0].getNum();
    state->charSpace = args[1].getNum();
    moveToNextLine();
    if (contentVisible) {
        doShowText(args[2].getString());
    }
}

void Gfx::opShowSpaceText(Object args[], int)
{
    QV_LOG("opShowSpaceText()");
    countShowText();
    if (!state->font) {
        error(errSyntaxError, getPos(), "No font in show/space");
        return;
    }
    Array* a = args[0].getArray();
    if (!contentVisible) {
        // Hidden: the elements are only fetched (and released), nothing moves.
        for (int i = 0; i < a->getLength(); ++i) {
            Object obj;
            a->get(i, &obj);
            obj.free();
        }
        return;
    }
    const int wMode = state->font->getWMode();
    for (int i = 0; i < a->getLength(); ++i) {
        Object obj;
        a->get(i, &obj);
        if (obj.isNum()) {
            // Adjustments are in thousandths of text space, against the writing direction.
            const double t = -obj.getNum() * 0.001 * state->fontSize;
            if (wMode) {
                state->textShift(0, t);
            } else {
                state->textShift(t * state->horizScaling, 0);
            }
        } else if (obj.isString()) {
            doShowText(obj.getString());
        } else {
            error(errSyntaxError, getPos(), "Element of show/space array must be number or string");
        }
        obj.free();
        if (checkAbort()) {
            break;
        }
    }
}

void Gfx::doShowText(GString* s)
{
    const bool logging = QVLogIsEnabled();
    if (logging) {
        QVLog("doShowText()===>");
    }
    GfxFont* font = state->font;
    if (!font) {
        if (logging) {
            QVLog("doShowText()===>Error, no Font, End\n");
        }
        return;
    }
    const int wMode = font->getWMode();

    // Text filled with a pattern is reported as clip-mode text, then the pattern fills the
    // area the string covers.
    const bool patternText = (state->render & 1) == 0 && state->fillColorSpace &&
                             state->fillColorSpace->getMode() == csPattern;
    double startX = 0, startY = 0;
    if (patternText) {
        saveState();
        state->render = (state->render & 2) == 0 ? 7 : 5;
        textToUser(state, state->lineX, state->lineY + state->rise, &startX, &startY);
    }

    const char* p = s->getCString();
    const int length = s->getLength();
    int left = length;
    float previousW = 0;
    if (length > 0) {
        textCostSpent += pageLimits.textCostPerString;
    }
    long long codesInString = 0;
    while (left > 0) {
        // Counted code by code: the string of one operator may hold millions of codes.
        if (++codesInString > pageLimits.codesPerString) {
            endPageOverLimit(GfxPageBudget::stringCodes,
                             "after " + std::to_string(pageLimits.codesPerString) +
                                 " text codes in one string",
                             "budget of one string");
            break;
        }
        if (++textCostSpent > pageLimits.textCost) {
            endPageOverLimit(GfxPageBudget::text,
                             "after " + std::to_string(textCodesShown) + " text codes in " +
                                 std::to_string(textStringsShown) + " strings",
                             "text budget");
            break;
        }
        ++textCodesShown;
        textStringsShown += codesInString == 1 ? 1 : 0;
        CharCode code = 0;
        Unicode u[kMaxUnicodePerCode];
        int uLen = 0;
        double dx0 = 0, dy0 = 0, originX = 0, originY = 0;
        int n = font->getNextChar(p, left, &code, u, kMaxUnicodePerCode, &uLen, &dx0, &dy0,
                                  &originX, &originY);
        // Every code moves on by at least one byte and never past the string's end, whatever
        // the font answers.
        n = std::clamp(n, 1, left);
        uLen = std::clamp(uLen, 0, kMaxUnicodePerCode);

        double w;
        if (uLen >= 1) {
            w = dx0;
        } else {
            if (logging) {
                QVLog("Error, getNextChar uLen < 1, dx:%f, dy:%f", dx0, dy0);
            }
            // A code without text still takes room: the previous code's advance, else a
            // typical one for the font.
            if (previousW > 0) {
                w = previousW;
            } else {
                w = font->isFixedWidth() ? 1.0 : 0.5;
            }
            dy0 = 0;
        }

        const double fs = state->fontSize;
        const double spacing =
            state->charSpace +
            (n == 1 && static_cast<unsigned char>(p[0]) == 32 ? state->wordSpace : 0.0);
        double dx, dy;
        if (wMode) {
            dx = w * fs;
            dy = dy0 * fs + spacing;
        } else {
            dx = (w * fs + spacing) * state->horizScaling;
            dy = dy0 * fs;
        }

        const int used = length - left;
        if (logging) {
            QVLog("sendCallback_didScanText2(%d/%d)", used, length);
        }
        if (actualText) {
            coverByActualText(dx, dy);
        } else {
            sendCallback_didScanText(state, u, uLen, dx, dy);
        }
        if (logging) {
            QVLog("sendCallback_didScanText2(%d/%d)-End", used, length);
        }
        if (consumer && (consumerWants.glyphs || consumerWants.type3Glyphs)) {
            reportGlyph(font, p, n, code, dx, dy);
        }
        state->textShift(dx, dy);
        p += n;
        left -= n;
        previousW = advanceAsFloat(w);
        if (logging) {
            QVLog("====================================\n\n\n\n");
        }
    }

    if (patternText) {
        // The clip covers the string from its start to its end on the text line (rise
        // included), widened by twice the font's size in user space.
        double endX, endY;
        textToUser(state, state->lineX, state->lineY + state->rise, &endX, &endY);
        const double fs = state->fontSize;
        const double* m = state->textMat;
        const double mx = std::max(std::fabs(m[0] * fs), std::fabs(m[2] * fs));
        const double my = std::max(std::fabs(m[1] * fs), std::fabs(m[3] * fs));
        const double rx1 = std::min(startX, endX) - 2 * mx, ry1 = std::min(startY, endY) - 2 * my;
        const double rx2 = std::max(startX, endX) + 2 * mx, ry2 = std::max(startY, endY) + 2 * my;
        state->clipToRect(rx1, ry1, rx2, ry2);
        if (consumer) {
            // A drawing consumer clips to the same box; the path in force is kept.
            GfxPath* keep = state->path->copy();
            state->clearPath();
            state->moveTo(rx1, ry1);
            state->lineTo(rx2, ry1);
            state->lineTo(rx2, ry2);
            state->lineTo(rx1, ry2);
            state->closePath();
            notifyClip(clipNormal);
            state->setPath(keep);
        }
        state->render = 0;
        doPatternText();
        restoreState();
    }

    opCounter = static_cast<int>(
        std::min<long long>(static_cast<long long>(opCounter) + 10LL * length, kMaxOpCounter));
    if (logging) {
        QVLog("doShowText===>End\n");
    }
}

void Gfx::reportGlyph(GfxFont* font, const char* bytes, int n, unsigned int cid, double dx,
                      double dy)
{
    if (checkAbort()) {
        return;
    }
    GfxGlyph g;
    g.code = 0;
    g.codeBytes = std::min(n, 4);
    for (int i = 0; i < g.codeBytes; ++i) {
        g.code = (g.code << 8) | static_cast<unsigned char>(bytes[i]);
    }
    g.cid = cid;
    g.gid = -1;
    if (font->isCIDFont()) {
        GfxCIDFont* cidFont = static_cast<GfxCIDFont*>(font);
        const int* map = cidFont->getCIDToGID();
        if (map && cid < static_cast<unsigned int>(cidFont->getCIDToGIDLen())) {
            g.gid = map[cid];
        }
    } else {
        g.cid = g.code;
    }
    std::memcpy(g.textMat, state->textMat, sizeof(g.textMat));
    std::memcpy(g.ctm, state->ctm, sizeof(g.ctm));
    g.render = state->render;
    g.x = state->lineX;
    g.y = state->lineY + state->rise;
    g.dx = dx;
    g.dy = dy;
    if (consumerWants.glyphs) {
        consumer->didShowGlyph(state, font, g);
    }
    if (consumerWants.type3Glyphs && font->getType() == GfxFontType::Type3 && g.render != 3 &&
        g.render != 7) {
        doType3Glyph(font, g, g.code);
    }
}

void Gfx::doType3Glyph(GfxFont* font, const GfxGlyph& g, unsigned int code)
{
    Gfx8BitFont* type3 = static_cast<Gfx8BitFont*>(font);
    Object proc;
    type3->getCharProc(static_cast<int>(code & 0xff), &proc);
    if (!proc.isStream()) {
        proc.free();
        return;
    }
    // A glyph drawing itself (through text in its own procedure) is skipped like a form that
    // draws itself; the page's budget of content runs bounds the rest.
    OpenForm self = {{-1, -1}, proc.getStream(), false};
    for (const OpenForm& open : openForms) {
        if (open.str == self.str) {
            proc.free();
            return;
        }
    }
    if (!countContentRun(self)) {
        proc.free();
        return;
    }
    GfxState* oldState = saveStateStack();
    bool pushed = false;
    try {
        // Glyph space to user space: the font matrix, the font size with the horizontal
        // scaling, the glyph's place on the line, then the text matrix.
        const double* fm = font->getFontMatrix();
        const double fs = state->fontSize;
        const double th = state->horizScaling;
        const double* tm = state->textMat;
        const double s[6] = {fm[0] * fs * th,       fm[1] * fs,      fm[2] * fs * th, fm[3] * fs,
                             fm[4] * fs * th + g.x, fm[5] * fs + g.y};
        const double m[6] = {
            s[0] * tm[0] + s[1] * tm[2],         s[0] * tm[1] + s[1] * tm[3],
            s[2] * tm[0] + s[3] * tm[2],         s[2] * tm[1] + s[3] * tm[3],
            s[4] * tm[0] + s[5] * tm[2] + tm[4], s[4] * tm[1] + s[5] * tm[3] + tm[5]};
        state->concatCTM(m[0], m[1], m[2], m[3], m[4], m[5]);
        state->clearPath();
        if (consumer->beginType3Glyph(state, font, g)) {
            pushResources(type3->getResources());
            pushOpenForm(self);
            pushed = true;
            ++formDepth;
            display(&proc, 0);
            --formDepth;
            popOpenForm();
            popResources();
            pushed = false;
            consumer->endType3Glyph(state);
        }
    } catch (...) {
        if (pushed) {
            --formDepth;
            popOpenForm();
            popResources();
        }
        restoreStateStack(oldState);
        proc.free();
        throw;
    }
    restoreStateStack(oldState);
    proc.free();
}

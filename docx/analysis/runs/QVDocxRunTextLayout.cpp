// The text run's layout operations: duplicate and blank tests, blanks added or split off
// behind, and the finders and collectors over arrays of runs (shared with the tool's runs).
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/runs/QVRunTextLayout.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"

template <> struct QVRunTextFields<QVDocxRunText> {
    static QVPDFCTMInfo& geometry(QVDocxRunText* run) { return run->ctmInfo; }
    static QVString* text(QVDocxRunText* run) { return run->Text; }
    static float& initialSpaceWidth(QVDocxRunText* run) { return run->initialSpaceWidth; }
    static bool startsWithWhitespace(QVDocxRunText* run) { return run->startsWithWhitespace; }
    static bool endsWithWhitespace(QVDocxRunText* run) { return run->endsWithWhitespace; }
    static int64_t textScanIndex(QVDocxRunText* run) { return run->textScanIndex; }
    static void setTextScan(QVDocxRunText* run, int64_t index)
    {
        run->textScanIndex = index;
        run->textScanLength = 1;
    }
    static QVDocxRunText* splitBlankBehind(QVDocxRunText* run)
    {
        bool moved = false;
        return run->splitBankSpaceRunTextBehind(&moved);
    }
};

using Layout = QVRunTextLayout<QVDocxRunText>;

namespace {

// printf-style text in a string ("C" numbers: the engine never sets a locale).
__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string out;
    if (needed > 0) {
        out.assign(static_cast<size_t>(needed) + 1, '\0');
        std::vsnprintf(out.data(), out.size(), format, again);
        out.resize(static_cast<size_t>(needed));
    }
    va_end(again);
    return out;
}

} // namespace

const char* QVDocxRunText::descriptionN(int)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    const QVPDFCTMInfo& g = ctmInfo;
    const std::string frame = formatted("{{%g, %g}, {%g, %g}}", g.frame.origin.x, g.frame.origin.y,
                                        g.frame.size.width, g.frame.size.height);
    const char* text = QVString::CharsOf(Text);
    description_ = formatted(
        "[pdfScanIndex:%lld~%lld][textScanIndex:%lld~%lld][pdfAnnotationIndex:%d]"
        "[ShowTextIndex:%d][yBase:%0.2f][bottomLeft:{%g, %g}][xRight:%f][frame:%s]"
        "[fontSize:{%g, %g}][textWidth=%f][spaceWidth=%f][insideSpacing=%f][Text=%s]"
        "[rProperty.sz=%f][rProperty.font:%s][rProperty.scrpit=%d]"
        "[rProperty.strikethrough=%d][rProperty.font.spacing:%f]",
        static_cast<long long>(pdfScanIndex), static_cast<long long>(pdfScanIndex + pdfScanLength),
        static_cast<long long>(textScanIndex),
        static_cast<long long>(textScanIndex + textScanLength), pdfAnnotationIndex, ShowTextIndex,
        g.yBase, g.bottomLeft.x, g.bottomLeft.y, g.xRight, frame.c_str(), g.fontSize.width,
        g.fontSize.height, textWidth, spaceWidth, insideSpacing, text != nullptr ? text : "",
        rProperty.fontSize, rProperty.fontName, rProperty.script, rProperty.strike,
        rProperty.characterSpacing);
    return description_.c_str();
}

bool QVDocxRunText::isDuplicateRunText(QVDocxRunText* other)
{
    return Layout::isDuplicate(this, other);
}

bool QVDocxRunText::isBankSpaceRunText()
{
    return Layout::isBlank(this);
}

float QVDocxRunText::addBlankSpaceTextBehind()
{
    return Layout::addBlankSpaceTextBehind(this);
}

float QVDocxRunText::doubleBottomLine()
{
    return Layout::doubleBottomLine(this);
}

QVDocxRunText* QVDocxRunText::splitBankSpaceRunTextBehind(bool* moved)
{
    if (pdfScanLength <= 1) {
        // One scan position leaves no room in the scan order for a separate blank run.
        return nullptr;
    }
    bool taken = false;
    if (Text->isEndsWithWhitespace()) {
        const int64_t length = Text->length();
        if (length > 0) {
            insideSpacing -= insideSpacing / static_cast<float>(length);
        }
        // White space is one byte, so the text without it ends one byte earlier.
        QVString shorter(static_cast<long>(Text->byteLength() - 1), QVString::CharsOf(Text));
        setRunText(&shorter);
        textWidth -= spaceWidth;
        ctmInfo.frame.size.width = textWidth;
        ctmInfo.xRight = ctmInfo.xLeft + textWidth;
        pdfScanLength = (pdfScanLength > 2 ? pdfScanLength : 2) - 1;
        taken = true;
    }
    if (moved != nullptr) {
        *moved = taken;
    }

    auto* blank = new QVDocxRunText();
    const float space = spaceWidth;
    const QVRect& frame = ctmInfo.frame;
    const float right = frame.origin.x + frame.size.width;
    const float top = frame.origin.y;
    blank->rProperty = rProperty;
    blank->rProperty.characterSpacing = 0.0f;
    blank->isOCR = isOCR;
    blank->isOCRCJK = isOCRCJK;
    blank->isAnnotation = isAnnotation;
    blank->pdfAnnotationIndex = pdfAnnotationIndex;
    blank->formDepth = formDepth;
    blank->setPdfScanIndex(pdfScanIndex + pdfScanLength);
    blank->pdfScanLength = 1;
    blank->beginTextIndex = beginTextIndex;
    blank->ShowTextIndex = ShowTextIndex;
    blank->ctmInfo =
        QVPDFCTMInfo_SetUprightFrame(ctmInfo, {{right, top}, {space, frame.size.height}});
    blank->textWidth = space;
    blank->spaceWidth = space;
    blank->setRunTextChars(" ");
    return blank;
}

void QVDocxRunText::UpdateRunTextArrayPDFScanIndex(QVArray* runs)
{
    Layout::updateTextScanIndex(runs);
}

QVRect QVDocxRunText::FrameOfRunTextArray(QVArray* runs)
{
    return Layout::frameOf(runs);
}

QVDocxRunText* QVDocxRunText::FindBottomAfterRunText(QVArray* runs)
{
    return Layout::findBottomAfter(runs);
}

QVDocxRunText* QVDocxRunText::FindMinBaseLineRunText(QVArray* runs)
{
    return Layout::findMinBaseLine(runs);
}

QVArray* QVDocxRunText::CollectSameBaseLineRunTexts(QVArray* runs)
{
    return Layout::collectSameBaseLine(runs);
}

QVArray* QVDocxRunText::FindSameAnnotionRunText(QVArray* runs)
{
    return Layout::findSameAnnotation(runs);
}

QVArray* QVDocxRunText::FindGroupSameAnnotionRunText(QVArray* runs)
{
    return Layout::groupSameAnnotation(runs);
}

QVArray* QVDocxRunText::CollectTextBoxRunTexts(QVArray* runs)
{
    return Layout::collectTextBox(runs);
}

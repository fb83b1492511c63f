// The tool's text-run layout operations: blanks added in front or behind, the trimmed frame,
// and the finders and collectors shared with the page model's runs.
#include <cmath>

#include "docx/analysis/runs/QVRunTextLayout.h"
#include "docx/writers/text2docx/QVText2DocxRunText.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"

template <> struct QVRunTextFields<QVText2DocxRunText> {
    static QVPDFCTMInfo& geometry(QVText2DocxRunText* run) { return run->geometry; }
    static QVString* text(QVText2DocxRunText* run) { return run->text(); }
    static float& initialSpaceWidth(QVText2DocxRunText* run) { return run->spaceWidthAtStart; }
    static bool startsWithWhitespace(QVText2DocxRunText* run) { return run->hasLeadingSpace; }
    static bool endsWithWhitespace(QVText2DocxRunText* run) { return run->hasTrailingSpace; }
    static int64_t textScanIndex(QVText2DocxRunText* run) { return run->textScanIndex; }
    static void setTextScan(QVText2DocxRunText* run, int64_t index)
    {
        // Arrays of runs are far smaller than the 32-bit index.
        run->textScanIndex = static_cast<int32_t>(index);
        run->textScanCount = 1;
    }
    static QVText2DocxRunText* splitBlankBehind(QVText2DocxRunText* run)
    {
        return run->splitBankSpaceRunTextBehind();
    }
};

using Layout = QVRunTextLayout<QVText2DocxRunText>;

bool QVText2DocxRunText::isDuplicateRunText(QVText2DocxRunText* other)
{
    return Layout::isDuplicate(this, other);
}

bool QVText2DocxRunText::isBankSpaceRunText()
{
    return Layout::isBlank(this);
}

QVRect QVText2DocxRunText::trimBehindTextRect()
{
    QVRect frame = geometry.frame;
    if (text_->isEndsWithWhitespace()) {
        frame.size.width -= spaceWidth;
    }
    return frame;
}

float QVText2DocxRunText::updateToNewFontWidth(float width)
{
    const float old = textWidth;
    textWidth = width;
    geometry.frame.size.width = width;
    geometry.xRight = geometry.xLeft + width;
    return old - width;
}

float QVText2DocxRunText::addBlankSpaceTextBehind()
{
    return Layout::addBlankSpaceTextBehind(this);
}

float QVText2DocxRunText::addBlankSpaceTextFront()
{
    const int64_t length = text_->length();
    const float share = length > 0 ? insideSpacing / static_cast<float>(length) : 0.0f;
    insideSpacing += share;
    QVString blank(1, " ");
    auto* longer = new QVString(&blank, text_);
    setRunText(longer);
    longer->release();
    textWidth += spaceWidth;
    geometry = QVPDFCTMInfo_UpdateWithNewTextWidthFront(geometry, textWidth + share);
    return spaceWidth;
}

float QVText2DocxRunText::addBlankSpaceTextBehindMuti(float width)
{
    if (!(spaceWidth > 0.0f)) {
        return 0.0f;
    }
    const double fit = std::floor(static_cast<double>(width) / static_cast<double>(spaceWidth));
    // A width that is not a finite number adds nothing; one far wider than any line adds the
    // most a line holds: the count is bounded before it becomes an integer.
    if (!std::isfinite(fit) || fit < 1.0) {
        return 0.0f;
    }
    const int count = fit < kMostBlanksBehind ? static_cast<int>(fit) : kMostBlanksBehind;
    for (int i = 0; i < count; ++i) {
        addBlankSpaceTextBehind();
    }
    return static_cast<float>(count) * spaceWidth;
}

float QVText2DocxRunText::bottomLine()
{
    return geometry.frame.origin.y + geometry.frame.size.height + 1.0f;
}

float QVText2DocxRunText::doubleBottomLine()
{
    return Layout::doubleBottomLine(this);
}

void QVText2DocxRunText::UpdateRunTextArrayPDFScanIndex(QVArray* runs)
{
    Layout::updateTextScanIndex(runs);
}

QVRect QVText2DocxRunText::FrameOfRunTextArray(QVArray* runs)
{
    return Layout::frameOf(runs);
}

QVText2DocxRunText* QVText2DocxRunText::FindBottomAfterRunText(QVArray* runs)
{
    return Layout::findBottomAfter(runs);
}

QVText2DocxRunText* QVText2DocxRunText::FindMinBaseLineRunText(QVArray* runs)
{
    return Layout::findMinBaseLine(runs);
}

QVArray* QVText2DocxRunText::CollectSameBaseLineRunTexts(QVArray* runs)
{
    return Layout::collectSameBaseLine(runs);
}

QVArray* QVText2DocxRunText::FindSameAnnotionRunText(QVArray* runs)
{
    return Layout::findSameAnnotation(runs);
}

QVArray* QVText2DocxRunText::FindGroupSameAnnotionRunText(QVArray* runs)
{
    return Layout::groupSameAnnotation(runs);
}

QVArray* QVText2DocxRunText::CollectTextBoxRunTexts(QVArray* runs)
{
    return Layout::collectTextBox(runs);
}

/*
 * Builds a line of text from an array of runs and keeps the line's measurements in step with it.
 * Replacing or appending runs ends in one measuring pass over the whole array, which sets frame,
 * baseline, scan range and greatest run height together. Copies share the run objects but own
 * their arrays and text.
 */
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"

#include <cmath>
#include <typeinfo>

#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"

QVDocxRunTextLine::QVDocxRunTextLine()
    : runTextArray(new QVArray()), lineText(new QVString()), lineSpaceArray(new QVArray())
{ }

QVDocxRunTextLine::QVDocxRunTextLine(QVArray* runs) : QVDocxRunTextLine()
{
    setRunTextArray(runs);
    processRunTextArray();
}

QVDocxRunTextLine::~QVDocxRunTextLine()
{
    QVReleaseAndClear(runTextArray);
    QVReleaseAndClear(lineText);
    QVReleaseAndClear(lineSpaceArray);
}

QVDocxRunTextLine* QVDocxRunTextLine::copy()
{
    auto* copied = new QVDocxRunTextLine();
    copied->setRunTextArray(runTextArray);
    // These assignments must follow setRunTextArray, which measures the shared runs afresh and
    // would overwrite the source's stored values.
    copied->lineFrame = lineFrame;
    copied->yBase = yBase;
    copied->pdfScanIndexMin = pdfScanIndexMin;
    copied->pdfScanIndexMax = pdfScanIndexMax;
    copied->wordSingleLineHeight = wordSingleLineHeight;
    copied->maxRunHeight_ = maxRunHeight_;
    QVReleaseAndClear(copied->lineText);
    copied->lineText = lineText != nullptr ? new QVString(lineText) : new QVString();
    QVReleaseAndClear(copied->lineSpaceArray);
    copied->lineSpaceArray = new QVArray(lineSpaceArray);
    return copied;
}

QVDocxRunTextLine* QVDocxRunTextLine::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunTextLine::idClassName()
{
    return typeid(QVDocxRunTextLine*).name();
}

const char* QVDocxRunTextLine::className()
{
    return "QVDocxRunTextLine";
}

void QVDocxRunTextLine::setRunTextArray(QVArray* runs)
{
    // The new array is built before the old one is released, so a caller may pass the line's own
    // runTextArray.
    QVArray* next = runs != nullptr ? new QVArray(runs) : new QVArray();
    QVReleaseAndClear(runTextArray);
    runTextArray = next;
    updateLineInfo(runTextArray);
}

void QVDocxRunTextLine::addRunTextArray(QVArray* runs)
{
    if (runTextArray == nullptr) {
        runTextArray = new QVArray();
    }
    if (runs != nullptr) {
        runTextArray->addObjectsFromArray(runs);
    }
    updateLineInfo(runTextArray);
}

void QVDocxRunTextLine::updateLineInfo(QVArray* runs)
{
    if (runs == nullptr || runs->count() == 0) {
        // With no runs the previous measurements stay; emptying a line does not reset its frame or
        // scan range.
        return;
    }
    bool first = true;
    for (int64_t i = 0; i < runs->count(); ++i) {
        auto* run = dynamic_cast<QVDocxRun*>(runs->objectAtIndex(static_cast<long>(i)));
        if (run == nullptr) {
            continue;
        }
        const QVRect frame = run->ctmInfo.frame;
        const float base = run->ctmInfo.yBase;
        const int64_t end = run->pdfScanIndex + run->pdfScanLength;
        // The first run seeds every value, so an old frame or the zero rect never enters the
        // union.
        if (first) {
            lineFrame = frame;
            yBase = base;
            pdfScanIndexMin = run->pdfScanIndex;
            // The maximum is one past the last index: runs at 3 with length 1 and 7 with length 2
            // give 3 to 9.
            pdfScanIndexMax = end;
            maxRunHeight_ = frame.size.height;
            first = false;
            continue;
        }
        lineFrame = QVRectUnion(lineFrame, frame);
        // Y grows downwards, so the largest base is the lowest baseline.
        if (!std::isnan(base) && base > yBase) {
            yBase = base;
        }
        if (run->pdfScanIndex < pdfScanIndexMin) {
            pdfScanIndexMin = run->pdfScanIndex;
        }
        if (end > pdfScanIndexMax) {
            pdfScanIndexMax = end;
        }
        if (frame.size.height > maxRunHeight_) {
            maxRunHeight_ = frame.size.height;
        }
    }
}

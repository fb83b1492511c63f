#include "docx/writers/model/QVDocxRun.h"

#include <typeinfo>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

namespace {

// One inch is 914,400 EMU and 72 points.
constexpr float kPointsPerInch = 72.0f;
constexpr float kEmusPerInch = 914400.0f;

QVDocxRun* runIn(QVObject* const* slot)
{
    return dynamic_cast<QVDocxRun*>(*slot);
}

// Ascending scan index; anything that is not a run goes after the runs.
int compareScanIndex(const void* a, const void* b)
{
    const QVDocxRun* first = runIn(static_cast<QVObject* const*>(a));
    const QVDocxRun* second = runIn(static_cast<QVObject* const*>(b));
    if (!first || !second) {
        return (first ? 0 : 1) - (second ? 0 : 1);
    }
    if (first->pdfScanIndex < second->pdfScanIndex) {
        return -1;
    }
    return first->pdfScanIndex > second->pdfScanIndex ? 1 : 0;
}

// Most renumberings find the runs in order already; the sort, which keeps equal keys where
// they stand, would leave them so, and its comparisons dominate a page's filtering.
bool inScanOrder(QVArray* runs)
{
    const int64_t count = runs->count();
    for (int64_t i = 1; i < count; ++i) {
        QVObject* pair[2] = {runs->objectAtIndex(static_cast<long>(i - 1)),
                             runs->objectAtIndex(static_cast<long>(i))};
        if (compareScanIndex(&pair[0], &pair[1]) > 0) {
            return false;
        }
    }
    return true;
}

} // namespace

QVDocxRun::QVDocxRun() : rProperty(QVDocxUtilities::defaultRProperty())
{ }

QVDocxRun::~QVDocxRun()
{
    paragraphProperty = nullptr;
}

QVDocxRun* QVDocxRun::copy()
{
    auto* run = new QVDocxRun();
    run->copyRunFieldsFrom(this);
    return run;
}

QVDocxRun* QVDocxRun::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRun::idClassName()
{
    return typeid(QVDocxRun*).name();
}

const char* QVDocxRun::className()
{
    return "QVDocxRun";
}

void QVDocxRun::writeWithXMLWriter(QVXMLFileWriter*)
{ }

void QVDocxRun::writeWithWriter_TXT(QVTextFileWriter*, bool)
{ }

void QVDocxRun::writeWithWriter_HTML(QVHTMLFileWriter*, bool)
{ }

QVRect QVDocxRun::displayRect() const
{
    return QVRectZero;
}

void QVDocxRun::setPdfScanIndex(long index)
{
    pdfScanIndex = index;
    if (pdfScanIndex_original == -1) {
        pdfScanIndex_original = index;
    }
}

bool QVDocxRun::isPDFScanIndexContinue(QVDocxRun* other)
{
    if (!other) {
        return false;
    }
    const int64_t a = pdfScanIndex;
    const int64_t b = other->pdfScanIndex;
    // Compared without subtracting, so the extreme values cannot overflow.
    return a == b || (a < b && a + 1 == b) || (b < a && b + 1 == a);
}

void QVDocxRun::UpdateRunArrayPDFScanIndex(QVArray* runs)
{
    if (!runs) {
        return;
    }
    if (!inScanOrder(runs)) {
        runs->sortUsingComparator(compareScanIndex);
    }
    const int64_t count = runs->count();
    int64_t next = 0;
    for (int64_t i = 0; i < count; ++i) {
        auto* run = runs->objectAtIndexAs<QVDocxRun>(i);
        if (!run) {
            continue;
        }
        run->pdfScanIndex = next;
        if (run->pdfScanIndex_original == -1) {
            run->pdfScanIndex_original = next;
        }
        run->pdfScanLength = 1;
        ++next;
    }
}

bool QVDocxRun::IsPDFScanIndexContinue(QVArray* runs)
{
    if (!runs) {
        return true;
    }
    runs->sortUsingComparator(compareScanIndex);
    const int64_t count = runs->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* run = runs->objectAtIndexAs<QVDocxRun>(i);
        if (!run || run->pdfScanIndex != i) {
            return false;
        }
    }
    return true;
}

QVDocxRun* QVDocxRun::FindMaxPDFScanIndex(QVArray* runs)
{
    if (!runs) {
        return nullptr;
    }
    QVDocxRun* best = nullptr;
    const int64_t count = runs->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* run = runs->objectAtIndexAs<QVDocxRun>(i);
        if (run && (!best || run->pdfScanIndex > best->pdfScanIndex)) {
            best = run;
        }
    }
    return best;
}

float QVDocxRun::PointToEmus(float points)
{
    return points / kPointsPerInch * kEmusPerInch;
}

void QVDocxRun::copyRunFieldsFrom(const QVDocxRun* source)
{
    if (!source) {
        return;
    }
    sectionProperty = source->sectionProperty;
    pdfScanIndex = source->pdfScanIndex;
    paragraphProperty = source->paragraphProperty;
    rProperty = source->rProperty;
    ctmInfo = source->ctmInfo;
    pageRotation = source->pageRotation;
    // A run copied before it was ever numbered keeps where it stands now as its first index.
    pdfScanIndex_original =
        source->pdfScanIndex_original == -1 ? source->pdfScanIndex : source->pdfScanIndex_original;
    pdfScanLength = source->pdfScanLength;
    isRemoved = source->isRemoved;
    isAnnotation = source->isAnnotation;
    pdfAnnotationIndex = source->pdfAnnotationIndex;
    formDepth = source->formDepth;
    isShading = source->isShading;
    isOCR = source->isOCR;
    isOCRCJK = source->isOCRCJK;
}

#include "docx/writers/text2docx/QVText2DocxRun.h"

#include <cmath>

#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/containers/QVArray.h"

namespace {

// English Metric Units per point.
constexpr double kEmusPerInch = 914400.0;
constexpr double kPointsPerInch = 72.0;

QVText2DocxRun* runAt(QVArray* runs, int64_t i)
{
    return runs->objectAtIndexAs<QVText2DocxRun>(i);
}

} // namespace

int QVText2DocxRun_Comparator_SortRunByPDFScanIndexAscending(const void* a, const void* b)
{
    auto* left = dynamic_cast<QVText2DocxRun*>(*static_cast<QVObject* const*>(a));
    auto* right = dynamic_cast<QVText2DocxRun*>(*static_cast<QVObject* const*>(b));
    const int32_t x = left ? left->pdfScanIndex : 0;
    const int32_t y = right ? right->pdfScanIndex : 0;
    return x < y ? -1 : x > y ? 1 : 0;
}

int QVText2DocxRun_Comparator_SortByArrayCountAscending(const void* a, const void* b)
{
    auto* left = dynamic_cast<QVArray*>(*static_cast<QVObject* const*>(a));
    auto* right = dynamic_cast<QVArray*>(*static_cast<QVObject* const*>(b));
    const int64_t x = left ? left->count() : 0;
    const int64_t y = right ? right->count() : 0;
    return x < y ? -1 : x > y ? 1 : 0;
}

QVText2DocxRun::QVText2DocxRun() : rProperty(QVText2DocxUtilities::defaultRProperty())
{ }

QVText2DocxRun* QVText2DocxRun::copy()
{
    auto* run = new QVText2DocxRun();
    run->pdfScanIndex = pdfScanIndex;
    run->pdfScanLength = pdfScanLength;
    run->rProperty = rProperty;
    run->geometry = geometry;
    run->isAnnotation = isAnnotation;
    run->pdfAnnotationIndex = pdfAnnotationIndex;
    return run;
}

bool QVText2DocxRun::isPDFScanIndexContinue(QVText2DocxRun* other) const
{
    if (other == nullptr) {
        return false;
    }
    const int64_t difference =
        static_cast<int64_t>(pdfScanIndex) - static_cast<int64_t>(other->pdfScanIndex);
    return difference >= -1 && difference <= 1;
}

void QVText2DocxRun::UpdateRunArrayPDFScanIndex(QVArray* runs)
{
    if (runs == nullptr) {
        return;
    }
    runs->sortUsingComparator(QVText2DocxRun_Comparator_SortRunByPDFScanIndexAscending);
    for (int64_t i = 0; i < runs->count(); ++i) {
        if (QVText2DocxRun* run = runAt(runs, i)) {
            run->pdfScanIndex = static_cast<int32_t>(i);
            run->pdfScanLength = 1;
        }
    }
}

bool QVText2DocxRun::IsPDFScanIndexContinue(QVArray* runs)
{
    if (runs == nullptr) {
        return true;
    }
    runs->sortUsingComparator(QVText2DocxRun_Comparator_SortRunByPDFScanIndexAscending);
    for (int64_t i = 0; i < runs->count(); ++i) {
        QVText2DocxRun* run = runAt(runs, i);
        if (run == nullptr || run->pdfScanIndex != i) {
            return false;
        }
    }
    return true;
}

QVText2DocxRun* QVText2DocxRun::FindMaxPDFScanIndex(QVArray* runs)
{
    QVText2DocxRun* best = nullptr;
    for (int64_t i = 0; runs != nullptr && i < runs->count(); ++i) {
        QVText2DocxRun* run = runAt(runs, i);
        if (run != nullptr && (best == nullptr || run->pdfScanIndex > best->pdfScanIndex)) {
            best = run;
        }
    }
    return best;
}

int64_t QVText2DocxRun::PointToEmus(float points)
{
    return static_cast<int64_t>(static_cast<double>(points) / kPointsPerInch * kEmusPerInch);
}

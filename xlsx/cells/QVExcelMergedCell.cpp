#include "xlsx/cells/QVExcelMergedCell.h"

#include <cinttypes>
#include <cstdint>
#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/records/QVExcelUtilities.h"

namespace {

// One axis of a range as a half-open interval [first, first + size), size end - first + 1.
// Computed in 64 bits so that no row or column number can overflow.
bool overlaps(unsigned int firstA, unsigned int lastA, unsigned int firstB, unsigned int lastB)
{
    const int64_t startA = firstA;
    const int64_t endA = static_cast<int64_t>(lastA) + 1;
    const int64_t startB = firstB;
    const int64_t endB = static_cast<int64_t>(lastB) + 1;
    if (endA <= startA || endB <= startB) {
        return false;
    }
    const int64_t start = startA > startB ? startA : startB;
    const int64_t end = endA < endB ? endA : endB;
    return end - start > 0;
}

} // namespace

QVExcelPoint::QVExcelPoint(unsigned int rowNumber, unsigned int columnNumber)
    : row(rowNumber), column(columnNumber)
{ }

QVExcelPoint::~QVExcelPoint() = default;

QVExcelPoint* QVExcelPoint::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelPoint::idClassName()
{
    return typeid(QVExcelPoint*).name();
}

const char* QVExcelPoint::className()
{
    return "QVExcelPoint";
}

QVExcelPoint* QVExcelPointMake(unsigned int row, unsigned int column)
{
    auto* point = new QVExcelPoint(row, column);
    point->autorelease();
    return point;
}

QVExcelMergedCell::QVExcelMergedCell(QVExcelPoint* startPoint, QVExcelPoint* endPoint)
    : start(startPoint ? startPoint->retain() : new QVExcelPoint()),
      end(endPoint ? endPoint->retain() : new QVExcelPoint())
{ }

QVExcelMergedCell::~QVExcelMergedCell()
{
    QVReleaseAndClear(start);
    QVReleaseAndClear(end);
}

QVExcelMergedCell* QVExcelMergedCell::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelMergedCell::idClassName()
{
    return typeid(QVExcelMergedCell*).name();
}

const char* QVExcelMergedCell::className()
{
    return "QVExcelMergedCell";
}

QVString* QVExcelMergedCell::mergerCellInfo() const
{
    // The letters take any column; a row past INT_MAX would print negative with "%d", so the
    // rows are printed unsigned.
    char first[8];
    char last[8];
    QVExcel_ColumnLetters(start->column > INT32_MAX ? 0 : static_cast<int>(start->column), first);
    QVExcel_ColumnLetters(end->column > INT32_MAX ? 0 : static_cast<int>(end->column), last);
    return _QVString("%s%u:%s%u", first, start->row, last, end->row);
}

bool QVExcelMergedCell::isCross(const QVExcelMergedCell* other) const
{
    if (!other) {
        return false;
    }
    return overlaps(start->column, end->column, other->start->column, other->end->column) &&
           overlaps(start->row, end->row, other->start->row, other->end->row);
}

int QVExcelMergedCell::numbOfCrossCells(QVArray* list) const
{
    if (!list) {
        return 0;
    }
    int crossing = 0;
    const long count = static_cast<long>(list->count());
    for (long i = 0; i < count; ++i) {
        auto* other = list->objectAtIndexAs<QVExcelMergedCell>(i);
        if (other && other != this && isCross(other)) {
            ++crossing;
        }
    }
    return crossing;
}

bool QVExcelMergedCell::isCrossCells(QVArray* list) const
{
    if (!list) {
        return false;
    }
    const long count = static_cast<long>(list->count());
    for (long i = 0; i < count; ++i) {
        auto* other = list->objectAtIndexAs<QVExcelMergedCell>(i);
        if (other && other != this && isCross(other)) {
            return true;
        }
    }
    return false;
}

#pragma once
// A merged range of cells with its two corner points (top left and bottom right, inclusive),
// and the point record itself.
//
// Ownership: reference-counted; the range retains its points. QVExcelPointMake answers an
// autoreleased point; the constructors give the creator one reference.
#include "foundation/core/QVObject.h"

class QVArray;
class QVString;

class QVExcelPoint : public QVObject {
public:
    QVExcelPoint() = default;
    QVExcelPoint(unsigned int row, unsigned int column);
    ~QVExcelPoint() override;

    QVExcelPoint* retain() override;
    const char* idClassName() override;
    const char* className() override;

    unsigned int row = 0;
    unsigned int column = 0;
};

// A new autoreleased point.
QVExcelPoint* QVExcelPointMake(unsigned int row, unsigned int column);

class QVExcelMergedCell : public QVObject {
public:
    // Retains both points; a null point stands for (0, 0).
    QVExcelMergedCell(QVExcelPoint* start, QVExcelPoint* end);
    ~QVExcelMergedCell() override;

    QVExcelMergedCell* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // The range reference, for example "B2:D5"; autoreleased.
    QVString* mergerCellInfo() const;
    // The two ranges share a cell; ranges that only touch along an edge do not.
    bool isCross(const QVExcelMergedCell* other) const;
    // How many merged cells of the list (QVExcelMergedCell), this one left out, cross it.
    int numbOfCrossCells(QVArray* list) const;
    // Whether any merged cell of the list, this one left out, crosses it.
    bool isCrossCells(QVArray* list) const;

    // Never null.
    QVExcelPoint* start = nullptr;
    QVExcelPoint* end = nullptr;
};

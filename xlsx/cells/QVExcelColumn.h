#pragma once
// One worksheet column and its cells.
//
// Ownership: reference-counted; the column retains its cells. Getters never retain.
#include "foundation/core/QVObject.h"

class QVArray;
class QVExcelCell;
class QVXMLFileWriter;

class QVExcelColumn : public QVObject {
public:
    // No cells, column 0, width 0, custom width.
    QVExcelColumn();
    ~QVExcelColumn() override;

    QVExcelColumn* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Appends and retains the cell; null is ignored.
    void addCell(QVExcelCell* cell);
    void setWidth(float newWidth) { width = newWidth; }
    // Stores the column number, then updateAllCellsIndex().
    void setAllColumnIndex(int index);
    // Sets the columnIndex of every cell's item to the column number.
    void updateAllCellsIndex();
    // One empty `col` element: min, max, bestFit, customWidth, width (width / 5.5 + 1,
    // "%0.2f").
    void writeWithXMLWriter(QVXMLFileWriter* writer);

    int columnIndex = 0;
    // QVExcelCell elements. Never null.
    QVArray* cells = nullptr;
    // Points before scaling.
    float width = 0.0f;
    bool customWidth = true;
};

#pragma once
// One worksheet row and its cells, in the order they are written.
//
// Ownership: reference-counted; the row retains its cells. Getters never retain.
#include "foundation/core/QVObject.h"

class QVArray;
class QVExcelCell;
class QVString;
class QVXMLFileWriter;
struct QVExcelOptionValues;

class QVExcelRow : public QVObject {
public:
    // No cells, row 1, spans "1:1", height 0, custom height, its own height written.
    QVExcelRow();
    // The same, with the default height when the options ask for default row heights.
    explicit QVExcelRow(const QVExcelOptionValues& options);
    ~QVExcelRow() override;

    QVExcelRow* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Appends and retains the cell; null is ignored.
    void addCell(QVExcelCell* cell);
    void setHeight(float newHeight) { height = newHeight; }
    // Stores the row number, then updateAllCellsIndex().
    void setAllRowIndex(int index);
    // Sets the rowIndex of every cell's item to the row number.
    void updateAllCellsIndex();
    // Cells by the columnIndex of their items, ascending (cells without an item first).
    void sortCellsByColumnIndex();
    // One `row` element with r, spans, ht and customHeight, holding the cells' `c` elements.
    // ht is 13.5 with defaultHeight, else height × 1.2 ("%0.2f").
    void writeWithXMLWriter(QVXMLFileWriter* writer);
    // The start tag of that element with its attributes, left open; the caller writes the
    // cells and ends the element (the rows of one sheet assembled from several pages).
    void writeStartWithXMLWriter(QVXMLFileWriter* writer);

    // QVExcelCell elements. Never null.
    QVArray* cells = nullptr;
    int rowIndex = 1;
    // Never null; never changed.
    QVString* spans = nullptr;
    // Points before scaling.
    float height = 0.0f;
    bool customHeight = true;
    // The row is written with the sheet's default height instead of its own.
    bool defaultHeight = false;
};

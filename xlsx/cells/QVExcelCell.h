#pragma once
// One cell of a worksheet. The cell holds no coordinates of its own: its shared-string item's
// row and column are its position, so renumbering a row or column rewrites the items.
//
// Ownership: reference-counted; the cell retains its item and its two texts. Getters never
// retain.
#include "foundation/core/QVObject.h"
#include "xlsx/records/QVExcelUtilities.h"

class QVExcelStringItem;
class QVString;
class QVXMLFileWriter;

class QVExcelCell : public QVObject {
public:
    // No item, left aligned, no style, type "s", value "-1" (no value).
    QVExcelCell();
    ~QVExcelCell() override;

    QVExcelCell* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Each releases the old value and retains the new one. A null text leaves the old one.
    void setStringItem(QVExcelStringItem* item);
    void setCellValue(QVString* newValue);
    void setDataType(QVString* newType);

    // One `c` element: r (column letters and row of the item), s (only when styleIndex is not
    // -1), t, and a `v` child only when the value is not "-1". A cell without an item has no
    // position and writes nothing.
    void writeWithXMLWriter(QVXMLFileWriter* writer);

    QVExcelStringItem* stringItem = nullptr;
    QVExcel_Xf_Alignment_Horizontal horizontal = QVExcel_Xf_Alignment_Horizontal_Left;
    // Index into the cell formats of the styles part; -1 for none.
    int styleIndex = -1;
    // "s" shared-string index, "n" number. Never null.
    QVString* dataType = nullptr;
    // Text of the `v` element; "-1" means none. Never null.
    QVString* value = nullptr;
};

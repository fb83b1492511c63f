#pragma once
// What a sheet draws on from its workbook: the options the workbook is converted under, the
// shared strings a text cell enters, the cell formats of the workbook's styles, and the note
// that a sheet lost cells beyond the limits.
// The document implements it; the sheet builder and the page see only this, so the data of a
// page never has to reach up to the document that holds it.
//
// Concurrency: called from page workers at once; the implementation locks what it shares.
//
// Ownership: arguments are borrowed; nothing returned is owned.
#include "foundation/graphics/QVGeometry.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/records/QVExcelUtilities.h"

class QVExcelNumber;
class QVExcelRunText;
class QVExcelSheetTurns;
class QVExcelStringItem;

class QVExcelSheetCatalog {
public:
    // The workbook's options; they do not change while the workbook lives.
    virtual const QVExcelOptionValues& optionValues() const = 0;
    // Appends the item to the shared strings and sets *index to the index that same locked
    // step gave it (-1 when the table is full). False when the workbook keeps no shared strings.
    virtual bool enterSharedString(QVExcelStringItem* item, int* index) = 0;
    // The fill of a cell whose text box is frame (0: no fill).
    virtual int fillIdForFrame(QVRect frame) = 0;
    // The cell-format index of a text cell; -1 when the item holds no run.
    virtual int textCellFormat(QVExcelStringItem* item,
                               QVExcel_Xf_Alignment_Horizontal horizontal) = 0;
    // The cell-format index of a number cell; -1 when the number carries no format code.
    virtual int numberCellFormat(QVExcelRunText* run, QVExcelNumber* number, int fillId,
                                 QVExcel_Xf_Alignment_Horizontal horizontal) = 0;
    // A sheet left out cells beyond the sheet limits. Any thread.
    virtual void noteSheetLimitExceeded() = 0;
    // The order in which sheets enter shared strings and cell formats; null when any order
    // will do. Borrowed: a page retains it while it holds a turn.
    virtual QVExcelSheetTurns* sheetTurns() { return nullptr; }

protected:
    ~QVExcelSheetCatalog() = default;
};

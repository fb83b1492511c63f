#pragma once
// The document writer of one spreadsheet conversion. This header is still growing: for now it
// holds the workbook's styles and the three lookups that turn a cell into a cell-format index
// (QVExcelDocumentStyles.cpp); the work folder, shared strings, pages and package follow with
// the workbook writer.
//
// Concurrency: page workers call the lookups at once; each goes through the style lists'
// own locks (never while the document's own lock is held). The lookups change the run property
// of the cell being built, which only the worker that owns the page touches.
//
// Ownership: reference-counted. The document owns its styles; style() is borrowed.
#include "foundation/core/QVObject.h"
#include "xlsx/options/QVExcelUtilities.h"

class QVExcelNumber;
class QVExcelRunText;
class QVExcelStringItem;
class QVExcelStyle;

class QVExcelDocument : public QVObject {
public:
    // A document with fresh default styles.
    QVExcelDocument();
    ~QVExcelDocument() override;

    QVExcelDocument* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // The font id of a run's look under the options (the property's name, size and colour are
    // updated to what the font records). -1 for a null run. The int is not used.
    int collectFontsWithRun(QVExcelRunText* run, int unused = 0);
    // The cell-format index of a text cell: number format 49, the first run's font (font 0 for
    // rich text, whose runs carry their own fonts), the alignment, vertically centred, no wrap.
    // -1 for a null item or an item without runs.
    int collectCellStyleIndexForNumberFormat_Text(QVExcelStringItem* item,
                                                  QVExcel_Xf_Alignment_Horizontal horizontal);
    // The cell-format index of a number cell: the number's format (registered on first use),
    // the run's font, the fill and the alignment, wrapped when the options wrap text. -1 when
    // the run or the number is null or the number carries no format code.
    int collectCellStyleIndexForNumberFormat_Number(QVExcelRunText* run, QVExcelNumber* number,
                                                    int fillId,
                                                    QVExcel_Xf_Alignment_Horizontal horizontal);

    // Borrowed; never null.
    QVExcelStyle* style() const { return style_; }

private:
    QVExcelStyle* style_ = nullptr;
};

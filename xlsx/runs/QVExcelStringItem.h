#pragma once
// One entry of the shared-string table: the runs that landed in one cell, each with its own
// run property, so that the entry keeps the look of the PDF text as rich text. The item's row
// and column are the position of the cell that holds it.
//
// Ownership: reference-counted. The item retains its runs and owns its info; getters never
// retain.
#include "foundation/core/QVObject.h"

class QVArray;
class QVExcelRunText;
class QVExcelRunTextProperty;
class QVExcelStringItemInfo;
class QVString;
class QVXMLFileWriter;
struct QVExcelOptionValues;

class QVExcelStringItem : public QVObject {
public:
    // Zero indices and spans, no runs, a new info.
    QVExcelStringItem();
    ~QVExcelStringItem() override;

    QVExcelStringItem* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Appends and retains the run; null is ignored.
    void addRunText(QVExcelRunText* run);
    // The run's columnIndex and rowIndex equal the item's.
    bool containRunText(QVExcelRunText* run) const;
    // Recomputes the spans (largest of the runs) and the text box, 0.2 inside the runs' outer
    // edges on every side; answers info (borrowed).
    QVExcelStringItemInfo* calculatStringItemInfo();
    // At least two runs and some run's property is not isEqualToRPr the first one's.
    bool isAttributeRunText() const;
    // The first run's property (borrowed), null without runs.
    QVExcelRunTextProperty* runProperty() const;
    // The texts of the runs joined in order, as the shared string holds them: a run placed
    // twice counts once and runs standing 1 point or more apart get a blank between them (none
    // before a last run of only white space), cut to what one cell holds
    // (QVExcelCellText::kMaxCharacters) with a warning in the log; autoreleased.
    QVString* content() const;
    // One `si` element holding the runs as rich-text runs under the options (see the source
    // for the trimming and the blank between runs); text past what one cell holds is left out,
    // with a warning in the log.
    void writeWithXMLWriter(QVXMLFileWriter* writer, const QVExcelOptionValues& options);

    int rowIndex = 0;
    int columnIndex = 0;
    // Further rows / columns the cell spans (0: one).
    int rowSpan = 0;
    int columnSpan = 0;
    // QVExcelRunText elements in cell order. Never null.
    QVArray* runs = nullptr;
    // Never null.
    QVExcelStringItemInfo* info = nullptr;

private:
    // Logs that the cell's text was cut to what a cell holds.
    void warnCut() const;
};

// The page's own output: its worksheet part or its CSV file in the document's work folder,
// written on the page's worker as soon as the page is finished.
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/package/QVExcelPartPaths.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/sheet/QVExcelSheetCatalog.h"
#include "xlsx/sheet/QVExcelSheetPartWriter.h"

bool QVExcelPage::writePageSheet()
{
    if (workFolder == nullptr) {
        return false;
    }
    QVString* path =
        workFolder->stringByAppendingChars(QVExcelPartPaths::Worksheet(sheetNumber).c_str());
    // With default column widths the sheet's own default applies to every column.
    QVArray* columns = options.needDefaultColumnWidth ? nullptr : sheetColumns;
    const QVExcelSheetPartWriter::Outcome outcome =
        QVExcelSheetPartWriter::WriteWorksheet(path, columns, sheetRows, sheetMergeCells);
    if (outcome.limitExceeded && document != nullptr) {
        document->noteSheetLimitExceeded();
    }
    return outcome.written;
}

bool QVExcelPage::writePageCSV()
{
    if (workFolder == nullptr) {
        return false;
    }
    QVString* path =
        workFolder->stringByAppendingChars(QVExcelPartPaths::CsvSheet(sheetNumber).c_str());
    // Numbered as the layout left them: the sheet builder's renumbering is not applied.
    QVArray* items = CreateStringItemsFromRuns(allRunTextArray);
    const QVExcelSheetPartWriter::Outcome outcome =
        QVExcelSheetPartWriter::WriteCSV(path, items, false);
    if (items != nullptr) {
        items->release();
    }
    if (outcome.limitExceeded && document != nullptr) {
        document->noteSheetLimitExceeded();
    }
    return outcome.written;
}

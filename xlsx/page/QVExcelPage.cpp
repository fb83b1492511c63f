#include "xlsx/page/QVExcelPage.h"

#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/sheet/QVExcelSheetBuilder.h"
#include "xlsx/sheet/QVExcelSheetCatalog.h"
#include "xlsx/sheet/QVExcelSheetTurns.h"
#include "xlsx/styles/QVExcelStyle.h"

QVExcelPage::QVExcelPage(int number, QVString* folder)
    : sheetColumns(new QVArray()), sheetRows(new QVArray()), sheetMergeCells(new QVArray()),
      allRunTextArray(new QVArray()), allTempRowArray(new QVArray())
{
    // A page without a folder cannot be written, so it keeps no sheet number either.
    if (folder) {
        workFolder = folder->retain();
        sheetNumber = number;
    }
}

QVExcelPage::~QVExcelPage()
{
    pendingValues_.reset();
    releaseTurn();
    QVReleaseAndClear(sheetColumns);
    QVReleaseAndClear(sheetRows);
    QVReleaseAndClear(sheetMergeCells);
    QVReleaseAndClear(allRunTextArray);
    QVReleaseAndClear(allTempRowArray);
    QVReleaseAndClear(workFolder);
}

QVExcelPage* QVExcelPage::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelPage::idClassName()
{
    return typeid(QVExcelPage*).name();
}

const char* QVExcelPage::className()
{
    return "QVExcelPage";
}

void QVExcelPage::setDocument(QVExcelSheetCatalog* newDocument)
{
    // Values waiting for the old catalog's turn are not drawn from the new one.
    pendingValues_.reset();
    releaseTurn();
    document = newDocument;
    if (newDocument != nullptr) {
        options = newDocument->optionValues();
        // What this worker registers from here on belongs to this sheet.
        QVExcelStyle::SetCollectingSheet(sheetNumber);
        QVExcelSheetTurns* turns = newDocument->sheetTurns();
        if (turns != nullptr && sheetNumber > 0) {
            turns_ = turns->retain();
            turns_->started(sheetNumber);
        }
    }
}

void QVExcelPage::releaseTurn()
{
    if (turns_ != nullptr) {
        turns_->end(sheetNumber);
        QVReleaseAndClear(turns_);
    }
}

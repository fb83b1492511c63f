// The sheet model of a page, built by QVExcelSheetBuilder and held in the page's lists.
#include <chrono>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/sheet/QVExcelSheetBuilder.h"
#include "xlsx/sheet/QVExcelSheetTurns.h"
#include "xlsx/styles/QVExcelStyle.h"

namespace {

void replaceContents(QVArray* target, QVArray* source)
{
    target->removeAllObjects();
    target->addObjectsFromArray(source);
}

} // namespace

void QVExcelPage::createPageSheet()
{
    const auto started = std::chrono::steady_clock::now();
    QV_LOG("createPageSheet()==>\n");
    layoutAllRunTexts();
    QV_LOG("spendTime1: %0.2f seconds",
           std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    QVArray* items = CreateStringItemsFromRuns(allRunTextArray);
    // The layout and the sheet build run beside the other pages; the cells take their shared
    // strings and formats in sheet order, so that the workbook does not depend on the number
    // of workers. With the workbook's turns the values step waits in the page for the sheet's
    // turn (fillSheetValues) instead of keeping this worker waiting.
    QVExcelCatalogTurn turn;
    turn.deferred = turns_ != nullptr;
    turn.begin = [this] { QVExcelStyle::SetCollectingSheet(sheetNumber); };
    try {
        QVExcelSheetModel sheet =
            QVExcelSheetBuilder::BuildSheet(items, document, options, started, &turn);
        holdSheet(sheet);
    } catch (...) {
        releaseTurn();
        QVReleaseAndClear(items);
        throw;
    }
    // With turns the page keeps its turn until the document takes it (its arrival).
    QVReleaseAndClear(items);
}

void QVExcelPage::fillSheetValues()
{
    if (pendingValues_ == nullptr) {
        return;
    }
    // Fonts are counted for the sheet whose cells take them, whichever worker fills them.
    const int collecting = QVExcelStyle::CollectingSheet();
    QVExcelStyle::SetCollectingSheet(sheetNumber);
    std::unique_ptr<QVExcelPendingValues> values = std::move(pendingValues_);
    try {
        values->fill();
    } catch (...) {
        QVExcelStyle::SetCollectingSheet(collecting);
        throw;
    }
    QVExcelStyle::SetCollectingSheet(collecting);
}

void QVExcelPage::buildSheet(QVArray* items)
{
    QVExcelSheetModel sheet = QVExcelSheetBuilder::BuildSheet(items, document, options);
    holdSheet(sheet);
}

void QVExcelPage::holdSheet(QVExcelSheetModel& sheet)
{
    // The lists stay the page's own, so that pointers taken before the build see the sheet.
    replaceContents(sheetRows, sheet.rows);
    replaceContents(sheetColumns, sheet.columns);
    replaceContents(sheetMergeCells, sheet.mergedCells);
    pendingValues_ = std::move(sheet.pendingValues);
}

QVExcelCell* QVExcelPage::createCellWithStringItem(QVExcelStringItem* item)
{
    return QVExcelSheetBuilder::NewCellWithStringItem(item);
}

QVArray* QVExcelPage::FixedCrossMergedCells(QVArray* merged)
{
    return QVExcelSheetBuilder::FixedCrossMergedCells(merged);
}

bool QVExcelPage::IsHaveCrossMergedCells(QVArray* merged)
{
    return QVExcelSheetBuilder::IsHaveCrossMergedCells(merged);
}

QVExcelMergedCell* QVExcelPage::FindTopOneMergedCells(QVArray* merged)
{
    return QVExcelSheetBuilder::FindTopOneMergedCells(merged);
}

void QVExcelPage::UpdateAllColumnsCellAlignment(QVArray* columns)
{
    QVExcelSheetBuilder::UpdateAllColumnsCellAlignment(columns);
}

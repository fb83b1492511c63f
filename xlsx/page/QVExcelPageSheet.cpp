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
    // of workers.
    QVExcelCatalogTurn turn;
    turn.begin = [this] {
        if (turns_ != nullptr) {
            turns_->begin(sheetNumber);
        }
        QVExcelStyle::SetCollectingSheet(sheetNumber);
    };
    turn.end = [this] { releaseTurn(); };
    try {
        holdSheet(QVExcelSheetBuilder::BuildSheet(items, document, options, started, &turn));
    } catch (...) {
        releaseTurn();
        QVReleaseAndClear(items);
        throw;
    }
    releaseTurn();
    QVReleaseAndClear(items);
}

void QVExcelPage::buildSheet(QVArray* items)
{
    holdSheet(QVExcelSheetBuilder::BuildSheet(items, document, options));
}

void QVExcelPage::holdSheet(const QVExcelSheetModel& sheet)
{
    // The lists stay the page's own, so that pointers taken before the build see the sheet.
    replaceContents(sheetRows, sheet.rows);
    replaceContents(sheetColumns, sheet.columns);
    replaceContents(sheetMergeCells, sheet.mergedCells);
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

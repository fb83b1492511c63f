#include "xlsx/layout/QVExcelTempRow.h"

#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "xlsx/layout/QVExcelSortUtilities.h"
#include "xlsx/layout/QVExcelTempColumn.h"
#include "xlsx/runs/QVExcelRunText.h"

namespace { } // namespace

QVExcelTempRow::QVExcelTempRow(QVArray* runs, int overlap, const QVExcelRules* pageRules)
    : runTexts(runs ? new QVArray(runs) : new QVArray()), columns(new QVArray()),
      overlapText(overlap), rules(pageRules)
{ }

QVExcelTempRow::~QVExcelTempRow()
{
    QVReleaseAndClear(runTexts);
    QVReleaseAndClear(columns);
}

QVExcelTempRow* QVExcelTempRow::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelTempRow::idClassName()
{
    return typeid(QVExcelTempRow*).name();
}

const char* QVExcelTempRow::className()
{
    return "QVExcelTempRow";
}

void QVExcelTempRow::creatTempCell1()
{
    QVExcelSortUtilities::SortRunTextsByX(runTexts);
    mergeRunTextsStringByX();
    creatTempCloumnsByX();
    const int64_t count = columns->count();
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelTempColumn* column = columns->objectAtIndexAs<QVExcelTempColumn>(i)) {
            column->creatTempRow1();
        }
    }
}

void QVExcelTempRow::mergeRunTextsStringByX()
{
    QVArray* groups = QVExcelSortUtilities::CreateGroupsOfRunTexts(
        runTexts, QVExcelSortUtilities::GroupKind::MergedInWidth, overlapText, rules);
    auto* merged = new QVArray(static_cast<long>(groups->count()));
    const int64_t count = groups->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* group = groups->objectAtIndexAs<QVArray>(i);
        if (!group || group->count() == 0) {
            continue;
        }
        if (group->count() == 1) {
            merged->addObject(group->firstObject());
            continue;
        }
        QVExcelRunText* run = QVExcelSortUtilities::MergeRunTextsInWidth(group);
        merged->addObject(run);
        QVReleaseAndClear(run);
    }
    groups->release();
    runTexts->release();
    runTexts = merged;
}

void QVExcelTempRow::creatTempCloumnsByX()
{
    columns->removeAllObjects();
    QVArray* groups = QVExcelSortUtilities::CreateGroupsOfRunTexts(
        runTexts, QVExcelSortUtilities::GroupKind::CrossedInWidth, 0);
    const int64_t count = groups->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* column =
            new QVExcelTempColumn(groups->objectAtIndexAs<QVArray>(i), overlapText, rules);
        columns->addObject(column);
        column->release();
    }
    groups->release();
}

void QVExcelTempRow::creatCell()
{
    QVExcelSortUtilities::SortRunTextsByX(runTexts);
    creatTempCloumnsByX();
}

QVArray* QVExcelTempRow::getAllRunTexts()
{
    if (columns->count() == 0) {
        return new QVArray(runTexts);
    }
    auto* result = new QVArray(static_cast<long>(runTexts->count()));
    const int64_t count = columns->count();
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelTempColumn* column = columns->objectAtIndexAs<QVExcelTempColumn>(i)) {
            QVArray* runs = column->getAllRunTexts();
            result->addObjectsFromArray(runs);
            runs->release();
        }
    }
    return result;
}

QVArray* QVExcelTempRow::dataStructureArray()
{
    if (columns->count() == 0) {
        return new QVArray(runTexts);
    }
    auto* result = new QVArray(static_cast<long>(columns->count()));
    const int64_t count = columns->count();
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelTempColumn* column = columns->objectAtIndexAs<QVExcelTempColumn>(i)) {
            QVArray* nested = column->dataStructureArray();
            result->addObject(nested);
            nested->release();
        }
    }
    return result;
}

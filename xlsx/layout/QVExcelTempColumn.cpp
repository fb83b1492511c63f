#include "xlsx/layout/QVExcelTempColumn.h"

#include <typeinfo>

#include "foundation/containers/QVArray.h"
#include "xlsx/layout/QVExcelSortUtilities.h"
#include "xlsx/layout/QVExcelTempRow.h"
#include "xlsx/runs/QVExcelRunText.h"

namespace { } // namespace

QVExcelTempColumn::QVExcelTempColumn(QVArray* runs, int overlap, const QVExcelRules* pageRules)
    : runTexts(runs ? new QVArray(runs) : new QVArray()), rows(new QVArray()), overlapText(overlap),
      rules(pageRules)
{ }

QVExcelTempColumn::~QVExcelTempColumn()
{
    QVReleaseAndClear(runTexts);
    QVReleaseAndClear(rows);
}

QVExcelTempColumn* QVExcelTempColumn::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelTempColumn::idClassName()
{
    return typeid(QVExcelTempColumn*).name();
}

const char* QVExcelTempColumn::className()
{
    return "QVExcelTempColumn";
}

void QVExcelTempColumn::creatTempRow1()
{
    QVExcelSortUtilities::SortRunTextsByY(runTexts);
    mergeRunTextsStringByY();
    creatTempRowsByY();
    const int64_t count = rows->count();
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelTempRow* row = rows->objectAtIndexAs<QVExcelTempRow>(i)) {
            row->creatCell();
        }
    }
}

void QVExcelTempColumn::mergeRunTextsStringByY()
{
    QVArray* groups = QVExcelSortUtilities::CreateGroupsOfRunTexts(
        runTexts, QVExcelSortUtilities::GroupKind::MergedInHeight, 0);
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
        QVExcelRunText* run = QVExcelSortUtilities::MergeRunTextsInHeight(group);
        merged->addObject(run);
        QVReleaseAndClear(run);
    }
    groups->release();
    runTexts->release();
    runTexts = merged;
}

void QVExcelTempColumn::creatTempRowsByY()
{
    rows->removeAllObjects();
    QVArray* groups = QVExcelSortUtilities::CreateGroupsOfRunTexts(
        runTexts, QVExcelSortUtilities::GroupKind::CrossedInHeight, 0);
    const int64_t count = groups->count();
    for (int64_t i = 0; i < count; ++i) {
        auto* row = new QVExcelTempRow(groups->objectAtIndexAs<QVArray>(i), overlapText, rules);
        rows->addObject(row);
        row->release();
    }
    groups->release();
}

QVArray* QVExcelTempColumn::getAllRunTexts()
{
    if (rows->count() == 0) {
        return new QVArray(runTexts);
    }
    auto* result = new QVArray(static_cast<long>(runTexts->count()));
    const int64_t count = rows->count();
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelTempRow* row = rows->objectAtIndexAs<QVExcelTempRow>(i)) {
            QVArray* runs = row->getAllRunTexts();
            result->addObjectsFromArray(runs);
            runs->release();
        }
    }
    return result;
}

QVArray* QVExcelTempColumn::dataStructureArray()
{
    if (rows->count() == 0) {
        return new QVArray(runTexts);
    }
    auto* result = new QVArray(static_cast<long>(rows->count()));
    const int64_t count = rows->count();
    for (int64_t i = 0; i < count; ++i) {
        if (QVExcelTempRow* row = rows->objectAtIndexAs<QVExcelTempRow>(i)) {
            QVArray* nested = row->dataStructureArray();
            result->addObject(nested);
            nested->release();
        }
    }
    return result;
}

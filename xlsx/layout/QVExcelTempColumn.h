#pragma once
// A group of runs of a spreadsheet page that overlap horizontally inside a row group, split
// into row groups (QVExcelTempRow) of runs that overlap vertically. See QVExcelTempRow.h for
// the nesting.
//
// Ownership: reference-counted. The group owns its two arrays; the runs and sub-groups in them
// are retained. Lists answered by get... and dataStructureArray() are new and owned by the
// caller. The page's rules are borrowed and must outlive the group.
#include "foundation/core/QVObject.h"

class QVArray;
class QVExcelRules;

class QVExcelTempColumn : public QVObject {
public:
    // runTexts becomes a shallow copy of runs (empty for null); no rows yet. overlapText is the
    // options' overlap setting and rules the page's rules (may be null), both handed to the
    // row groups.
    explicit QVExcelTempColumn(QVArray* runs, int overlapText = 0,
                               const QVExcelRules* rules = nullptr);
    ~QVExcelTempColumn() override;

    QVExcelTempColumn* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Sorts by top, joins the lines of each cell, splits into row groups and splits each of
    // those into its cells (QVExcelTempRow::creatCell).
    void creatTempRow1();
    // Replaces runTexts by the runs after joining lines written below each other
    // (FindRunTextsMergedInHeight).
    void mergeRunTextsStringByY();
    // Rebuilds rows from the vertically overlapping groups of runTexts.
    void creatTempRowsByY();
    // The runs of the rows in order, depth first; runTexts when there are no rows. A new list.
    QVArray* getAllRunTexts();
    // runTexts when there are no rows, else a list of the rows' dataStructureArray(). A new
    // list.
    QVArray* dataStructureArray();

    // QVExcelRunText elements. Never null.
    QVArray* runTexts = nullptr;
    // QVExcelTempRow elements. Never null.
    QVArray* rows = nullptr;
    // The overlap setting of the options, for the row groups.
    int overlapText = 0;
    // The page's rules, borrowed, for the row groups. May be null.
    const QVExcelRules* rules = nullptr;
};

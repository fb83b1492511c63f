#pragma once
// A band of runs of a spreadsheet page that overlap vertically, split into column groups
// (QVExcelTempColumn) of runs that overlap horizontally. Row and column groups nest: the
// page's row groups hold column groups, which hold row groups, which hold column groups.
//
// Ownership: reference-counted. The group owns its two arrays; the runs and sub-groups in them
// are retained. Lists answered by get... and dataStructureArray() are new and owned by the
// caller. The page's rules are borrowed and must outlive the group.
#include "foundation/core/QVObject.h"

class QVArray;
class QVExcelRules;

class QVExcelTempRow : public QVObject {
public:
    // runTexts becomes a shallow copy of runs (empty for null); no columns yet. overlapText is
    // the options' overlap setting that gluing along the line follows (0 by default); gluing
    // stops at the page's vertical rules (null: the page draws none).
    explicit QVExcelTempRow(QVArray* runs, int overlapText = 0,
                            const QVExcelRules* rules = nullptr);
    ~QVExcelTempRow() override;

    QVExcelTempRow* retain() override;
    const char* idClassName() override;
    const char* className() override;

    // Sorts by left edge, glues the pieces of each cell along the line, splits into column
    // groups and lays out each of those.
    void creatTempCell1();
    // Replaces runTexts by the runs after gluing neighbours on one baseline
    // (FindRunTextsMergedInWidth under overlapText).
    void mergeRunTextsStringByX();
    // Rebuilds columns from the horizontally overlapping groups of runTexts.
    void creatTempCloumnsByX();
    // Sorts by left edge and rebuilds the columns, without further nesting.
    void creatCell();
    // The runs of the columns in order, depth first; runTexts when there are no columns.
    // A new list.
    QVArray* getAllRunTexts();
    // runTexts when there are no columns, else a list of the columns' dataStructureArray().
    // A new list.
    QVArray* dataStructureArray();

    // QVExcelRunText elements. Never null.
    QVArray* runTexts = nullptr;
    // QVExcelTempColumn elements. Never null.
    QVArray* columns = nullptr;
    // The overlap setting of the options; the column groups hand it to their rows.
    int overlapText = 0;
    // The page's rules, borrowed; the column groups hand them to their rows. May be null.
    const QVExcelRules* rules = nullptr;
};

#pragma once
// Sorting, finding and merging of the runs of a spreadsheet page while it is laid out into
// rows and columns. Lists hold QVExcelRunText elements; other elements are ignored.
//
// The sorts reorder a list in place through the C library quicksort, so runs that compare
// equal end in no defined order. Every "find" answers a NEW list owned by the caller, holding
// the runs themselves (retained, not copied), and leaves its input unchanged; "first" means the
// first run of the input list. A null or run-less list gives an empty list. The merges answer a
// NEW run owned by the caller.
#include <cstdint>
#include <vector>

class QVArray;
class QVExcelRules;
class QVExcelRunText;

class QVExcelSortUtilities {
public:
    QVExcelSortUtilities() = delete;

    // By xLeft.
    static void SortRunTextsByX(QVArray* list);
    // By yTop; equal tops compare as "less", never as equal.
    static void SortRunTextsByY(QVArray* list);
    // By yTop when the tops differ by more than 0.1, else by xLeft: reading order.
    static void SortRunTextsByXY(QVArray* list);
    // By xLeft when the lefts differ by more than 0.1, else by yTop.
    static void SortRunTextsByYX(QVArray* list);

    // The first run and every later run whose top lies above the lowest baseline of the runs
    // taken so far (0.01 of slack): the runs of one band of lines.
    static QVArray* FindRunTextsCrossedInHeight(QVArray* list);
    // The first run and every later run starting left of the right-most end taken so far
    // (0.01 of slack): the runs of one band of columns.
    static QVArray* FindRunTextsCrossedInWidth(QVArray* list);
    // The first run and every later run on its baseline (within 1) with the same look
    // (isSameToRPr) that starts close enough to the right end taken so far. The gap allowed
    // depends on the overlap option: 2 |gap| < 2, 1 gap < 3, any other -3 < gap < 2.
    static QVArray* FindRunTextsMergedInWidth(QVArray* list, int option);
    // The first run and every later run with the same look that starts more than 1 left of the
    // first's right end and whose top lies within 2 of the lowest bottom taken so far: the
    // lines of one cell written below each other.
    static QVArray* FindRunTextsMergedInHeight(QVArray* list);

    // A copy of the first run whose text has the later texts appended without separator, with
    // the box of the whole group. Null for a group without runs.
    static QVExcelRunText* MergeRunTextsInWidth(QVArray* group);
    // As MergeRunTextsInWidth, with a blank before each appended text as long as the text so
    // far holds only single-byte characters.
    static QVExcelRunText* MergeRunTextsInHeight(QVArray* group);

    // The runs with the smallest rowIndex (columnIndex) of the list.
    static QVArray* FindRunTextsInSameRowIndex(QVArray* list);
    static QVArray* FindRunTextsInSameColumnIndex(QVArray* list);
    // The runs in that column.
    static QVArray* FindRunTextsInSameColumnIndex(QVArray* list, int column);
    // The runs whose columnIndexTemp differs from x by at most 1.
    static QVArray* FindRunTextsInSameColumnIndexTemp(QVArray* list, int64_t x);

    // Smallest xLeft, largest xRight, smallest yTop; 0 for a list without runs.
    static float GetMinxLeftInRunTexts(QVArray* list);
    static float GetMaxxRightInRunTexts(QVArray* list);
    static float GetMinxTopInRunTexts(QVArray* list);

    // Renumbers the columns the runs use 1, 2, 3 … in the order of their old numbers.
    static void CleanBlankColumInRunTexts(QVArray* list);

    // A NEW list owned by the caller: the elements of list that are not in removed (by
    // identity), in order.
    static QVArray* CreateListWithoutObjects(QVArray* list, QVArray* removed);
    // The finders that split a list into groups.
    enum class GroupKind { CrossedInHeight, CrossedInWidth, MergedInWidth, MergedInHeight };
    // A NEW list of new lists owned by the caller: the finder of that kind (option is the
    // overlap option of MergedInWidth) applied to what is left of the list's runs until none
    // is left, each group leaving the rest. A step stops scanning once no later run can join,
    // so lists sorted by the finder's coordinate cost about one pass in all. With rules
    // (borrowed, may be null), MergedInWidth glues no run across a vertical rule.
    static QVArray* CreateGroupsOfRunTexts(QVArray* list, GroupKind kind, int option,
                                           const QVExcelRules* rules = nullptr);

    // ⌈v⌉ and ⌊v⌋ as column numbers: clamped to ±kCoordinateLimit so that neighbours (±1) and
    // differences never overflow an int; NaN gives 0.
    static constexpr int kCoordinateLimit = 1000000000;
    static int CeilCoordinate(double v);
    static int FloorCoordinate(double v);

    // The element at index as a run, or null when it is none. Borrowed.
    static QVExcelRunText* RunTextAt(QVArray* list, int64_t index);
    // The runs of a list (null gives none), skipping elements that are not runs. Borrowed.
    static std::vector<QVExcelRunText*> RunTextsOf(QVArray* list);
};

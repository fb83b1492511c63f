#pragma once
// One line of text runs sharing a baseline: the unit between runs and the columns, sections and
// paragraphs built from them. Built from runs, it merges the runs that continue one another,
// orders them left to right and records the gaps where the text order breaks (its line spaces,
// which the column analysis looks for). It keeps its frame, its baseline (the lowest of its
// runs'), the scan range the runs cover and the greatest height of their frames, which the
// paragraph writer measures line shortfalls against. The static operations over arrays of runs
// serve the page's run filters and the paragraphs.
//
// Ownership: reference-counted (QVObject). The line owns its arrays and lineText and holds one
// reference to each run.
#include <atomic>
#include <cstdint>
#include <string>

#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVArray;
class QVDocxRunText;
class QVString;

class QVDocxRunTextLine : public QVObject {
public:
    // Empty arrays and text, zero frame; largest run height 5 (no run yet).
    QVDocxRunTextLine();
    // The same, then setRunTextArray(runs) and processRunTextArray(): merged, ordered,
    // measured and spaced.
    explicit QVDocxRunTextLine(QVArray* runs);
    ~QVDocxRunTextLine() override;

    // A new line with the same frame, baseline, scan range and run height, a copy of lineText,
    // the same spaces (shared) and the same runs. Owned by the caller.
    QVDocxRunTextLine* copy() override;
    QVDocxRunTextLine* retain() override;
    const char* idClassName() override;
    // "QVDocxRunTextLine".
    const char* className() override;
    // Baseline, frame, counts, lineText, scan range and spaces while logging is on, else
    // idClassName(). Owned by the line, valid until the next call.
    const char* descriptionN(int level) override;

    // runTextArray becomes a new array of the given runs (empty for null); then updateLineInfo.
    void setRunTextArray(QVArray* runs);
    // Appends the runs (no merging, no reordering); then updateLineInfo.
    void addRunTextArray(QVArray* runs);
    // Frame, baseline, scan range and largest run height from the runs; nothing for null or
    // empty.
    void updateLineInfo(QVArray* runs);
    // The greatest height of the frames of the line's runs; 5 before any run was measured.
    float maxRunHeight() const { return maxRunHeight_; }

    // Merges the runs that continue one another (in scan order, on the baseline, no gap),
    // orders the result left to right and measures it; then the line spaces and lineText.
    // Runs absorbed by a merge leave the line; the first run of each group changes in place.
    void processRunTextArray();
    // The spaces at the text-order breaks and at both ends, left to right (a new array, owned
    // by the caller); lineText is rebuilt from the runs with blanks, tabs and " | " at the
    // breaks. Null or empty runs: an empty array, lineText unchanged.
    QVArray* _findRowSpace(QVArray* runs);

    // Any run made from OCR results.
    bool isOCR();
    // Sum of the runs' textWidth.
    float allRunTextWidth();
    // The widest gap between neighbouring runs (0 at least); 0 for fewer than three runs.
    float getMaxSpaceWidth();
    // Width of text in the installed font of the first run at its size, not bold; 0 without
    // runs or font. Calls the installed-font service.
    float getTextWidth(QVString* text);
    // Width of text in the installed font named by the fontLength bytes at fontName, at
    // fontSize, not bold (what getTextWidth measures with its first run's font).
    static float TextWidthInFont(const char* fontName, size_t fontLength, float fontSize,
                                 QVString* text);
    // The last run's spaceWidth; 0 for a line without runs.
    float behindTextSpaceWidth();
    // A blank behind the last run (its addBlankSpaceTextBehind), then updateLineInfo; returns
    // the width added, 0 for a line without runs.
    float addBlankSpaceTextBehind();
    // Undoes super- and subscript: size from the glyph-box height (half points, downwards),
    // baseline at the glyph box's bottom.
    void removeScript();
    // IsAllScriptRunTextArray of the line's runs.
    static bool IsScriptLine(QVDocxRunTextLine* line);

    // Static operations over arrays of text runs. New arrays are owned by the caller and
    // retain their runs; a run answered alone is borrowed.
    // The leading group that continues the first run on its line without a gap: each next run
    // within 1 of its baseline, at the next scan index, with an equal run property, starting
    // right of the first run and less than 1 after the run before. Empty for null or empty.
    static QVArray* FindLeft2RightMergeRunTextArray(QVArray* runs);
    // The same group for the runs from index start on (a walk over groups without copying
    // what is left); empty when start lies outside.
    static QVArray* FindLeft2RightMergeRunTextArray(QVArray* runs, int64_t start);
    // Whether run, position places after first in scan order, continues the group of first
    // whose last run so far is last (the test of the group above).
    static bool IsLeft2RightMergeContinuation(QVDocxRunText* first, QVDocxRunText* last,
                                              QVDocxRunText* run, int64_t position);
    // Folds the runs into the first (texts appended, a blank at gaps over 1 when insertSpaces;
    // frame, widths, scan and text ranges joined) and standardises it; answers that first run
    // (borrowed), null for null or empty. Given answers, the standardising asks through them.
    static QVDocxRunText* MergeLeft2RightRunTextArray(
        QVArray* runs, bool insertSpaces, QVDocxRunText::InstalledFontAnswers* answers = nullptr);
    // The run with the smallest xLeft (earlier of equals); null for null or empty.
    static QVDocxRunText* FindXLeftRunText(QVArray* runs);
    // The run with the smallest pdfScanIndex (earlier of equals); null for null or empty.
    static QVDocxRunText* FindMinIndexRunText(QVArray* runs);
    static QVDocxRunText* FindNewScanRunText(QVArray* runs);
    // New array of the runs by ascending pdfScanIndex, equal indices in their order.
    static QVArray* SortRunTextArrayByIndex(QVArray* runs);
    // Sorts runs in place by pdfScanIndex; true when each run's text range ends where the
    // next one's begins. False for null or empty.
    static bool IsRunTextArrayPDFTextIndexContinuous(QVArray* runs);
    // New array of the blank runs (isBankSpaceRunText).
    static QVArray* FindBlankSpaceRunTextArray(QVArray* runs);
    // Every run is blank; true for null or empty.
    static bool IsBlankSpaceRunTextArray(QVArray* runs);
    // New array: the first run and every later run of its ShowTextIndex.
    static QVArray* FindSameShowTextIndexMergeRunTextArray(QVArray* runs);
    // New array: the first run and every later run it is a duplicate of.
    static QVArray* FindDuplicateRunTexts(QVArray* runs);
    // Sum of textWidth plus outsideSpacing (outside) or insideSpacing over the text runs.
    static float WordWidthForRunTextArray(QVArray* runs, bool outside);
    // All runs share one script that is not baseline; false for null or empty.
    static bool IsAllScriptRunTextArray(QVArray* runs);

    // Whether a paragraph of these write lines (arrays of runs, left to right) reads right to
    // left: its text holds right-to-left letters at least as many as left-to-right ones.
    static bool IsRightToLeftWriteRunGroupArray(QVArray* lines);
    // One write line in reading order under the given base direction: a new array (owned by
    // the caller) whose text runs are copies of one direction each (rightToLeft set on
    // right-to-left text, outsideSpacing shared by characters), tab runs taking their places
    // in the order and every other object first, as it was. Null when the line reads as it
    // stands (no right-to-left text under a left-to-right base): write it as it is.
    static QVArray* NewLogicalOrderWriteRunArray(QVArray* line, bool rightToLeftBase);

    // Static operations over arrays of lines (QVDocxRunTextLineArrays.cpp). A line's top is
    // its lineFrame's y, its bottom y + height. New arrays are owned by the caller and retain
    // their lines; a line answered alone is borrowed. Null counts as empty.

    // Union of the lines' frames from the first; the zero rect for no line.
    static QVRect FrameOfLineArray(QVArray* lines);
    static QVRect GetRunTextLineUnionFrame(QVArray* lines);
    // Sum of the frame widths; 0 for no line.
    static float WidthOfLineArray(QVArray* lines);
    // The line with the extreme key, the earlier on ties; null for no line.
    static QVDocxRunTextLine* FindMinWidthRunTextLine(QVArray* lines);
    static QVDocxRunTextLine* FindMaxHeightRunTextLine(QVArray* lines);
    static QVDocxRunTextLine* FindMinHeightRunTextLine(QVArray* lines);
    // Largest bottom.
    static QVDocxRunTextLine* FindBottomRunTextLine(QVArray* lines);
    // Smallest top.
    static QVDocxRunTextLine* FindTopYRunTextLine(QVArray* lines);
    // Smallest yBase.
    static QVDocxRunTextLine* FindBaseYRunTextLine(QVArray* lines);
    static QVDocxRunTextLine* FindMinIndexRunTextLine(QVArray* lines);
    // New arrays ordered by top, yBase or pdfScanIndexMin; equal keys keep their order.
    static QVArray* SortRunTextLineArrayByTopY(QVArray* lines);
    static QVArray* SortRunTextLineArrayByBaseY(QVArray* lines);
    static QVArray* SortRunTextLineArrayByIndex(QVArray* lines);

    // Every step between neighbouring tops is within 1.5 of the first step. False for no
    // line, true for one.
    static bool IsRunTextLineSameDistanceY(QVArray* lines);
    // An oversized initial letter at the start of a block (a drop capital): a new array of
    // the initial's runs, or null when there is none.
    static QVArray* FindFirstBigFontRunTextLine(QVArray* lines);
    // Runs taken left to right overlap by more than a glyph-box width. False for fewer than 2.
    static bool HaveXOverlapRunTextArray(QVArray* runs);
    // Vertically touching lines that are one line with superscripts or subscripts.
    static bool IsScriptRunTextLineArray(QVArray* lines);
    // Marks the smaller lines of a script group as super- or subscript, sizes them and puts
    // their runs on the main line's baseline.
    static void SetupScriptRunTextLineArray(QVArray* lines);
    // All runs of the lines follow each other in text order; false for no line.
    static bool IsRunLineArrayPDFTextIndexContinuous(QVArray* lines);
    // The lines stand side by side rather than on top of each other; false for no line.
    static bool IsRunLineArrayMergeWidthEnough(QVArray* lines);
    // The lines share enough height to be one line; false for no line.
    static bool IsRunLineArrayMergeHeightEnough(QVArray* lines);
    // New array: the first run of lines from the top that overlap vertically, by baseline.
    static QVArray* FindIntersectRunTextLineArrayY(QVArray* lines);
    // New array of the bands (new arrays, possibly empty) that taking
    // FindIntersectRunTextLineArrayY out of what is left gives, top to bottom, until nothing is
    // left (the first line going when a band takes none). Sorts the lines once.
    static QVArray* SplitRunTextLineArrayIntersectY(QVArray* lines);
    // New array of new lines whose runs follow each other in text order, by baseline.
    static QVArray* SplitRunTextLineForContinuous(QVDocxRunTextLine* line);
    // New array: every line split as above, by baseline; one line is kept as it is.
    static QVArray* SplitRunTextLineArrayContinuous(QVArray* lines);
    // New array: the lines by scan index while together they stay continuous in text order
    // (the first line, then each later one with which the group stays continuous).
    static QVArray* FindRunTextLineArrayIndexContinuous(QVArray* lines);
    // New array of new arrays: FindRunTextLineArrayIndexContinuous of the lines, then of what
    // each group leaves, until every line is in a group; O(n log n) in the runs when no two
    // runs share a text start or end. A set cancel flag ends it early with the groups so far.
    // (QVDocxRunTextLineOrder.cpp, with the two splits above.)
    static QVArray* SplitRunTextLineArrayIndexContinuous(QVArray* lines,
                                                         const std::atomic<bool>* cancel = nullptr);
    // New array: the lines that can be written as one line with the first (by baseline) or,
    // with fromTallest, the tallest line.
    static QVArray* FindRunTextLineArrayAs1Line(QVArray* lines, bool fromTallest);
    // New array of new arrays: FindRunTextLineArrayAs1Line(left, false) of the lines, then of
    // what is left, a group of two or more leaving left, else left's first line alone, until
    // every line is in one; O(n log n) when the lines lie apart. A set cancel flag ends it
    // early with the groups so far. (QVDocxRunTextLineOrder.cpp.)
    static QVArray* SplitRunTextLineArrayAs1Line(QVArray* lines,
                                                 const std::atomic<bool>* cancel = nullptr);
    // One line of all runs (a new line owned by the caller; one line comes back with one more
    // reference); null for no line.
    static QVDocxRunTextLine* MergeRunTextLineArray(QVArray* lines);
    // New array: the leading lines that each reach more than 1 above the bottom of the line
    // before; empty when fewer than two do.
    static QVArray* FindOverlapRunTextLineY(QVArray* lines);

    // Owned; QVDocxRunText elements.
    QVArray* runTextArray = nullptr;
    // Owned, never null.
    QVString* lineText = nullptr;
    QVRect lineFrame = {{0, 0}, {0, 0}};
    float wordSingleLineHeight = 0.0f;
    // Owned; the text-order gaps of the line.
    QVArray* lineSpaceArray = nullptr;
    float yBase = 0.0f;
    int64_t pdfScanIndexMin = 0;
    int64_t pdfScanIndexMax = 0;

    // The height a line has before any run is measured.
    static constexpr float kDefaultRunHeight = 5.0f;

private:
    float maxRunHeight_ = kDefaultRunHeight;
    std::string description_;
};

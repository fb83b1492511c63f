#pragma once
// The column analysis of one block of text lines: the vertical white strips that every line
// leaves free at its text-order breaks (its line spaces, margins included), the column groups
// of lines or line pieces between neighbouring strips, and which strips are worth keeping as
// column gaps. The page layout and the page sections make one column object per block, merge
// vertically adjacent blocks whose column structure agrees, and build columns from the groups.
//
// Calling order: CreateRunTextColumn; createColumGroup; optimizeColumnSpaces; createColumGroup
// again (it rebuilds only when strips were dropped); optimizeColumnGroups.
//
// Ownership: reference-counted (QVObject). The column owns its three arrays, holds a
// reference to every line it was given and owns the lines it built for partial groups. Page
// worker thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/QVObject.h"
#include "foundation/graphics/QVGeometry.h"

class QVArray;

class QVDocxRunTextColumn : public QVObject {
public:
    QVDocxRunTextColumn();
    ~QVDocxRunTextColumn() override;

    // A new column (caller owns it) with isColumnMode set as given, then setLineArray(lines).
    static QVDocxRunTextColumn* CreateRunTextColumn(QVArray* lines, bool isColumnMode);
    // A new column (caller owns it) equal to CreateRunTextColumn(base's lines then more,
    // isColumnMode) in lines, frame, scan range and strips, its groups not yet made. The strips
    // carry on from base's, so a block grown band by band costs the new lines only. Null or
    // empty more gives a column of base's lines.
    static QVDocxRunTextColumn* CreateRunTextColumnAppending(QVDocxRunTextColumn* base,
                                                             QVArray* more, bool isColumnMode);

    // Same frame, scan range and flag; shallow copies of the three arrays. Owned by the caller.
    QVDocxRunTextColumn* copy() override;
    QVDocxRunTextColumn* retain() override;
    const char* idClassName() override;
    // "QVDocxRunTextColumn".
    const char* className() override;
    // Frame, strips, counts, first and last line text and scan range while logging is on,
    // else idClassName(). Owned by the column, valid until the next call.
    const char* descriptionN(int level) override;

    // Takes a new array of the lines (empty for null), updates the frame and scan range and,
    // in column mode, finds the strips common to all lines.
    void setLineArray(QVArray* lines);
    // Fills columnGroupArray from the strips, once: the lines between the middles of every
    // pair of neighbouring strips, or all lines as one group with fewer than 3 strips.
    void createColumGroup();
    // Drops strips that separate no real columns (a single line, stacked groups, one-line
    // continuations, narrow inner groups); clears the groups when any strip was dropped.
    void optimizeColumnSpaces();
    // Removes the groups made only of blank lines (with more than one group).
    void optimizeColumnGroups();
    // Every group's runs, by scan index, cover one continuous scan range. Without groups yet,
    // reads the groups createColumGroup would make without making them (they are made when a
    // group piece would merge runs, as making them does).
    bool isPDFScanIndexContinuousRunTextInEveryColumn();
    // The gap between the bottom-most line and the line before it in its group when both are
    // of about one height, else 0.
    float bottomNeedSpace();
    // The leading columns (given top to bottom) that can be merged into one column structure:
    // a new array (caller owns it) of the given column objects, the first always included.
    // Empty for null or empty input.
    static QVArray* FindMergeRunTextColumnArray(QVArray* columns);

    // New arrays (caller owns them) of the groups: inner groups narrower than a column, and
    // groups of blank lines only.
    QVArray* findSmallWidthColumns();
    QVArray* findBankSpaceColumns();
    // Regroups the existing groups between the strips that remain. A group that fits between
    // no pair of strips joins the group whose interval it overlaps most, or stays a group of
    // its own: no line is lost.
    void updateColumGroupArrayWhileSpaceUpdated();
    // Some line of a stands beside some line of b (shares vertical extent).
    static bool ColumYIntersectLineArrayA(QVArray* a, QVArray* b);
    // One group is a single line that continues a line of the other on its baseline.
    static bool IsSingleColumLineArrayA(QVArray* a, QVArray* b);

    // Owned; the block's lines, retained, in the caller's order.
    QVArray* lineArray = nullptr;
    int64_t pdfScanIndexMin = 0;
    int64_t pdfScanIndexMax = 0;
    // Owned; QVRectClass strips left to right, each spanning the block's height.
    QVArray* columnSpaceRectArray = nullptr;
    // Owned; QVArray of QVDocxRunTextLine per group, left to right.
    QVArray* columnGroupArray = nullptr;
    bool isColumnMode = true;
    QVRect columnGroupFrame = {{0, 0}, {0, 0}};

    // Inner groups narrower than this are not columns (numbers, bullets, markers).
    static constexpr float kMinColumnWidth = 36.0f;

private:
    // One free strip's horizontal extent while lines are added.
    struct FreeSpan {
        float x;
        float width;
    };

    void appendLines(QVArray* lines);
    // The area of the group between strips i - 1 and i.
    QVRect groupAreaAt(int64_t i);
    void stripsFromFreeSpans();
    void stripsFromLines();
    bool spacesMeetEveryStrip() const;
    using ScanSpans = std::vector<std::vector<std::pair<int64_t, int64_t>>>;
    // scanRead_ brought up to all lines: the scan spans of the runs in each group
    // createColumGroup would make, each group's sorted by index (equal indices in line order).
    // False when a part of a line would merge runs (only making the groups tells).
    bool readScanSpans();
    // Appends to spans the spans of the lines from from[g] on, group by group, as
    // readScanSpans reads them.
    bool addScanSpans(const std::vector<int64_t>& from, const std::vector<QVRect>& areas,
                      ScanSpans& spans);
    // Every run lies inside the height of area (which all groups share), so that it is in a
    // group by its horizontal place alone.
    bool runsInsideHeightOf(QVRect area) const;
    void removeSpacesAt(const std::vector<bool>& marked);

    // The strips as they stand after the lines added so far, horizontally. A line's space cuts
    // a strip only where both overlap across, so these are the strips whenever every space of
    // the later lines meets the block's height; spaceTopMax_, spaceBottomMin_ and
    // spacesUpright_ (over the positive-width spaces of every line but the first) tell when.
    std::vector<FreeSpan> freeSpans_;
    float spaceTopMax_ = 0.0f;
    float spaceBottomMin_ = 0.0f;
    bool spacesUpright_ = true;
    bool anySpace_ = false;
    // The vertical extent of every run's box (all of them finite: runsUpright_).
    float runTopMin_ = 0.0f;
    float runBottomMax_ = 0.0f;
    bool runsUpright_ = true;
    bool anyRun_ = false;
    // The group spans as last read, and the group areas and line count they were read for.
    // A column grown from another carries them on: while every run lies inside the areas'
    // height, a group whose area keeps its horizontal extent reads only the new lines.
    struct ScanRead {
        std::vector<QVRect> areas;
        ScanSpans spans;
        int64_t lines = 0;
        uint64_t generation = 0;
        bool reusable = false;
    };
    ScanRead scanRead_;
    std::string description_;
};

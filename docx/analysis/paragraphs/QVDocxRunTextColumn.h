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
    // Every group's runs, by scan index, cover one continuous scan range.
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
    void updateColumnInfo(QVArray* lines);
    void removeSpacesAt(const std::vector<bool>& marked);
    std::string description_;
};

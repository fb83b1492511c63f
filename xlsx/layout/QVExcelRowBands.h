#pragma once
// The row bands of a page, top to bottom, and the lines of wrapped cells that belong to the
// band above them. A band is the group of runs that cross each other in height; its first line
// holds the row's cells. When the other cells of a row are set on the first line of a wrapped
// cell (top-aligned, as most producers set them), the cell's further lines form bands of their
// own. Such a band joins the band above when every run of it continues one cell of that band
// (same look, under the cell, its top within 2 points or 0.4 of the font size of the bottom of
// the line above), it has fewer cells
// than that band, and the lines show that they wrapped: the first word of each line would not
// have fitted at the end of the line above before the next cell, or the table shows cell
// padding (the lines stand closer to each other than to the rows on both sides, by more than
// a point), or the cell is the last of its row and its lines continue it alone: each starts at
// the cell's left edge, at the pitch of the lines above them (no further apart than the first
// line stands from the row before), and the cell is no paragraph body (not wider than half the
// row). A lone label under a cell of a table set solid (rows as close as lines) fits beside
// the line above and keeps its own row, however the last cell wraps.
//
// With the page's rules, a horizontal rule between two lines makes them rows of their own,
// and a vertical rule parts the cells of a line however close they stand.
//
// Cost: one pass over the bands; a band is compared with the band above it only, and a run with
// the runs of that band.
//
// Ownership: the bands hold borrowed runs, except the merged runs listed in `made`. The rules
// are borrowed.
#include <vector>

class QVExcelRules;
class QVExcelRunText;

class QVExcelRowBands {
public:
    using Runs = std::vector<QVExcelRunText*>;

    // Joins the bands of wrapped lines into the band above them, in place; the order of the
    // bands stays. The lines of each wrapped cell become one run (a blank between the lines, as
    // the line joining of a cell makes it), standing where the cell's first line stood; these
    // new runs are also listed in *made, and the caller releases them once it holds them.
    // The page's rules may be null (it draws none).
    static void JoinWrappedLines(std::vector<Runs>* bands, std::vector<QVExcelRunText*>* made,
                                 const QVExcelRules* rules = nullptr);
};

#pragma once
// Horizontal alignment detection of one sheet column: the text boxes of the column's cells
// are measured as lines, the edge most of them share (heads, middles or tails) is found, and
// every cell gets left, center or right from it. QVExcelUtilities::UpdateColumnCellsAlignment
// (declared in xlsx/records/QVExcelUtilities.h) is the entry point the sheet builder calls;
// it is defined with this family.
//
// Geometry: points of the page's display space, origin at the top left.
//
// Ownership: the line arrays belong to the caller; nothing here keeps state, so any thread
// may call it on lines of its own.

// One measured cell of a column.
struct QVExcelLine {
    // Position of the cell in the column's cell list.
    int cellIndex;
    // Left edge, width and height of the cell's text box.
    float x;
    float width;
    float height;
    // 'N' not decided, then 'L', 'C' or 'R'.
    char align;
};

// Writes the endpoint kind most lines share ('H' heads, 'M' middles, 'T' tails) and its
// position. Lines count for each other when their endpoints lie within `tolerance` and their
// heights within `heightTolerance`. Ties go to the heads, then to the tails. Nothing is
// written for no lines (or null outputs); one line gives 'H' at its x.
void qv_excel_findMostCommonEndpoint(QVExcelLine* lines, int count, float tolerance,
                                     float heightTolerance, char* kind, float* position);

// Writes `align` of every line from the common endpoint found above. When the three union
// values are all below -1 the union extent is computed from the lines instead.
void qv_excel_alignLines(QVExcelLine* lines, int count, char kind, float position, float tolerance,
                         float unionLeft, float unionRight, float unionCenter);

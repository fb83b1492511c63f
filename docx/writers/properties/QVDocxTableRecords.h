#pragma once
// The value records of tables: cell margins, the floating position, table properties
// (QVDocx_TblPr), the column grid (QVDocx_TblGrid), row properties (QVDocx_TrPr) and cell
// properties (QVDocx_TcPr), built from the borders, colours and shading of
// QVDocxPropertyRecords.h. Plain values without pointers; lengths in points. Defaults come from
// QVDocxUtilities.
#include <cstddef>
#include <cstdint>

#include "docx/writers/properties/QVDocxPropertyRecords.h"

inline constexpr size_t kQVDocxTableTextSize = 32;
inline constexpr size_t kQVDocxCaptionSize = 1024;

// Width types: 0 "nil", 1 "auto", 2 "dxa", 3 "pct".
typedef int32_t QVDocx_Width_Type;
enum : QVDocx_Width_Type {
    QVDocx_Width_Type_Nil = 0,
    QVDocx_Width_Type_Auto = 1,
    QVDocx_Width_Type_Dxa = 2,
    QVDocx_Width_Type_Pct = 3,
};

// Anchors of a floating table: 0 "none", 1 "margin", 2 "page", 3 "text".
typedef int32_t QVDocx_Anchor_Type;
enum : QVDocx_Anchor_Type {
    QVDocx_Anchor_Type_None = 0,
    QVDocx_Anchor_Type_Margin = 1,
    QVDocx_Anchor_Type_Page = 2,
    QVDocx_Anchor_Type_Text = 3,
};

// Table alignment: 0 "left", 1 "right", 2 "center".
typedef int32_t QVDocx_TextAlignment_Type;
// Layout: 0 "fixed", 1 "autofit".
typedef int32_t QVDocx_Layout_Type;
// Row height rule: 0 "auto", 1 "atLeast", 2 "exact".
typedef int32_t QVDocx_Height_Type;
// Cell vertical alignment: 0 "top", 1 "center", 2 "bottom".
typedef int32_t QVDocx_VerticalAlignment_Type;
// Vertical merge: 0 none, 1 "continue", 2 "restart", 3 continuation written without a value.
typedef int32_t QVDocx_Merge_Type;

struct QVDocx_Margin {
    float width;
    QVDocx_Width_Type type;
};

struct QVDocx_Margins {
    QVDocx_Margin top;
    QVDocx_Margin left;
    QVDocx_Margin bottom;
    QVDocx_Margin right;
};

// Floating position of a table.
struct QVDocx_TblpPr {
    float leftFromText;
    float rightFromText;
    float topFromText;
    float bottomFromText;
    QVDocx_Anchor_Type vertAnchor;
    QVDocx_Anchor_Type horzAnchor;
    float tblpX;
    float tblpY;
    // Kept, not written: "NULL" by default.
    char tblpXSpec[kQVDocxTableTextSize];
    char tblpYSpec[kQVDocxTableTextSize];
};

struct QVDocx_TblPr {
    QVDocx_TblpPr position;
    // Not used.
    int32_t reserved;
    // Written from 2 bytes on; "TableGrid" by default.
    char style[kQVDocxTableTextSize];
    float width;
    QVDocx_Width_Type widthType;
    QVDocx_TextAlignment_Type justification;
    float indent;
    QVDocx_Width_Type indentType;
    QVDocx_Borders borders;
    // Written from 2 bytes on.
    char caption[kQVDocxCaptionSize];
    QVDocx_Shading shading;
    QVDocx_Margins cellMargins;
    float cellSpacing;
    QVDocx_Width_Type cellSpacingType;
    QVDocx_Layout_Type layout;
    // Look flags, in this order.
    bool firstColumn;
    bool lastColumn;
    bool firstRow;
    bool lastRow;
    bool noHBand;
    bool noVBand;
    // "01E0" by default.
    char look[kQVDocxTableTextSize];
    int32_t colBandSize;
    int32_t rowBandSize;
    // The table's size, so that a cell knows which table border its outer side repeats.
    int32_t rowCount;
    int32_t columnCount;
};

struct QVDocx_TblGrid {
    // Readers use at most kQVDocxMaxGridColumns of it; 0 or less means no grid.
    int32_t columnCount;
    float columnWidths[kQVDocxMaxGridColumns];
};

// The number of grid columns a reader may use: columnCount within 0..kQVDocxMaxGridColumns.
inline int32_t QVDocxTblGridColumnCount(const QVDocx_TblGrid& grid)
{
    if (grid.columnCount <= 0) {
        return 0;
    }
    return grid.columnCount > kQVDocxMaxGridColumns ? kQVDocxMaxGridColumns : grid.columnCount;
}

struct QVDocx_TrPr {
    bool cantSplit;
    bool hidden;
    QVDocx_TextAlignment_Type justification;
    float cellSpacing;
    QVDocx_Width_Type cellSpacingType;
    bool tblHeader;
    QVDocx_Height_Type heightRule;
    float height;
    // Kept with the row (the heaviest of its cells'), not written.
    QVDocx_Border top;
    QVDocx_Border left;
    QVDocx_Border bottom;
    QVDocx_Border right;
};

struct QVDocx_TcPr {
    int32_t gridSpan;
    bool hideMark;
    bool noWrap;
    bool tcFitText;
    QVDocx_Shading shading;
    QVDocx_Margins cellMargins;
    QVDocx_Borders borders;
    float width;
    QVDocx_Width_Type widthType;
    QVDocx_VerticalAlignment_Type verticalAlignment;
    QVDocx_Merge_Type verticalMerge;
};

#pragma once
// The exact attribute words of WordprocessingML and VML for the property codes, and the dash
// classes of drawn lines. Every word is a constant text (never freed); a code outside a table
// gives the fallback stated beside the function. Any thread may call these.
#include <cstdint>

#include "docx/writers/properties/QVDocxTableRecords.h"

class QVArray;

// 0 "left", 1 "right", 2 "center", 3 "both", 4 "distribute"; null otherwise.
const char* TextAlignString(QVDocx_PPr_JC justification);
const char* BOOLValueTypeString(bool value);
// 0 "nil", 1 "auto", 2 "dxa", 3 "pct"; "auto" otherwise.
const char* TableWidthTypeString(QVDocx_Width_Type type);
// 0 "nil", 1 "continue", 2 "restart", 3 "end"; "continue" otherwise.
const char* TableMergeTypeString(QVDocx_Merge_Type type);
// 0 "auto", 1 "atLeast", 2 "exact"; "auto" otherwise.
const char* TableHeightTypeString(QVDocx_Height_Type type);
// 0 "top", 1 "center", 2 "bottom"; "top" otherwise.
const char* TableVerticalAlignmentTypeString(QVDocx_VerticalAlignment_Type type);
// 0 "left", 1 "right", 2 "center"; "left" otherwise.
const char* TableTextAlignmentTypeString(QVDocx_TextAlignment_Type type);
// 0 "nil", 1 "clear", 2 "pct10" ... 10 "solid"; "start" otherwise.
const char* TableShadingTypeString(QVDocx_Shading_Style style);
// 0 "fixed", 1 "autofit"; "fixed" otherwise.
const char* TableLayoutTypeString(QVDocx_Layout_Type type);
// 0 "none", 1 "margin", 2 "page", 3 "text"; "none" otherwise.
const char* TableAnchorTypeString(QVDocx_Anchor_Type type);
// The 27 border words, 0 "none" ... 26 "thinThickThinSmallGap"; "none" otherwise.
const char* TableBorderTypeString(QVDocx_Border_Style style);

// Dash styles of drawn lines.
typedef int32_t QVDocx_LineDashType;
enum : QVDocx_LineDashType {
    QVDocx_LineDashType_Solid = 0,
    QVDocx_LineDashType_ShortDash = 1,
    QVDocx_LineDashType_ShortDot = 2,
    QVDocx_LineDashType_ShortDashDot = 3,
    QVDocx_LineDashType_ShortDashDotDot = 4,
    QVDocx_LineDashType_Dot = 5,
    QVDocx_LineDashType_Dash = 6,
    QVDocx_LineDashType_LongDash = 7,
    QVDocx_LineDashType_DashDot = 8,
    QVDocx_LineDashType_LongDashDot = 9,
    QVDocx_LineDashType_LongDashDotDot = 10,
    QVDocx_LineDashType_Custom = 11,
};

// The VML word of `type` when version is 2006, else the DrawingML word; null outside 0..11.
const char* LineDashTypeString(QVDocx_LineDashType type, int version);
// Classifies a dash array (QVNumber lengths in points) against the line width: 1..10, or -1
// for a null or empty array. Never 0 or 11. Lengths that are NaN count as long dashes.
QVDocx_LineDashType LineDashTypeForDashPattern(QVArray* dashes, float lineWidth);
// LineDashTypeString of the classification; null when it gives -1.
const char* LineDashTypeStringForDashPattern(QVArray* dashes, float lineWidth, int version);

#pragma once
// Tolerant equality of the model's property records. The page analysis merges runs and
// paragraphs whose properties compare equal, and the table writers leave out cell borders
// equal to the table's. Pure functions of their arguments; any thread may call them.
#include <cstdint>

#include "docx/writers/properties/QVDocxPropertyRecords.h"

// Each component within 4 of the given value (difference at most 4).
bool QVColorEqual(QVDocx_Color color, int32_t red, int32_t green, int32_t blue, int32_t alpha);
// Each component differs by less than `tolerance`.
bool QVColorEqual(QVDocx_Color color, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                  int32_t tolerance);
bool IsEqualColorValue(QVDocx_Color color, int32_t red, int32_t green, int32_t blue, int32_t alpha,
                       int32_t tolerance);
// Each pair of components differs by at most 4.
bool IsEqualColor(QVDocx_Color a, QVDocx_Color b);
// Each pair of components differs by less than `tolerance`.
bool IsEqualColor(QVDocx_Color a, QVDocx_Color b, int32_t tolerance);

// Same fontName, sizes within 1 point, colour and highlight colour exactly equal, equal
// highlight flag, bold, italic, underline, strike and script. Spacing and scale are ignored.
bool IsEqualRPr(QVDocx_RPr a, QVDocx_RPr b);
// Same fontNameGeneral (the PDF font's name as scanned) and sizes within 1 point.
bool IsEqualRPr_InParagraph(QVDocx_RPr a, QVDocx_RPr b);
// Same fontName, sizes within 1 point, scale and character spacing exactly equal.
bool IsEqualRPrFont(QVDocx_RPr a, QVDocx_RPr b);
// firstLine, leftIndent, spaceBefore, spaceAfter and lineSpacing within 0.1 point each, the
// same lineRule text and justification. rightIndent is ignored.
bool IsEqualPPr(QVDocx_PPr a, QVDocx_PPr b);
// Same style, size and space exactly, colours by IsEqualColor, same shadow.
bool IsEqualBorder(QVDocx_Border a, QVDocx_Border b);
// top, left, bottom and right pairwise by IsEqualBorder; inside and diagonal borders ignored.
bool IsEqualBorders(QVDocx_Borders a, QVDocx_Borders b);
// Same style, fills and colours by IsEqualColor; the value is ignored.
bool IsEqualShading(QVDocx_Shading a, QVDocx_Shading b);
// Style 17..22: the thick-thin and thin-thick styles.
bool IsEqualThickThinBorderStyle(QVDocx_Border_Style style);
// Style 24..26.
bool IsEqualThinThickThinBorderStyle(QVDocx_Border_Style style);

// Lines a border style draws: 0 below 2, 1 for 2..14, 2 for 15..22, 3 from 23 on.
int TableBorderLineCount(QVDocx_Border_Style style);
// The visible thickness: the line count times the size rounded to a quarter point (halves away
// from zero). A size that is not finite counts as 0.
float DisplayBoarderSize(QVDocx_Border border);

#pragma once
// The free helpers of the page's first stages (run filters and merges): the split of a merge
// group at blank runs, the tests that decide whether a drawing hides the text drawn before it
// under its box, and the comparators other stages sort runs with. The stages themselves are
// QVDocxPage members (QVDocxPageRunFilters.cpp).
#include <cstdint>

#include "foundation/graphics/QVGeometry.h"

class QVArray;
class QVDocxImageInfo;
class QVDocxPathInfo;
class QVString;

// The pieces of a merge group (a new array, owned by the caller, of arrays of runs): one blank
// between two texts stays inside a piece, two or more blanks split the group and vanish, blanks
// at either end vanish; a group of blanks only gives no piece. One run: the group itself is the
// only piece. Empty for null or empty.
QVArray* trimMergeRunTextArray(QVArray* runs);

// A picture hides the text under it unless it is translucent (its info's overall alpha below
// kQVDocxOpaqueAlpha) or its file, imagePath, is a PNG (which may be transparent: a path
// ending in "png" or "PNG"). A picture without info is not exempt.
bool QVDocxPictureHidesTextBelow(QVDocxImageInfo* info, QVString* imagePath);
// A filled rectangle that is not an annotation hides the text under it when it is opaque as
// painted: fill alpha x overall alpha at least kQVDocxOpaqueAlpha, the pictures' rule (a
// translucent highlight keeps its text).
bool QVDocxRectangleHidesTextBelow(bool isAnnotation, int32_t lineType, QVDocxPathInfo* info);
// Removes from runs (text runs) those drawn before scanIndex whose frame lies inside box;
// answers how many left.
int64_t QVDocxRemoveRunTextsUnder(QVArray* runs, QVRect box, int64_t scanIndex);

// Opacity from which a drawing hides what lies under it.
inline constexpr float kQVDocxOpaqueAlpha = 0.9f;
// The line type of a path run drawn as a rectangle.
inline constexpr int32_t kQVDocxLineTypeRectangle = 6;

// qsort comparators over array slots (-1, 0, 1): ascending pdfScanIndex of runs; ascending
// element count of arrays; ascending yBase of text runs (values that do not compare, NaN,
// count as equal). Elements of another kind count as 0.
int Comparator_SortRunByPDFScanIndexAscending(const void* a, const void* b);
int Comparator_SortByArrayCountAscending(const void* a, const void* b);
int Comparator_SortRunByYBaseAscending(const void* a, const void* b);

#pragma once
// Straightening a skewed page: the page turned by a small angle about its centre in one
// interpolating pass over its pixels, in the page's own depth (8-bit grey stays grey, 32-bit colour stays colour),
// each pixel interpolated between the four source pixels around the point it comes from, so
// that strokes keep their weight.
#include <cstdint>

struct Pix;

// The page turned clockwise (y down) by radians about its centre (width / 2, height / 2), the
// size kept; what comes in from outside the page is white. Red, green and blue of a 32-bit page
// are turned, its fourth byte is 0. A grey page is read through a plain copy of its bytes
// (one grey page of memory more while it turns).
//
// Ownership: NEW image (pixDestroy) of the page's size, depth and resolution, owned by the
// caller; the page stays the caller's. Null for a null page, a depth other than 8 without
// colour map or 32, an angle that is not finite, or a failed allocation.
Pix* QVOCRRotatePage(Pix* page, float radians);

// The same turn of an 8-bit grey page (no colour map) done where the page lies, taking no
// memory: the page's own words become the turned page, and rows (width x height bytes, no
// padding, the caller's) receive it as plain bytes, one row after another, as the OCR record of
// one byte a pixel holds it. Pixels equal QVOCRRotatePage's. While it turns, the page's words
// are read as plain bytes: no other thread may read the page meanwhile.
//
// Ownership: page and rows stay the caller's. False, both untouched, for a null page or rows,
// another depth, a colour map, or an angle that is not finite.
bool QVOCRRotateGreyPageInPlace(Pix* page, float radians, uint8_t* rows);

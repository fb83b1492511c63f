#pragma once
// Straightening a skewed page: the page turned by a small angle about its centre in one
// interpolating pass over its pixels, in the page's own depth (8-bit grey stays grey, 32-bit colour stays colour),
// each pixel interpolated between the four source pixels around the point it comes from, so
// that strokes keep their weight.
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

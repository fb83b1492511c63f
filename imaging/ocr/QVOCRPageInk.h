#pragma once
// The ink of a page, as the skew measurement, the text's resolution and the speck pass see it:
// every pixel darker than a fixed grey level. A fixed level costs a twentieth of the engine's own
// thresholding, which a straightened page would need again.
struct Pix;

// A 1-bit image of the page's size and resolution with ink set where the page is darker than
// level (0..256): for an 8-bit grey page its value, for a 32-bit colour page its luminance
// (ITU-R BT.601 weights in 256ths, rounded) below level; any other depth goes through the
// image library's own conversion to 1 bit at that level. Pad bits past a row's last pixel are
// clear.
//
// Ownership: NEW image (pixDestroy) owned by the caller; the page stays the caller's. Null for a
// null page or a failed allocation.
Pix* QVOCRInkOfPage(Pix* page, int level);

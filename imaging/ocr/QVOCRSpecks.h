#pragma once
// Dust on a scanned page: specks of ink too small to be a stroke and too far from any other ink
// to be a point, a dot or an accent. In sparse-text segmentation the engine joins a speck a few
// points above or below a word to that word: the word's box grows to take it in, the word is
// read from a squeezed image, and comes out as garbage of no confidence. Painted out before the
// engine sees the page, the words are read whole.
struct Pix;

// Largest side of a speck, in inches: a point or an i's dot of 8-point type is about 0.015 inch,
// and always lies within a stroke's width of its letters.
constexpr double kQVOCRSpeckMaxInches = 0.02;
// A speck has no other ink this near, in inches (about 3 points): the gap between a letter
// and its point or dot is a fraction of that.
constexpr double kQVOCRSpeckClearanceInches = 0.04;
// At most this many specks are painted out on one page: a page of more such marks is a
// halftone or a stipple, not dust, and is left as it is.
constexpr int kQVOCRMaxSpecks = 2000;

// Paints the specks of page (8-bit grey or 32-bit colour, borrowed) white, in place; ink (1 bit
// per pixel, ink set, the page's size, borrowed) tells where they are, dpi their size. Answers
// how many were painted out: 0 when the page has no speck, holds more than kQVOCRMaxSpecks
// (nothing is painted then), or is of another depth or size.
int QVOCRPaintOutSpecks(Pix* page, Pix* ink, unsigned dpi);

#pragma once
// The resolution a page is drawn at for OCR. A scanned page is one large image: drawn at that
// image's own resolution its samples reach the engine one to one, as the engine would read
// the scan itself, with nothing blown up or thinned out by resampling, and the page costs the
// least to draw. Any other page is drawn at the resolution the user asked for.
class Page;

// The scan's samples must cover at least this share of the page's area for the page to count
// as a scan: a photograph on a text page is no reason to change the page's resolution.
constexpr double kQVOCRScanMinPageShare = 0.8;
// Resolutions the scan's own are clamped to, in dots per inch. Below the lower bound the
// engine does not trust a resolution (it takes 70 dpi for its least credible one); a page
// drawn at it stays small enough for any scan.
constexpr int kQVOCRScanMinResolution = 70;

// The resolution, in dots per inch, at which the page's largest image shows its samples one
// to one (the finer of its two directions), when that image covers at least
// kQVOCRScanMinPageShare of the crop box; 0 when the page has no such image, the page is null
// or broken, or its contents cannot be read. Only the page's contents are interpreted: no image
// is decoded. The page is borrowed.
double QVOCRScanResolution(Page* page);

// The resolution to draw the page at for OCR: the scan's own (QVOCRScanResolution, rounded and
// at least kQVOCRScanMinResolution) when the page is a scan no finer than requestedDpi, else
// requestedDpi: a finer scan is thinned to the resolution asked for, which bounds the work.
int QVOCRPageResolution(Page* page, int requestedDpi);

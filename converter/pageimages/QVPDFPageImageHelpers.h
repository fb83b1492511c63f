#pragma once
// The three helpers on the page-image road: render one page into an RGBA bitmap at a requested
// resolution, map one rectangle onto another, and write a bitmap as an image file of a given
// type with a resolution and a JPEG quality.
//
// The page is the one the calling worker already holds open (its own document), drawn by the
// renderer's one entry (PageRenderer::renderToBuffer), anti-aliased, on opaque white, under its
// one size limit. The helpers keep no state; page workers call them at the same time, each with
// its own page.
#include <atomic>
#include <cstdint>
#include <string>

#include "foundation/images/QVImageFileWriter.h"
#include "imaging/render/PageRenderBuffer.h"

class Page;

// A rectangle in double precision: origin and size, in the space named at each use.
struct QVPDFRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// An affine map (x, y) -> (a x + c y + tx, b x + d y + ty) in double precision.
struct QVPDFAffineTransform {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;
};

// A rendered page: R,G,B,A bytes (alpha straight, every pixel opaque), top row first, packed rows
// of 4 × width bytes. Owns its pixels (C heap) and, for a captured page, their share of the
// renderer's page budget; released with QVPDFReleasePageBitmap.
struct QVPDFPageBitmap {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int64_t stride = 0;
    PageRenderReservation reservation;
};

// The transform that maps `source` onto `destination`: p -> (p − source origin) × scale +
// destination origin, scale = destination size / source size per axis.
QVPDFAffineTransform CGAffineTransformFromRect(const QVPDFRect& source,
                                               const QVPDFRect& destination);

// Pixel size of the page's crop box turned by its rotation and scaled by dpi / 72, each side
// truncated toward zero. The page road always asks for equal resolutions: the horizontal one
// is used for both sides. False (sizes 0) for a null or broken page, a resolution that is not
// positive, a side that truncates to 0, or a size the renderer's limit refuses
// (pageRenderSizeAdmitted).
bool QVPDFPageImagePixelSize(Page* page, QVImageResolution dpi, int* width, int* height);

// Renders the page (crop box, rotated as the page says, filling the whole bitmap) at `dpi` on
// opaque white, anti-aliased; cancel (may be null) is polled during the render. A page that
// could not be run to its end keeps what was painted, as a viewer shows it. Ownership: a new
// bitmap the caller releases with QVPDFReleasePageBitmap; null when the page is null or not ok,
// the pixel size is 0 or over the limit, the bitmap cannot be made or the render was
// cancelled. *why (may be null) receives the renderer's message: for a null bitmap why there is
// none ("Page 2 is too large to render at 2400 dpi (19842 x 28063 pixels)"), for a bitmap what
// it lacks ("The image Im3 on page 2 could not be decoded and was left out."); empty when it
// has none.
QVPDFPageBitmap* QVPDFCapturePDFPage(Page* page, QVImageResolution dpi,
                                     std::atomic<bool>* cancel = nullptr,
                                     std::string* why = nullptr);
void QVPDFReleasePageBitmap(QVPDFPageBitmap* bitmap);

// Writes the bitmap (borrowed) to `path` as `type` with `dpi` stored in the file (JPEG 2000
// stores none) and `quality` (JPEG only, 0..1). A null bitmap or path writes "Couldn't create
// image destination!\n" to standard error and answers false; a failed encoding or write writes
// "Couldn't write image to file!\n" and answers false. A failure leaves no file at `path`.
bool QVPDFExportCGImageToFileWithDestination_QVLib(const QVPDFPageBitmap* image, const char* path,
                                                   QVImageResolution dpi, QVImageFileType type,
                                                   float quality);

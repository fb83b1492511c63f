#pragma once
// The page as OCR reads it: one page of the worker's open document rendered into a fresh RGBA
// buffer at a resolution.
#include <cstdint>

#include "imaging/ocr/QVOCRImageBuffer.h"

class Page;

// Largest page buffer rendered: width x 4 x height bytes. It admits A4 and US Letter at 1200
// dpi (557 MB and 539 MB), the highest resolution the image options offer, with room for Legal
// (685 MB); a larger page is refused before anything is allocated.
constexpr uint64_t kMaxPageBufferBytes = uint64_t(768) << 20;

// The page drawn at dpi into width x height pixels of 4 bytes (R, G, B, A), rows top-down and
// width x 4 bytes apart, orientation 3, dpi copied into the record. The crop box (media box
// when absent), turned by /Rotate, fills the buffer exactly; the size on each side is the
// turned box's size x dpi / 72, truncated. Unpainted pixels are opaque white; drawing is
// aliased (no partial pixels at edges), as OCR wants it; annotation appearances are drawn.
//
// Ownership: the pixels are NEW (malloc), owned by the caller (or by the OCR service they are
// handed to); the page stays the caller's. The empty buffer comes back for a null or broken
// page, a size that truncates to 0 (no message), a page over kMaxPageBufferBytes, a failed
// allocation, a cancelled render, and a render that ran out of memory; nothing escapes.
QVOCRImageBuffer XPDFImageKit_ExportPageToImageBuffer(Page* page, int dpi);

// As above with the caller's choice of anti-aliasing, and an abort check (may be null) polled
// during the render, whose non-zero answer gives the empty buffer.
QVOCRImageBuffer XPDFImageKit_RenderPageToImageBuffer(Page* page, int dpi, bool antiAlias,
                                                      int (*abortCheck)(void*),
                                                      void* abortCheckData);

#pragma once
// The page as OCR reads it: one page of the worker's open document drawn by the renderer's one
// entry (PageRenderer::renderToBuffer) and handed over as the OCR record.
#include "imaging/ocr/QVOCRImageBuffer.h"

class Page;

// The page drawn at dpi into width x height pixels of 4 bytes (R, G, B, A), rows top-down and
// width x 4 bytes apart, orientation 3, dpi copied into the record. The crop box (media box
// when absent), turned by /Rotate, fills the buffer exactly; the size on each side is the
// turned box's size x dpi / 72, truncated. Unpainted pixels are opaque white; drawing is
// aliased (no partial pixels at edges), as OCR wants it; annotation appearances are drawn.
//
// Ownership: the pixels are NEW (malloc), owned by the caller (or by the OCR service they are
// handed to); the page stays the caller's. The empty buffer comes back wherever
// renderToBuffer's is empty (a null or broken page, a size that truncates to 0, a page over
// kMaxPageRenderBytes, a failed allocation, a cancelled render) and for a render that could
// not run to its end (out of memory): OCR reads whole pages only. Nothing escapes.
QVOCRImageBuffer XPDFImageKit_ExportPageToImageBuffer(Page* page, int dpi);

// As above with the caller's choice of anti-aliasing, and an abort check (may be null) polled
// during the render, whose non-zero answer gives the empty buffer.
QVOCRImageBuffer XPDFImageKit_RenderPageToImageBuffer(Page* page, int dpi, bool antiAlias,
                                                      int (*abortCheck)(void*),
                                                      void* abortCheckData);

// As XPDFImageKit_RenderPageToImageBuffer, for OCR, which reads grey values: a page that is one
// opaque grey scan and nothing else (PageRenderer::renderToGreyOrColourBuffer) comes back with
// 1 byte per pixel, rows width bytes apart, each the grey of the pixel the 4-byte render gives;
// every other page as XPDFImageKit_RenderPageToImageBuffer gives it. Ownership as above.
QVOCRImageBuffer XPDFImageKit_RenderPageToGreyOrColourBuffer(Page* page, int dpi, bool antiAlias,
                                                             int (*abortCheck)(void*),
                                                             void* abortCheckData);

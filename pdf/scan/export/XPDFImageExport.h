#pragma once
// Writes one PDF image stream (with its stencil or soft mask, when it has one) into an image
// file inside a folder: a JPEG stream that shows the same picture as it is gets copied byte for
// byte, everything else is decoded through its colour map into an 8-bit PNG.
//
// Every function answers an autoreleased QVString path of the file written (owned by the
// calling thread's current autorelease pool), or null when no usable file was written; nothing
// is thrown. Streams, colour maps and names are borrowed. `folder` is a path without a trailing
// "/"; it must exist. Names may come from a PDF: they are made safe for a file name here.
// No state is kept: every call makes its own random file name, so several threads may write
// into one folder at once.
#include "foundation/graphics/QVTransform.h"
#include "pdf/scan/color/GfxColor.h"

#include <cstdint>

class GfxImageColorMap;
class QVString;
class Stream;

// The largest picture (width x height) an export decodes: 2^27 pixels, a 384 MiB RGB buffer,
// well above any page image at print resolution. Larger sizes are refused before anything is
// allocated.
constexpr uint64_t kXPDFExportMaxPixels = uint64_t(1) << 27;

// The image itself; maskColors is not used.
QVString* _ExportPDFStreamToImage_Source(Stream* str, int width, int height,
                                         GfxImageColorMap* colorMap, int* maskColors, int inlineImg,
                                         const char* name, QVString* folder);

// A stencil mask as a gray picture: painted samples white, unpainted black. colorMap and
// fillColor are not used.
QVString* _ExportPDFStreamToImage_Mask(Stream* str, int width, int height,
                                       GfxImageColorMap* colorMap, int invert, int inlineImg,
                                       GfxRGB fillColor, const char* name, QVString* folder);

// An image with an explicit (stencil) mask, merged into one RGBA PNG.
QVString* _ExportPDFStreamToImage_AfterMasked(Stream* str, int width, int height,
                                              GfxImageColorMap* colorMap, Stream* maskStr,
                                              int maskWidth, int maskHeight,
                                              GfxImageColorMap* maskColorMap, int maskInvert,
                                              const char* name, QVString* folder);

// An image with a soft mask, merged into one RGBA PNG; matte is not used.
QVString* _ExportPDFStreamToImage_AfterMaskedSoft(Stream* str, int width, int height,
                                                  GfxImageColorMap* colorMap, Stream* maskStr,
                                                  int maskWidth, int maskHeight,
                                                  GfxImageColorMap* maskColorMap, double* matte,
                                                  const char* name, QVString* folder);

// Merges an image file with a mask file (alpha from the mask's luminance, the mask resampled to
// the image's size) into a new PNG; transform is not used (callers pass identity).
QVString* _CreateImageWithMaskImagePath(QVString* imagePath, QVString* maskPath,
                                        QVTransform transform, const char* name, QVString* folder);

// Reads the image's parameters from the stream's own dictionary and exports it with its mask.
QVString* XPDFExportPDFStreamToImageXObject(Stream* str, int inlineImg, const char* name,
                                            QVString* folder);

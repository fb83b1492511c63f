#pragma once
// Helpers shared by the image export functions: safe file names, output paths, the size cap
// and the two ways of producing pixels (copying encoded JPEG data, decoding rows).
#include <cstddef>
#include <cstdint>

class GfxImageColorMap;
class QVString;
class Stream;

// File names must fit in one directory entry; longer names would make the open fail and the
// image vanish.
constexpr size_t kXPDFExportNameMax = 255;

// The mask file's name is derived from the image's name inside a buffer of this size.
constexpr size_t kXPDFExportMaskNameSize = 128;

// Encoded JPEG data copied to a file is refused beyond this many bytes (a filter in front of
// the JPEG data could otherwise expand a small stream into an unbounded file).
constexpr uint64_t kXPDFExportMaxCopyBytes = uint64_t(1) << 29;

// folder + "/IMG_" + safe name + middle + random + extension, with the name made safe by
// QVMakeSafeFileName (fallback for an empty name) and cut so the file name stays within
// kXPDFExportNameMax. randomLen is 16 (upper-case letters and digits) or 32 (letters and
// digits). Autoreleased; null when folder is null.
QVString* xpdfExportMakePath(QVString* folder, const char* name, const char* fallback,
                             const char* middle, int randomLen, const char* extension);

// False (logging why) when width x height is not positive or exceeds kXPDFExportMaxPixels.
bool xpdfExportSizeOk(int width, int height);

// Whether the encoded JPEG data of a DCT stream, written to a file as it is, shows the picture
// that decoding through the colour map gives: 8-bit gray or RGB family with the default Decode.
bool xpdfExportCanCopyJPEG(Stream* str, GfxImageColorMap* colorMap);

enum XPDFJpegCopyResult {
    xpdfJpegCopyFailed = 0, // not opened, not written or too large
    xpdfJpegCopied = 1,
    xpdfJpegCopyOtherColours = 2, // a JPEG reader would not see the colours the PDF asks for
};

// Copies the data that the DCT filter str reads from into a new file at path; no file is left
// behind unless it answers xpdfJpegCopied. With checkColours, 3-component data whose stream
// parameters ask for another colour transform than the JPEG's own markers imply (an explicit
// ColorTransform without an Adobe marker) is refused with xpdfJpegCopyOtherColours.
XPDFJpegCopyResult xpdfExportCopyJPEG(Stream* str, const char* path, bool checkColours);

// Reads height rows of width pixels through colorMap into pixels (width x outComps bytes per
// row; outComps 3 gives R,G,B, 1 gives gray). Rows the stream does not deliver become 0. False
// when the row reader could not be made (nothing read).
bool xpdfExportDecodeRows(Stream* str, int width, int height, GfxImageColorMap* colorMap,
                          int outComps, unsigned char* pixels);

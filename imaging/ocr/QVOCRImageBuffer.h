#pragma once
// The pixels of one page handed to OCR, and the two conversions between them and leptonica's
// image type that the OCR engine wrapper uses.
//
// Ownership: `pixels` always comes from malloc and is released with free. A producer hands it
// to its caller; copying the record copies the pointer, never the pixels. A buffer given to the
// OCR service passes its pixels on to the service, which frees them.
#include <cstddef>
#include <cstdint>

struct Pix;

// Byte order of a 4-byte pixel. Any other value is read like QVOCRImageOrientationRGBA.
enum QVOCRImageOrientation : int32_t {
    // Red, green, blue, alpha: what the page renderer writes.
    QVOCRImageOrientationRGBA = 3,
    // Alpha, red, green, blue.
    QVOCRImageOrientationARGB = 4,
    // leptonica's 32-bit word (red in the most significant byte, alpha in the least) stored
    // little-endian: alpha, blue, green, red in memory. Its alpha byte is not used.
    QVOCRImageOrientationPixWord = 5
};

struct QVOCRImageBuffer {
    unsigned char* pixels = nullptr; // first byte of the top row; null when empty
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerPixel = 0; // 1 gray, 3 R G B, 4 in the order of `orientation`
    int32_t bytesPerRow = 0;   // at least width x bytesPerPixel
    int32_t dpi = 0;
    QVOCRImageOrientation orientation = QVOCRImageOrientationRGBA;
};

// True when the buffer has no pixels (a failed producer returns such a buffer).
inline bool QVOCRImageBufferIsEmpty(const QVOCRImageBuffer& buffer)
{
    return buffer.pixels == nullptr;
}

// A new leptonica image of the buffer's pixels (8-bit gray for 1 byte per pixel, 32-bit
// otherwise) with the buffer's resolution. Ownership: NEW image owned by the caller
// (pixDestroy); null for a buffer without pixels, with a size that is not positive, with rows
// shorter than width x bytesPerPixel, or with another pixel size. The buffer stays the caller's.
Pix* PixForImageBuffer(const QVOCRImageBuffer& buffer);

// A new buffer holding a copy of the image's pixels as 32-bit words (4 bytes per pixel,
// orientation QVOCRImageOrientationPixWord); images of other depths are converted to 32 bits
// first. Ownership: the pixels are NEW, malloc'd, owned by the caller. A null image gives the
// empty buffer; a failed conversion gives width, height and dpi without pixels.
QVOCRImageBuffer imageBufferFromPix(Pix* image);

// The buffer's pixels as a new 8-bit grey leptonica image, when it is a 3- or 4-byte buffer
// whose every pixel has equal red, green and blue (a page without colour): the engine reads
// such a page as one channel. Ownership: NEW image owned by the caller (pixDestroy); null for a
// buffer with colour, of another pixel size, or that PixForImageBuffer refuses.
Pix* PixGreyForColourlessBuffer(const QVOCRImageBuffer& buffer);

// The buffer's pixels, 4 bytes each in orientation QVOCRImageOrientationRGBA with rows exactly
// width x 4 bytes apart, rewritten in place as the image library's 32-bit words (the words
// PixForImageBuffer would make) and handed to a new image, which frees them: a page costs no
// second copy of its pixels. The buffer then describes those words (orientation
// QVOCRImageOrientationPixWord) but no longer owns its pixels. Ownership: NEW image owned by the
// caller (pixDestroy). Null, the buffer left as it was, for any other layout or without pixels.
Pix* PixTakingImageBuffer(QVOCRImageBuffer& buffer);

// A new buffer holding a copy of an 8-bit grey image without colour map (1 byte per pixel).
// Ownership: the pixels are NEW, malloc'd, owned by the caller. An image of another depth or
// with a colour map, or a null image, gives the empty buffer.
QVOCRImageBuffer greyImageBufferFromPix(Pix* image);

// A block of at least `bytes` for a page's pixels, freed with free (as the image library frees
// an image's data). A page's pixels are fresh memory touched once each: a block of several
// MiB is placed on 2-MiB boundaries and offered to the system for large pages, so that a
// 300-dpi page takes a few dozen faults instead of thousands. Ownership: NEW, owned by the
// caller; null when out of memory or for 0 bytes.
void* QVOCRAllocatePagePixels(size_t bytes);

// A new image of width x height pixels of the given depth and the given resolution, whose rows
// are not cleared (only the bits past each row's last pixel, as the image library keeps them),
// in a block of QVOCRAllocatePagePixels. Ownership: NEW image owned by the caller (pixDestroy);
// null for a size or depth the image library refuses, or without memory.
Pix* QVOCRCreatePagePix(int32_t width, int32_t height, int32_t depth, int32_t dpi);

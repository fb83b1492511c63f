#pragma once
// One picture of an image file as the file keeps it, for writers that must not lose anything:
// the samples at their own depth and in their own colour model, the palette, a separate alpha
// plane and the resolution the file states. The readers of this folder fill it, one picture
// (page, frame) at a time, and hand it to a QVRasterPageSink.
//
// A reader asked for the header alone fills the size, colour model, depth and resolution (and
// may fill the palette) and leaves samples and alpha empty.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class QVRasterColour {
    Gray,    // one sample, 0 black
    RGB,     // three samples
    CMYK,    // four samples, ink amounts (0 no ink)
    Indexed, // one sample, an index into the palette
};

struct QVRasterImage {
    uint32_t width = 0;
    uint32_t height = 0;
    QVRasterColour colour = QVRasterColour::Gray;
    // 1, 2, 4 or 8 for Gray and Indexed; 8 for RGB and CMYK.
    int bitsPerSample = 8;
    // Rows top first; within a row pixels left to right, samples packed most significant bit
    // first, each row padded to a whole byte (QVRasterRowBytes).
    std::vector<unsigned char> samples;
    // Indexed: R, G, B per entry, at most 256 entries. An index past the last entry is black.
    std::vector<unsigned char> palette;
    // Empty when every pixel is opaque; otherwise width × height bytes, 255 opaque, 0 clear.
    std::vector<unsigned char> alpha;
    // Dots per inch that the file states for each axis; 0 where it states none.
    double horizontalDpi = 0;
    double verticalDpi = 0;
};

// Samples a pixel of the colour model.
inline int QVRasterComponents(QVRasterColour colour)
{
    switch (colour) {
    case QVRasterColour::RGB:
        return 3;
    case QVRasterColour::CMYK:
        return 4;
    default:
        return 1;
    }
}

// Bytes of one row of the image's samples; 0 when a value is out of range.
inline uint64_t QVRasterRowBytes(const QVRasterImage& image)
{
    const int bits = image.bitsPerSample;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8) {
        return 0;
    }
    return (uint64_t(image.width) * uint64_t(QVRasterComponents(image.colour)) * uint64_t(bits) +
            7) /
           8;
}

// Memory a picture may take for each byte of its file. Deflate expands at most about a thousand
// times and LZW a few thousand, so real files stay well below it, while a forged header over a
// few bytes cannot have a reader set aside hundreds of megabytes for data that is not there.
constexpr uint64_t kQVRasterBytesPerFileByte = 16384;

// True when a picture buffer of bytes bytes is one a file of fileSize bytes can fill.
inline bool QVRasterFitsFile(uint64_t bytes, uint64_t fileSize)
{
    return fileSize > 0 && bytes / kQVRasterBytesPerFileByte < fileSize;
}

// Receives the pictures of a file one after another; the sink may take the vectors. Answers
// false to stop the reader, which then answers false without a reason of its own.
using QVRasterPageSink = std::function<bool(QVRasterImage& page)>;

// A reader's refusal: why, for a caller that asked (reason may be null), and the false the
// reader returns.
inline bool QVImageReadRefused(std::string* reason, const char* why)
{
    if (reason != nullptr) {
        *reason = why;
    }
    return false;
}

#pragma once
// Writes one RGBA pixel buffer as an image file: JPEG (libjpeg, JFIF density = the resolution),
// PNG (libpng, pHYs), BMP (24-bit), GIF (giflib, at most 256 colours), TIFF (libtiff, bilevel,
// CCITT Group 4), TGA (uncompressed, top row first) or JPEG 2000 (openjpeg, JP2 boxes, lossless,
// no resolution). What page images, extracted images and images-to-PDF inputs are written with.
//
// Input: 8-bit R,G,B,A pixels, straight (not premultiplied) alpha, described as agg's rendering
// buffers are: `pixels` is the start of the memory, |stride| bytes per row; a positive stride
// stores the picture's top row first, a negative one its bottom row first.
// Formats without alpha (JPEG, BMP, GIF, TIFF, JPEG 2000) see each pixel over opaque white; PNG
// and TGA keep alpha when some pixel is not opaque and drop the channel otherwise. An opaque
// image whose every pixel is gray is stored as an 8-bit gray PNG (same pixels, a third of the
// data).
//
// Choices the formats leave open:
// - GIF palette: the image's own colours when it has at most 256 (exact), else giflib's
//   median-cut quantiser over R,G,B (no dithering, so text edges stay clean).
// - TIFF bilevel: a pixel is black when its luminance over white, 0.299 R + 0.587 G + 0.114 B,
//   is below 128; stored min-is-white, as fax readers expect.
// - JPEG quality: 0..1 to libjpeg's 1..100 (rounded), baseline tables.
// - JPEG 2000: reversible 5/3 wavelet, one layer, no rate limit: text edges come back exact.
//
// Files are written under a temporary name beside the target and renamed over it only when
// every library call, write, flush and close succeeded (QVReplacingFile): a failure never leaves
// a partial image under the final name, and an existing file at the target survives a failed
// write. The writer
// keeps a sticky error flag; nothing is logged or printed, nothing throws. Stateless between
// calls, so page workers write concurrently.
#include <cstdint>

enum class QVImageFileType {
    JPEG,
    PNG,
    BMP,
    GIF,
    TIFF,
    TGA,
    JPEG2000,
};

// The pixels to write; borrowed for the length of the call.
struct QVImageBuffer {
    const unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    int64_t stride = 0; // bytes per row, at least 4 × width in magnitude; negative: bottom-up
};

// Dots per inch, horizontally and vertically.
struct QVImageResolution {
    double horizontal = 72.0;
    double vertical = 72.0;
};

class QVImageFileWriter {
public:
    QVImageFileWriter(QVImageFileType type, QVImageResolution resolution, float quality);
    QVImageFileWriter(const QVImageFileWriter&) = delete;
    QVImageFileWriter& operator=(const QVImageFileWriter&) = delete;

    // Writes the image to `path` (temporary name, then rename). True when the file is complete
    // at `path`. False for a null or malformed buffer, a size beyond the format's limits, or any
    // failed library call or file operation; the writer then stays failed.
    bool write(const QVImageBuffer& image, const char* path);
    bool failed() const { return failed_; }
    // What failed first, for a log line; a static text, empty while nothing failed.
    const char* failureText() const { return failureText_; }

    // The type named by a file extension or format name, compared without case: "jpg", "jpeg",
    // "png", "bmp", "gif", "tif", "tiff", "tga", "jp2". False for any other name.
    static bool TypeForName(const char* name, QVImageFileType* type);

    // Failure recorded by the encoders (first one wins). Public for the per-library encoder
    // files of this class, which share it; callers read failed() instead.
    void fail(const char* text);

private:
    bool encode(const QVImageBuffer& image, const char* path);
    bool writeJpeg(const QVImageBuffer& image, const char* path);
    bool writePng(const QVImageBuffer& image, const char* path);
    bool writeBmp(const QVImageBuffer& image, const char* path);
    bool writeGif(const QVImageBuffer& image, const char* path);
    bool writeTiff(const QVImageBuffer& image, const char* path);
    bool writeTga(const QVImageBuffer& image, const char* path);
    bool writeJpeg2000(const QVImageBuffer& image, const char* path);

    QVImageFileType type_;
    QVImageResolution resolution_;
    float quality_;
    bool failed_ = false;
    const char* failureText_ = "";
};

// Pixel helpers shared by the encoders of QVImageFileWriter.
namespace qvimagefile {

// Row y (0 = the picture's top row) of the buffer.
inline const unsigned char* Row(const QVImageBuffer& image, int y)
{
    const int64_t stored = image.stride >= 0 ? y : int64_t(image.height) - 1 - y;
    const int64_t step = image.stride >= 0 ? image.stride : -image.stride;
    return image.pixels + stored * step;
}

// One straight-alpha pixel over opaque white, rounded.
inline unsigned char OverWhite(unsigned char value, unsigned char alpha)
{
    return static_cast<unsigned char>((value * alpha + 255 * (255 - alpha) + 127) / 255);
}

// Row y as packed R,G,B over white into `rgb` (3 × width bytes).
void RowOverWhite(const QVImageBuffer& image, int y, unsigned char* rgb);

// True when every pixel's alpha is 255.
bool IsOpaque(const QVImageBuffer& image);

} // namespace qvimagefile

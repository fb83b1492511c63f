#pragma once
// TIFF files written from pixel buffers in memory. Buffers hold `height` packed rows, top row
// first, in the pixel layout codes of the PNG writers (0 gray, 1 B,G,R, 2 R,G,B, 3 R,G,B,A,
// 4 none, 5 C,M,Y,K). Every writer answers 1 when the file was written, flushed and closed, and
// 0 otherwise; libtiff's messages are not printed.
#include <memory>

struct tiff;

// Gray: one 8-bit sample, black is zero. R,G,B and the converted B,G,R and C,M,Y,K: three
// samples, RGB. R,G,B,A: four samples, RGB with an unassociated alpha. Layout 4 and unknown
// codes answer 0 (the created file is left behind, empty of any image).
int tiff_utils_save_buffer_to_tiff(const char* path, const unsigned char* pixels, int width,
                                   int height, int layout);
int tiff_utils_save_buffer_gray_to_tiff(const char* path, const unsigned char* pixels, int width,
                                        int height);
int tiff_utils_save_buffer_rgb_to_tiff(const char* path, const unsigned char* pixels, int width,
                                       int height);
int tiff_utils_save_buffer_rgba_to_tiff(const char* path, const unsigned char* pixels, int width,
                                        int height);

// One C,M,Y,K pixel to R,G,B: R = (255 − C) × (1 − K ÷ 255), truncated; G from M, B from Y.
void _tiff_utils_cmyk_to_rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                             unsigned char* r, unsigned char* g, unsigned char* b);

// Opens `path` through libtiff in `mode` with its error and warning messages discarded (for
// this file only; the library's process-wide handlers are left alone). Ownership: the caller
// closes the answer with TIFFClose, or hands it to a QVUniqueTiff. Null when the file cannot be
// opened.
tiff* qvTiffOpenQuiet(const char* path, const char* mode);

// Closes a libtiff file with its owner (TIFFClose, which reports nothing: a writer flushes with
// TIFFFlush first).
struct QVTiffCloser {
    void operator()(tiff* file) const noexcept;
};
using QVUniqueTiff = std::unique_ptr<tiff, QVTiffCloser>;

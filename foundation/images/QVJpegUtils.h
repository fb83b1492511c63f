#pragma once
// JPEG files written from pixel buffers in memory, and the libjpeg error handling shared with
// the JPEG loaders. Buffers hold `height` packed rows, top row first, in the pixel layout codes
// of the PNG writers (0 gray, 1 B,G,R, 2 R,G,B, 3 R,G,B,A, 4 none, 5 C,M,Y,K). Writers answer 1
// when the file was written and 0 otherwise; no libjpeg error or warning is printed and none
// ends the process.
#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

// Gray is written as one grayscale component, every other layout as R,G,B (B,G,R swapped,
// alpha dropped, C,M,Y,K converted). Layout 4 and unknown codes answer 0. `quality` is
// libjpeg's 0..100 scale with baseline tables forced.
int jpeg_utils_save_buffer_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                   int height, int quality, int layout);
int jpeg_utils_save_buffer_gray_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                        int height, int quality);
int jpeg_utils_save_buffer_rgb_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                       int height, int quality);
int jpeg_utils_save_buffer_bgr_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                       int height, int quality);
int jpeg_utils_save_buffer_rgba_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                        int height, int quality);
int jpeg_utils_save_buffer_cmyk_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                        int height, int quality);

// One C,M,Y,K pixel (ink amounts, 0 = none) to R,G,B: R = (255 − C) × (1 − K ÷ 255),
// truncated; G from M, B from Y.
void _jpeg_utils_cmyk_to_rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                             unsigned char* r, unsigned char* g, unsigned char* b);

// libjpeg's standard error manager followed by the jump buffer that the exit hooks return
// through. `truncated` is set when the decoder reached the end of the data before the image
// was complete (libjpeg only warns and pads the picture).
struct QVJpegErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool truncated;
};

// Sets up *manager as the standard error manager with `exitHook` as its error exit and no
// message output; answers &manager->pub for the codec's `err` field.
jpeg_error_mgr* qvJpegErrorManagerInit(QVJpegErrorManager* manager, void (*exitHook)(j_common_ptr));

// Error-exit hook of the writers: jumps to the QVJpegErrorManager's buffer, never returns.
[[noreturn]] void jpeg_error_exit(j_common_ptr cinfo);

// Destroys a libjpeg compressor or decompressor with its owner. The codec must be created or
// zeroed before the owner can go: destroying a zeroed one frees nothing.
struct QVJpegCodecDestroyer {
    void operator()(jpeg_common_struct* codec) const noexcept { jpeg_destroy(codec); }
};
using QVJpegCodecOwner = std::unique_ptr<jpeg_common_struct, QVJpegCodecDestroyer>;

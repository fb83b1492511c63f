#pragma once
// Raster images moved between image files (PNG, JPEG, BMP, TIFF) and agg rendering buffers,
// file-type recognition, the merge of an image with a mask image and the copy of a rectangle
// out of a rendering buffer. Every function is stateless and answers 1 on success, 0 on
// failure, without logging or throwing.
//
// Pixel formats: RGB24 is R,G,B (3 bytes); RGBA32 is R,G,B,A (4 bytes, A = 255 opaque).
// Bottom-up flag: 0 stores the image's top row first, 1 its bottom row first.
// Ownership: a loader or the rectangle copy attaches new pixel memory to the caller's buffer;
// the caller owns it and releases it with free(). A loader that fails leaves the buffer as it
// was; one that succeeds overwrites it without releasing what it pointed to.
#include <agg2/agg_basics.h>
#include <agg2/agg_rendering_buffer.h>

struct jpeg_common_struct; // libjpeg's j_common_ptr points to one

// File type codes.
enum {
    AGG_FILE_TYPE_UNKNOWN = 0,
    AGG_FILE_TYPE_PNG = 1,
    AGG_FILE_TYPE_JPEG = 2,
    AGG_FILE_TYPE_BMP = 3,
    AGG_FILE_TYPE_TIFF = 4,
    AGG_FILE_TYPE_PPM = 5,
    AGG_FILE_TYPE_PDF = 6,
    AGG_FILE_TYPE_POSTSCRIPT = 7,
    AGG_FILE_TYPE_HEIC = 8,
    AGG_FILE_TYPE_URF = 9,
};

// The type of a file by its first bytes, and by its name's extension.
int agg_detectFileType(const char* path);
int agg_getFileType(const char* path);

// Loaders by detected type (PNG, JPEG, BMP and TIFF only) and per format. Files are opened
// read-only. PNG and TIFF samples of 1, 2, 4 and 16 bits become 8-bit; palettes are expanded;
// JPEG CMYK (plain, or inverted as an Adobe marker announces) becomes RGB.
int agg_load_image_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_image_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_png_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_png_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_jpeg_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_jpeg_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_bmp_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_bmp_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_tiff_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp);
int agg_load_tiff_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp);

// Savers of a buffer of packed RGB24 or RGBA32 rows (stride = width × 3 or × 4, told apart by
// stride ÷ width); any other buffer answers 0.
int agg_save_png(const char* path, const agg::rendering_buffer& buffer);
// The same at zlib's compression level `level`, 0 to 9 (any other value: zlib's default).
int agg_save_png_level(const char* path, const agg::rendering_buffer& buffer, int level);
int agg_save_jpeg(const char* path, const agg::rendering_buffer& buffer, int quality);
int agg_save_tiff(const char* path, const agg::rendering_buffer& buffer);
int agg_save_bmp(const char* path, const agg::rendering_buffer& buffer);

// Loads the image and the mask, gives the image the mask's luminance as alpha and writes the
// result in the type the output name's extension gives (PNG, JPEG with `quality`, or BMP).
int agg_apply_image_mask(const char* imagePath, const char* maskPath, const char* outputPath,
                         int quality);
// RGBA32 buffers: each output pixel inside the image takes the image's R,G,B and the mask's
// luminance as A (0 where the mask does not reach). Always 1.
int agg_apply_image_mask_buffer_rgba32(const agg::rendering_buffer& image,
                                       const agg::rendering_buffer& mask,
                                       agg::rendering_buffer& output);

// A copy of the rectangle (normalised per axis, clipped to the source, right and bottom edges
// exclusive) of an RGBA32 buffer. Ownership: the answer's memory belongs to the caller (free());
// an empty rectangle answers a buffer with no memory.
agg::rendering_buffer agg_copy_rendering_buffer_rect(const agg::rendering_buffer& source,
                                                     const agg::rect_i& rect, int bottomUp);

// Colour helpers.
void agg_rgba_to_rgb_bg(unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                        unsigned char bgR, unsigned char bgG, unsigned char bgB,
                        unsigned char* outR, unsigned char* outG, unsigned char* outB);
void agg_rgba_to_rgb(unsigned char r, unsigned char g, unsigned char b, unsigned char a,
                     unsigned char* outR, unsigned char* outG, unsigned char* outB);
// C,M,Y,K ink amounts to R,G,B: R = (255 − C) × (1 − K ÷ 255), truncated.
void agg_cmyk_to_rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                     unsigned char* r, unsigned char* g, unsigned char* b);
unsigned char agg_rgbToGray(unsigned char r, unsigned char g, unsigned char b);
// Error-exit hook of the JPEG loaders: jumps back to the loader, never returns.
[[noreturn]] void agg_jpeg_error_exit(jpeg_common_struct* cinfo);

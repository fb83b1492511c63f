#pragma once
// PNG files written from pixel buffers in memory, and the opacity rewrite of an existing PNG.
// Buffers hold `height` packed rows of width × bytes-per-pixel bytes, top row first. Pixel layout
// codes: 0 gray (1 byte), 1 B,G,R (3), 2 R,G,B (3), 3 R,G,B,A (4), 4 no layout, 5 C,M,Y,K (4).
// Every function answers 1 when the file was written and 0 otherwise; none logs or throws, and
// the output file is created (or truncated) before anything is encoded.

// Gray, R,G,B and R,G,B,A become 8-bit PNGs of the same kind; B,G,R and C,M,Y,K are converted
// to R,G,B first. Layout 4 and unknown codes write nothing and answer 0. level is zlib's
// compression level, 0 to 9; any other value (the default) is zlib's own default.
int png_utils_save_buffer_to_png(const char* path, const unsigned char* pixels, int width,
                                 int height, int layout, int level = -1);
int png_utils_save_buffer_gray_to_png(const char* path, const unsigned char* pixels, int width,
                                      int height);
int png_utils_save_buffer_rgb_to_png(const char* path, const unsigned char* pixels, int width,
                                     int height);
int png_utils_save_buffer_rgba_to_png(const char* path, const unsigned char* pixels, int width,
                                      int height);

// Rewrites the PNG at `path` as 8-bit gray+alpha or RGBA with every alpha value scaled by
// `opacity` (0 to 1). The new file replaces the old one only once it is completely written.
int png_utils_modify_png_alpha(const char* path, float opacity);
// Command-line form: exactly three arguments (program, path, opacity) or 0.
int png_utils_modify_png_alpha_main(int argc, const char* const* argv);

// One C,M,Y,K pixel to R,G,B: R = (255 − C) × (1 − K ÷ 255), truncated; G from M, B from Y.
void _png_utils_cmyk_to_rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                            unsigned char* r, unsigned char* g, unsigned char* b);

// Loaders of the agg image functions: each format decodes into packed 8-bit rows of 1 to 4
// channels, top row first, which one shared step turns into the caller's RGB24 or RGBA32 buffer.
#include "foundation/images/QVAggImage.h"

#include <png.h>
#include <tiffio.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "foundation/files/QVFileHandles.h"
#include "foundation/images/CBmp.h"
#include "foundation/images/QVImageLimits.h"
#include "foundation/images/QVJpegUtils.h"
#include "foundation/images/QVPngStructs.h"
#include "foundation/images/QVTiffUtils.h"

// Functions that arm setjmp make their owners (the file, the codec's structures) before it and
// do not change them afterwards, so that a longjmp skips no destructor; plain values changed
// after setjmp are volatile.

namespace {

// Packed 8-bit rows, top row first: 1 gray, 2 gray+alpha, 3 R,G,B or 4 R,G,B,A bytes a pixel.
struct Decoded {
    // Owned by hand, as the struct has no destructor: a decoder fills it only on success, and the
    // pixels must then go to attachDecoded or be freed.
    unsigned char* pixels; // malloc'd
    uint32_t width;
    uint32_t height;
    // Rows carry no padding, so a row is exactly width × channels bytes; attachDecoded steps
    // through the source on that rule.
    int channels;
};

// Turns a decoded image into the caller's buffer of `outBytes` (3 or 4) bytes a pixel and
// takes ownership of its pixels. Gray is spread over R, G and B; A is the image's own alpha
// only for R,G,B,A sources and 255 otherwise.
int attachDecoded(Decoded image, int outBytes, int bottomUp, agg::rendering_buffer& buffer)
{
    // Widened to size_t before multiplying, so the product is not formed in 32 bits.
    const size_t outStride = size_t(image.width) * outBytes;
    // When layout and row order already match, the decoder's block goes to the caller as it is,
    // without a copy. The caller then frees the very memory the decoder allocated.
    if (!bottomUp && image.channels == outBytes) {
        buffer.attach(image.pixels, image.width, image.height, int(outStride));
        return 1;
    }
    size_t bytes;
    // Stays null both when the size is refused and when malloc fails, so one test below covers
    // both; `bytes` is read only once `out` is set.
    unsigned char* out = nullptr;
    if (qvImageBufferSize(image.width, image.height, outBytes, &bytes)) {
        out = static_cast<unsigned char*>(std::malloc(bytes));
    }
    if (!out) {
        // Ownership passed in with the call, so the source is released on failure too, and the
        // caller's buffer keeps its old attachment.
        std::free(image.pixels);
        return 0;
    }
    // Presets A to 255. The loop writes d[3] only when source and output both have four channels,
    // so every other source comes out opaque.
    std::memset(out, 255, bytes);
    const size_t inStride = size_t(image.width) * image.channels;
    for (uint32_t r = 0; r < image.height; ++r) {
        const unsigned char* s = image.pixels + size_t(r) * inStride;
        // Bottom-up output mirrors the row number: with 3 rows, source rows 0, 1, 2 land in rows
        // 2, 1, 0.
        unsigned char* d = out + size_t(bottomUp ? image.height - 1 - r : r) * outStride;
        for (uint32_t x = 0; x < image.width; ++x, s += image.channels, d += outBytes) {
            // The second byte of gray+alpha is stepped over by `s += image.channels` and has no
            // effect on the output.
            if (image.channels <= 2) {
                d[0] = d[1] = d[2] = s[0];
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                // R,G,B,A going to RGB24 simply loses its alpha; the colours are not blended with
                // a background.
                if (image.channels == 4 && outBytes == 4) {
                    d[3] = s[3];
                }
            }
        }
    }
    std::free(image.pixels);
    buffer.attach(out, image.width, image.height, int(outStride));
    return 1;
}

// Any PNG to 8-bit samples: 16-bit samples keep their high byte, low-depth gray is scaled to
// 0..255, palettes become R,G,B (R,G,B,A where the palette has transparency).
int pngDecode(const char* path, Decoded* result)
{
    const QVUniqueFile file(std::fopen(path, "rb"));
    if (!file) {
        return 0;
    }
    const QVPngStructs structs(QVPngStructs::Direction::Read);
    if (!structs.ok()) {
        return 0;
    }
    png_structp png = structs.png();
    png_infop info = structs.info();
    // The pointer itself is volatile, not the bytes. It is assigned after setjmp and read in the
    // handler, where an ordinary local would have an indeterminate value. Until the allocation it
    // is null, which free() accepts.
    unsigned char* volatile pixels = nullptr;
    // libpng's own errors and the png_longjmp calls below all arrive here; the file and the PNG
    // structures are released by their owners on return.
    if (setjmp(png_jmpbuf(png))) {
        std::free(pixels);
        return 0;
    }
    png_init_io(png, file.get());
    png_read_info(png, info);
    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    // The conversions have to be requested before png_read_update_info, which works out the row
    // layout from them.
    if (depth == 16) {
        png_set_strip_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    // Scaling spreads the values over the full range: in a 2-bit file 0, 1, 2, 3 become 0, 85,
    // 170, 255.
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    // 7 for an interlaced file and 1 otherwise. Without this call libpng would hand over the
    // reduced rows of each pass instead of full-width ones.
    const int passes = png_set_interlace_handling(png);
    // From here on the queries describe the converted rows, not the stored ones: a 16-bit R,G,B
    // file now reports depth 8 and 3 bytes a pixel.
    png_read_update_info(png, info);

    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    const int channels = png_get_channels(png, info);
    size_t bytes;
    // The row byte count must equal the stride used below, since png_read_row writes that many
    // bytes and has no limit of its own. A width of 100 with 3 channels has to give 300.
    if (png_get_bit_depth(png, info) != 8 || channels < 1 || channels > 4 ||
        !qvImageBufferSize(width, height, channels, &bytes) ||
        png_get_rowbytes(png, info) != size_t(width) * channels) {
        // Jumping rather than returning keeps a single cleanup path for every failure after
        // setjmp.
        png_longjmp(png, 1);
    }
    pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        png_longjmp(png, 1);
    }
    const size_t stride = size_t(width) * channels;
    // Each pass runs over all rows again and adds its pixels to what earlier passes left there, so
    // the rows must stay untouched between passes.
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_read_row(png, pixels + size_t(y) * stride, nullptr);
        }
    }
    *result = Decoded{pixels, width, height, channels};
    return 1;
}

// JPEG to gray or R,G,B. CMYK ink is converted with the multiplicative formula; an Adobe
// marker announces that the file stores the inks inverted (255 = no ink), as Photoshop writes.
int jpegDecode(const char* path, Decoded* result)
{
    const QVUniqueFile file(std::fopen(path, "rb"));
    if (!file) {
        return 0;
    }
    // Zeroed because the owner below refers to it before jpeg_create_decompress has run.
    jpeg_decompress_struct cinfo{};
    QVJpegErrorManager errors;
    // Set before jpeg_create_decompress, which can already fail and reports through `err`. No
    // failing libjpeg call may come before the setjmp below, because the hook jumps to the point
    // stored there.
    cinfo.err = qvJpegErrorManagerInit(&errors, agg_jpeg_error_exit);
    const QVJpegCodecOwner codec(reinterpret_cast<j_common_ptr>(&cinfo));
    unsigned char* volatile pixels = nullptr;
    unsigned char* volatile line = nullptr;
    if (setjmp(errors.jump)) {
        std::free(pixels);
        std::free(line);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file.get());
    jpeg_read_header(&cinfo, TRUE);
    // After the header libjpeg has chosen its default output: YCbCr files come out as R,G,B and
    // YCCK files as CMYK, so three spaces are enough here.
    const J_COLOR_SPACE space = cinfo.out_color_space;
    // Channels kept in the result; CMYK counts as 3 because its rows are converted before they are
    // stored.
    const int channels = space == JCS_GRAYSCALE ? 1 : 3;
    size_t bytes;
    // Takes part only in the size check; the figure is not used afterwards. Four bytes a pixel is
    // the widest of the accepted spaces.
    size_t work;
    // Bounded before libjpeg sizes its own buffers from the header.
    if ((space != JCS_GRAYSCALE && space != JCS_RGB && space != JCS_CMYK) ||
        !qvImageBufferSize(cinfo.image_width, cinfo.image_height, 4, &work)) {
        std::longjmp(errors.jump, 1);
    }
    jpeg_start_decompress(&cinfo);
    // Bytes libjpeg writes per pixel, which differs from `channels` for CMYK (4 written, 3 kept).
    // Gray and R,G,B are decoded straight into the result, so there the two must agree.
    const int components = cinfo.output_components;
    if (components != (space == JCS_GRAYSCALE ? 1
                       : space == JCS_RGB     ? 3
                                              : 4) ||
        !qvImageBufferSize(cinfo.output_width, cinfo.output_height, channels, &bytes)) {
        std::longjmp(errors.jump, 1);
    }
    pixels = static_cast<unsigned char*>(std::malloc(bytes));
    line = static_cast<unsigned char*>(std::malloc(size_t(cinfo.output_width) * components));
    if (!pixels || !line) {
        std::longjmp(errors.jump, 1);
    }
    const bool inverted = space == JCS_CMYK && cinfo.saw_Adobe_marker;
    const size_t stride = size_t(cinfo.output_width) * channels;
    // jpeg_read_scanlines advances output_scanline itself, so `row` has to be computed before the
    // call. A call that delivers no line would repeat the loop endlessly, hence the test for
    // exactly 1.
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* row = pixels + size_t(cinfo.output_scanline) * stride;
        // CMYK takes a detour through `line`, as its four bytes a pixel would overrun a row sized
        // for three.
        JSAMPROW target = space == JCS_CMYK ? line : row;
        if (jpeg_read_scanlines(&cinfo, &target, 1) != 1) {
            std::longjmp(errors.jump, 1);
        }
        if (space != JCS_CMYK) {
            continue;
        }
        for (JDIMENSION x = 0; x < cinfo.output_width; ++x) {
            const unsigned char* s = line + size_t(x) * 4;
            unsigned char ink[4];
            for (int i = 0; i < 4; ++i) {
                // In an inverted file the bytes 255,255,255,255 become inks 0,0,0,0 and give white
                // (R = 255 × 1); a K byte of 0 becomes ink 255 and gives black.
                ink[i] = inverted ? 255 - s[i] : s[i];
            }
            agg_cmyk_to_rgb(ink[0], ink[1], ink[2], ink[3], &row[x * 3], &row[x * 3 + 1],
                            &row[x * 3 + 2]);
        }
    }
    // Reads on to the end marker and may still raise an error, so the pixels remain under the
    // handler's care and `truncated` is tested only afterwards.
    jpeg_finish_decompress(&cinfo);
    // libjpeg pads a cut-off file with gray and only warns; such a picture is not the file's.
    if (errors.truncated) {
        std::longjmp(errors.jump, 1);
    }
    *result = Decoded{pixels, cinfo.output_width, cinfo.output_height, channels};
    // Only the work line is released; the pixels now belong to `result`.
    std::free(line);
    return 1;
}

// Sample `index` of a scanline of `bits`-bit samples (MSB first), scaled to 8 bits.
unsigned tiffSample(const unsigned char* line, uint64_t index, int bits)
{
    switch (bits) {
    case 8:
        return line[index];
    case 16: {
        uint16_t v;
        std::memcpy(&v, line + index * 2, 2); // libtiff hands samples over in host order
        // Keeps the high byte: 0x80FF becomes 0x80, that is 128.
        return v >> 8;
    }
    default: {
        // With 2-bit samples, index 5 starts at bit 10: byte 1, bit 2 within it, shift 8 − 2 − 2 =
        // 4, and the mask 3 isolates the value.
        const uint64_t bit = index * unsigned(bits);
        const unsigned shift = 8 - bits - unsigned(bit % 8);
        const unsigned v = (line[bit / 8] >> shift) & ((1u << bits) - 1);
        // Multiplying by 255 before dividing maps the largest sample exactly to 255; a 4-bit 7
        // gives 7 × 255 ÷ 15 = 119.
        return v * 255 / ((1u << bits) - 1);
    }
    }
}

// Strip-organised TIFF with contiguous unsigned samples of 1, 2, 4, 8 or 16 bits, photometric
// min-is-white, min-is-black or RGB, to gray or R,G,B; further samples (alpha) are skipped.
int tiffDecode(const char* path, Decoded* result)
{
    const QVUniqueTiff owner(qvTiffOpenQuiet(path, "r"));
    if (!owner) {
        return 0;
    }
    TIFF* tif = owner.get();
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t photometric = 0;
    uint16_t samples = 1;
    uint16_t bits = 1;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t format = SAMPLEFORMAT_UINT;
    // These three tags have no default to fall back on, so a file lacking one is refused below;
    // the tags after them are read with their defaults.
    const bool described = TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
                           TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1 &&
                           TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1;
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    const bool gray =
        photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK;
    const int channels = gray ? 1 : 3;
    // A 32-bit width times two 16-bit factors still fits in 64 bits, so a hostile header cannot
    // wrap this product.
    const uint64_t rowBits = uint64_t(width) * samples * bits;
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    size_t bytes;
    // What the loops rely on: enough samples a pixel for every channel read, a bit depth
    // tiffSample can handle, and a scanline that really holds the row. For example 10 pixels of 3
    // samples at 4 bits need 120 bits, so at least 15 bytes.
    if (!described || (!gray && photometric != PHOTOMETRIC_RGB) || samples < channels ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) ||
        planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT || TIFFIsTiled(tif) ||
        !qvImageBufferSize(width, height, channels, &bytes) || lineSize <= 0 ||
        uint64_t(lineSize) < (rowBits + 7) / 8 || uint64_t(lineSize) > kQVImageMaxBufferBytes) {
        return 0;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    auto* line = static_cast<unsigned char*>(std::malloc(size_t(lineSize)));
    // If just one allocation fails, the loop is skipped and the shared cleanup frees the other;
    // free() accepts the null one.
    bool ok = pixels && line;
    for (uint32_t y = 0; ok && y < height; ++y) {
        // Rows are requested in ascending order, which compressed strips need, since their lines
        // can only be decoded one after another.
        if (TIFFReadScanline(tif, line, y, 0) < 0) {
            ok = false;
            break;
        }
        unsigned char* d = pixels + size_t(y) * width * channels;
        // Indexing by `samples` and not by `channels` is what skips extra samples: with R,G,B,A,
        // pixel 2 reads samples 8, 9 and 10 and passes over 11. For min-is-white the value is
        // turned round, so 0 becomes 255.
        for (uint32_t x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned v = tiffSample(line, uint64_t(x) * samples + c, bits);
                *d++ =
                    static_cast<unsigned char>(photometric == PHOTOMETRIC_MINISWHITE ? 255 - v : v);
            }
        }
    }
    std::free(line);
    if (!ok) {
        std::free(pixels);
        return 0;
    }
    *result = Decoded{pixels, width, height, channels};
    return 1;
}

// Goes from CBmp straight to the caller's layout without a Decoded step, because the stored rows
// run bottom first and the bytes are in B,G,R order. The caller's buffer is attached only after
// everything has succeeded.
int loadBmp(const char* path, agg::rendering_buffer& buffer, int bottomUp, int outBytes)
{
    CBmp bmp;
    if (!bmp.Load(path)) {
        return 0;
    }
    const uint32_t width = bmp.Width();
    const uint32_t height = bmp.Height();
    size_t bytes;
    unsigned char* out = nullptr;
    if (qvImageBufferSize(width, height, outBytes, &bytes)) {
        out = static_cast<unsigned char*>(std::malloc(bytes));
    }
    if (!out) {
        return 0;
    }
    // Gives A = 255 in RGBA32 output, as the loop writes three bytes a pixel only.
    std::memset(out, 255, bytes);
    const size_t outStride = size_t(width) * outBytes;
    for (uint32_t i = 0; i < height; ++i) {
        // Stored row 0 is the picture's bottom row.
        unsigned char* d = out + size_t(bottomUp ? i : height - 1 - i) * outStride;
        for (uint32_t x = 0; x < width; ++x, d += outBytes) {
            // Fetching each pixel through PixelAt leaves the stored row length to CBmp.
            const unsigned char* s = bmp.PixelAt(x, i);
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    buffer.attach(out, width, height, int(outStride));
    return 1;
}

// Chooses the loader by what agg_detectFileType reports, so a misleading file name does not
// matter; recognised types without a loader answer 0. `outBytes` is 3 or 4, and anything but 3
// would be taken as 4.
int loadImage(const char* path, agg::rendering_buffer& buffer, int bottomUp, int outBytes)
{
    switch (agg_detectFileType(path)) {
    case AGG_FILE_TYPE_PNG:
        return outBytes == 3 ? agg_load_png_rgb24(path, buffer, bottomUp)
                             : agg_load_png_rgba32(path, buffer, bottomUp);
    case AGG_FILE_TYPE_JPEG:
        return outBytes == 3 ? agg_load_jpeg_rgb24(path, buffer, bottomUp)
                             : agg_load_jpeg_rgba32(path, buffer, bottomUp);
    case AGG_FILE_TYPE_BMP:
        return outBytes == 3 ? agg_load_bmp_rgb24(path, buffer, bottomUp)
                             : agg_load_bmp_rgba32(path, buffer, bottomUp);
    case AGG_FILE_TYPE_TIFF:
        return outBytes == 3 ? agg_load_tiff_rgb24(path, buffer, bottomUp)
                             : agg_load_tiff_rgba32(path, buffer, bottomUp);
    default:
        return 0;
    }
}

} // namespace

// The cast holds only while `err` is the one jpegDecode set up inside its QVJpegErrorManager. The
// jump target lives in jpegDecode's frame, so the hook may run only while that call is active.
void agg_jpeg_error_exit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<QVJpegErrorManager*>(cinfo->err)->jump, 1);
}

int agg_load_image_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    return loadImage(path, buffer, bottomUp, 3);
}

int agg_load_image_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    return loadImage(path, buffer, bottomUp, 4);
}

// `image` is uninitialised until the decoder answers 1, so attachDecoded must stay behind that
// test; the JPEG and TIFF loaders follow the same pattern.
int agg_load_png_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    Decoded image;
    return pngDecode(path, &image) ? attachDecoded(image, 3, bottomUp, buffer) : 0;
}

int agg_load_png_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    Decoded image;
    return pngDecode(path, &image) ? attachDecoded(image, 4, bottomUp, buffer) : 0;
}

int agg_load_jpeg_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    Decoded image;
    return jpegDecode(path, &image) ? attachDecoded(image, 3, bottomUp, buffer) : 0;
}

// A is 255 throughout, since jpegDecode yields only gray or R,G,B.
int agg_load_jpeg_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    Decoded image;
    return jpegDecode(path, &image) ? attachDecoded(image, 4, bottomUp, buffer) : 0;
}

int agg_load_bmp_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    return loadBmp(path, buffer, bottomUp, 3);
}

int agg_load_bmp_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    return loadBmp(path, buffer, bottomUp, 4);
}

int agg_load_tiff_rgb24(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    Decoded image;
    return tiffDecode(path, &image) ? attachDecoded(image, 3, bottomUp, buffer) : 0;
}

// A is 255 even when the file stores alpha, because tiffDecode leaves further samples out.
int agg_load_tiff_rgba32(const char* path, agg::rendering_buffer& buffer, int bottomUp)
{
    Decoded image;
    return tiffDecode(path, &image) ? attachDecoded(image, 4, bottomUp, buffer) : 0;
}

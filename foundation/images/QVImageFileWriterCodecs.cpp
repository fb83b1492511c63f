// The encoders of QVImageFileWriter that go through an image library: JPEG, PNG, TIFF, GIF and
// JPEG 2000. Each checks every library answer and records the first failure in the writer.
#include <gif_lib.h>
#include <openjpeg.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/files/QVFileHandles.h"
#include "foundation/images/QVImageFileWriter.h"
#include "foundation/images/QVJpegUtils.h"
#include "foundation/images/QVPngStructs.h"
#include "foundation/images/QVTiffUtils.h"

namespace {

// JPEG stores its density in 16 bits; JPEG and GIF cap the dimensions.
constexpr double kJpegMaxDensity = 65535;
constexpr int kJpegMaxDimension = 65500;
constexpr int kGifMaxDimension = 65535;
constexpr int kGifMaxColours = 256;
// Below 128 of 255 luminance a pixel is ink.
constexpr int kBilevelThreshold = 128;
// Resolution levels of the JPEG 2000 wavelet; fewer for small images (each level halves them).
constexpr int kJp2MaxResolutions = 6;
// Bytes the JPEG 2000 stream buffers before calling our write function.
constexpr OPJ_SIZE_T kJp2StreamBuffer = 1 << 20;

uint16_t jpegDensity(double dpi)
{
    if (!std::isfinite(dpi) || dpi < 1) {
        return 1;
    }
    return static_cast<uint16_t>(std::lround(dpi > kJpegMaxDensity ? kJpegMaxDensity : dpi));
}

uint32_t pngPixelsPerMetre(double dpi)
{
    if (!std::isfinite(dpi) || dpi <= 0) {
        return 0;
    }
    const double ppm = std::lround(dpi / 0.0254);
    return ppm > 2147483647.0 ? 2147483647u : uint32_t(ppm);
}

int luminance(const unsigned char* rgb)
{
    return (299 * rgb[0] + 587 * rgb[1] + 114 * rgb[2] + 500) / 1000;
}

// True when every pixel has equal red, green and blue.
bool isGray(const QVImageBuffer& image)
{
    for (int y = 0; y < image.height; ++y) {
        const unsigned char* p = qvimagefile::Row(image, y);
        for (int x = 0; x < image.width; ++x, p += 4) {
            if (p[0] != p[1] || p[1] != p[2]) {
                return false;
            }
        }
    }
    return true;
}

// openjpeg's messages are dropped; failures show in the answers of its calls.
void jp2Quiet(const char*, void*)
{ }

OPJ_SIZE_T jp2Write(void* buffer, OPJ_SIZE_T count, void* user)
{
    const size_t written = std::fwrite(buffer, 1, count, static_cast<FILE*>(user));
    return written == count ? count : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_OFF_T jp2Skip(OPJ_OFF_T count, void* user)
{
    return fseeko(static_cast<FILE*>(user), count, SEEK_CUR) == 0 ? count : -1;
}

OPJ_BOOL jp2Seek(OPJ_OFF_T offset, void* user)
{
    return fseeko(static_cast<FILE*>(user), offset, SEEK_SET) == 0 ? OPJ_TRUE : OPJ_FALSE;
}

struct Jp2CodecFree {
    void operator()(opj_codec_t* codec) const noexcept { opj_destroy_codec(codec); }
};
struct Jp2StreamFree {
    void operator()(opj_stream_t* stream) const noexcept { opj_stream_destroy(stream); }
};
struct Jp2ImageFree {
    void operator()(opj_image_t* image) const noexcept { opj_image_destroy(image); }
};

} // namespace

bool QVImageFileWriter::writeJpeg(const QVImageBuffer& image, const char* path)
{
    if (image.width > kJpegMaxDimension || image.height > kJpegMaxDimension) {
        fail("image too large for JPEG");
        return false;
    }
    float quality = quality_;
    if (!(quality > 0.0f) || quality > 1.0f) {
        quality = 1.0f;
    }
    const int libjpegQuality = std::max(1, int(std::lround(quality * 100.0f)));

    // Owners are made before setjmp and left alone after it, so that a longjmp skips no
    // destructor.
    QVUniqueFile file(std::fopen(path, "wb"));
    if (!file) {
        fail("cannot open the JPEG file");
        return false;
    }
    std::vector<unsigned char> row(size_t(image.width) * 3);
    jpeg_compress_struct cinfo{};
    QVJpegErrorManager errors;
    cinfo.err = qvJpegErrorManagerInit(&errors, jpeg_error_exit);
    const QVJpegCodecOwner codec(reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(errors.jump)) {
        fail("libjpeg failed");
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = JDIMENSION(image.width);
    cinfo.image_height = JDIMENSION(image.height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, libjpegQuality, TRUE);
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1; // dots per inch
    cinfo.X_density = jpegDensity(resolution_.horizontal);
    cinfo.Y_density = jpegDensity(resolution_.vertical);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        qvimagefile::RowOverWhite(image, int(cinfo.next_scanline), row.data());
        JSAMPROW rows[1] = {row.data()};
        if (jpeg_write_scanlines(&cinfo, rows, 1) != 1) {
            fail("libjpeg wrote no row");
            return false;
        }
    }
    jpeg_finish_compress(&cinfo);
    if (!QVCloseFile(file)) {
        fail("cannot close the JPEG file");
        return false;
    }
    return true;
}

bool QVImageFileWriter::writePng(const QVImageBuffer& image, const char* path)
{
    const bool alpha = !qvimagefile::IsOpaque(image);
    // An opaque page of black text on white has one sample a pixel to store, not three.
    const bool gray = !alpha && isGray(image);
    QVUniqueFile file(std::fopen(path, "wb"));
    if (!file) {
        fail("cannot open the PNG file");
        return false;
    }
    std::vector<unsigned char> row(size_t(image.width) * 3);
    const QVPngStructs structs(QVPngStructs::Direction::Write);
    if (!structs.ok()) {
        fail("libpng could not start");
        return false;
    }
    png_structp png = structs.png();
    png_infop info = structs.info();
    if (setjmp(png_jmpbuf(png))) {
        fail("libpng failed");
        return false;
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 alpha  ? PNG_COLOR_TYPE_RGBA
                 : gray ? PNG_COLOR_TYPE_GRAY
                        : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    const uint32_t ppmX = pngPixelsPerMetre(resolution_.horizontal);
    const uint32_t ppmY = pngPixelsPerMetre(resolution_.vertical);
    if (ppmX > 0 && ppmY > 0) {
        png_set_pHYs(png, info, ppmX, ppmY, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        if (alpha) {
            // libpng takes non-const rows but only reads them.
            png_write_row(png, const_cast<unsigned char*>(qvimagefile::Row(image, y)));
        } else if (gray) {
            const unsigned char* source = qvimagefile::Row(image, y);
            for (size_t x = 0; x < size_t(image.width); ++x) {
                row[x] = source[x * 4];
            }
            png_write_row(png, row.data());
        } else {
            const unsigned char* source = qvimagefile::Row(image, y);
            for (size_t x = 0; x < size_t(image.width); ++x) {
                row[x * 3] = source[x * 4];
                row[x * 3 + 1] = source[x * 4 + 1];
                row[x * 3 + 2] = source[x * 4 + 2];
            }
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, info);
    // A full disk often shows only when the buffered tail is flushed.
    if (!QVCloseFile(file)) {
        fail("cannot close the PNG file");
        return false;
    }
    return true;
}

bool QVImageFileWriter::writeTiff(const QVImageBuffer& image, const char* path)
{
    const QVUniqueTiff owner(qvTiffOpenQuiet(path, "w"));
    if (!owner) {
        fail("cannot open the TIFF file");
        return false;
    }
    TIFF* tif = owner.get();
    const auto resolution = [](double dpi) {
        return float(std::isfinite(dpi) && dpi > 0 ? dpi : 72.0);
    };
    // Bilevel, min-is-white, one strip, CCITT T.6 (Group 4): the fax layout every reader knows.
    const bool tagsSet =
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(image.width)) == 1 &&
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(image.height)) == 1 &&
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1) == 1 &&
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1) == 1 &&
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE) == 1 &&
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) == 1 &&
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB) == 1 &&
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(image.height)) == 1 &&
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1 &&
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, resolution(resolution_.horizontal)) == 1 &&
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, resolution(resolution_.vertical)) == 1;
    if (!tagsSet) {
        fail("libtiff refused a tag");
        return false;
    }
    std::vector<unsigned char> rgb(size_t(image.width) * 3);
    std::vector<unsigned char> bits((size_t(image.width) + 7) / 8);
    for (int y = 0; y < image.height; ++y) {
        qvimagefile::RowOverWhite(image, y, rgb.data());
        std::fill(bits.begin(), bits.end(), 0);
        for (size_t x = 0; x < size_t(image.width); ++x) {
            if (luminance(&rgb[x * 3]) < kBilevelThreshold) {
                bits[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            }
        }
        if (TIFFWriteScanline(tif, bits.data(), uint32_t(y), 0) < 0) {
            fail("libtiff could not write a row");
            return false;
        }
    }
    // TIFFClose reports nothing, so the strip and the directory are flushed here first.
    if (TIFFFlush(tif) != 1) {
        fail("libtiff could not flush the file");
        return false;
    }
    return true;
}

bool QVImageFileWriter::writeGif(const QVImageBuffer& image, const char* path)
{
    if (image.width > kGifMaxDimension || image.height > kGifMaxDimension) {
        fail("image too large for GIF");
        return false;
    }
    const size_t pixelCount = size_t(image.width) * size_t(image.height);
    std::vector<GifByteType> indices(pixelCount);
    std::vector<GifColorType> palette;

    // The image's own colours when there are few enough: anti-aliased text on a plain page
    // stays exact.
    std::vector<unsigned char> rgb(size_t(image.width) * 3);
    std::unordered_map<uint32_t, GifByteType> known;
    bool exact = true;
    for (int y = 0; exact && y < image.height; ++y) {
        qvimagefile::RowOverWhite(image, y, rgb.data());
        uint32_t last = 0xFFFFFFFFu;
        GifByteType lastIndex = 0;
        for (size_t x = 0; x < size_t(image.width); ++x) {
            const uint32_t key =
                uint32_t(rgb[x * 3]) << 16 | uint32_t(rgb[x * 3 + 1]) << 8 | rgb[x * 3 + 2];
            if (key != last) {
                auto found = known.find(key);
                if (found == known.end()) {
                    if (known.size() == size_t(kGifMaxColours)) {
                        exact = false;
                        break;
                    }
                    found = known.emplace(key, GifByteType(palette.size())).first;
                    palette.push_back({rgb[x * 3], rgb[x * 3 + 1], rgb[x * 3 + 2]});
                }
                last = key;
                lastIndex = found->second;
            }
            indices[size_t(y) * image.width + x] = lastIndex;
        }
    }
    if (!exact) {
        std::vector<GifByteType> planes(pixelCount * 3);
        GifByteType* red = planes.data();
        GifByteType* green = red + pixelCount;
        GifByteType* blue = green + pixelCount;
        for (int y = 0; y < image.height; ++y) {
            qvimagefile::RowOverWhite(image, y, rgb.data());
            for (size_t x = 0; x < size_t(image.width); ++x) {
                const size_t at = size_t(y) * image.width + x;
                red[at] = rgb[x * 3];
                green[at] = rgb[x * 3 + 1];
                blue[at] = rgb[x * 3 + 2];
            }
        }
        int size = kGifMaxColours;
        palette.assign(kGifMaxColours, GifColorType{0, 0, 0});
        if (GifQuantizeBuffer(unsigned(image.width), unsigned(image.height), &size, red, green,
                              blue, indices.data(), palette.data()) == GIF_ERROR) {
            fail("giflib could not reduce the colours");
            return false;
        }
        palette.resize(size_t(size > 0 ? size : 1));
    }
    // giflib wants a power of two entries, at least 2; the padding is never indexed.
    int bits = 1;
    while ((1 << bits) < int(palette.size())) {
        ++bits;
    }
    palette.resize(size_t(1) << bits, GifColorType{0, 0, 0});
    ColorMapObject* map = GifMakeMapObject(int(palette.size()), palette.data());
    if (!map) {
        fail("giflib could not make the palette");
        return false;
    }
    const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> mapOwner(map,
                                                                              GifFreeMapObject);
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path, false, &error);
    if (!gif) {
        fail("giflib could not open the file");
        return false;
    }
    bool ok = EGifPutScreenDesc(gif, image.width, image.height, bits, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, image.width, image.height, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < image.height; ++y) {
        ok = EGifPutLine(gif, indices.data() + size_t(y) * image.width, image.width) == GIF_OK;
    }
    // The close writes the trailer and closes the file; it frees `gif` whatever it answers.
    const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
    if (!ok || !closed) {
        fail("giflib could not write the file");
        return false;
    }
    return true;
}

bool QVImageFileWriter::writeJpeg2000(const QVImageBuffer& image, const char* path)
{
    opj_image_cmptparm_t components[3] = {};
    for (auto& component : components) {
        component.dx = 1;
        component.dy = 1;
        component.w = OPJ_UINT32(image.width);
        component.h = OPJ_UINT32(image.height);
        component.prec = 8;
        component.sgnd = 0;
    }
    const std::unique_ptr<opj_image_t, Jp2ImageFree> owner(
        opj_image_create(3, components, OPJ_CLRSPC_SRGB));
    if (!owner) {
        fail("openjpeg could not make the image");
        return false;
    }
    opj_image_t* jp2 = owner.get();
    jp2->x0 = 0;
    jp2->y0 = 0;
    jp2->x1 = OPJ_UINT32(image.width);
    jp2->y1 = OPJ_UINT32(image.height);
    std::vector<unsigned char> rgb(size_t(image.width) * 3);
    for (int y = 0; y < image.height; ++y) {
        qvimagefile::RowOverWhite(image, y, rgb.data());
        for (int c = 0; c < 3; ++c) {
            OPJ_INT32* out = jp2->comps[c].data + size_t(y) * image.width;
            for (size_t x = 0; x < size_t(image.width); ++x) {
                out[x] = rgb[x * 3 + c];
            }
        }
    }

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    parameters.tcp_rates[0] = 0; // lossless
    parameters.cp_disto_alloc = 1;
    parameters.irreversible = 0;
    parameters.tcp_mct = 1;
    int resolutions = 1;
    const int smaller = image.width < image.height ? image.width : image.height;
    while (resolutions < kJp2MaxResolutions && (smaller >> resolutions) > 0) {
        ++resolutions;
    }
    parameters.numresolution = resolutions;

    const std::unique_ptr<opj_codec_t, Jp2CodecFree> codec(opj_create_compress(OPJ_CODEC_JP2));
    if (!codec) {
        fail("openjpeg could not start");
        return false;
    }
    opj_set_info_handler(codec.get(), jp2Quiet, nullptr);
    opj_set_warning_handler(codec.get(), jp2Quiet, nullptr);
    opj_set_error_handler(codec.get(), jp2Quiet, nullptr);
    if (!opj_setup_encoder(codec.get(), &parameters, jp2)) {
        fail("openjpeg refused the parameters");
        return false;
    }
    QVUniqueFile file(std::fopen(path, "wb"));
    if (!file) {
        fail("cannot open the JPEG 2000 file");
        return false;
    }
    bool ok;
    {
        const std::unique_ptr<opj_stream_t, Jp2StreamFree> stream(
            opj_stream_create(kJp2StreamBuffer, OPJ_FALSE));
        if (!stream) {
            fail("openjpeg could not make a stream");
            return false;
        }
        opj_stream_set_user_data(stream.get(), file.get(), nullptr);
        opj_stream_set_write_function(stream.get(), jp2Write);
        opj_stream_set_skip_function(stream.get(), jp2Skip);
        opj_stream_set_seek_function(stream.get(), jp2Seek);
        ok = opj_start_compress(codec.get(), jp2, stream.get()) &&
             opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get());
    }
    if (!ok) {
        fail("openjpeg could not encode the image");
        return false;
    }
    if (!QVCloseFile(file)) {
        fail("cannot close the JPEG 2000 file");
        return false;
    }
    return true;
}

#include "foundation/images/QVJpegUtils.h"

#include <cstdlib>

#include <jerror.h>

#include "foundation/files/QVFileHandles.h"
#include "foundation/images/QVImageLimits.h"
#include "foundation/images/QVImagePixels.h"

namespace {

enum JpegLayout { kGray = 0, kBGR = 1, kRGB = 2, kRGBA = 3, kNone = 4, kCMYK = 5 };

// Rows handed to the compressor in one call.
constexpr int kJpegBatchRows = 16;

void jpegSilentOutput(j_common_ptr)
{ }

void jpegRecordMessage(j_common_ptr cinfo, int level)
{
    // Warnings (level -1) are counted as libjpeg does; the one that matters to us is the early
    // end of the data, after which the rest of the picture is invented.
    if (level < 0) {
        cinfo->err->num_warnings++;
        if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
            reinterpret_cast<QVJpegErrorManager*>(cinfo->err)->truncated = true;
        }
    }
}

void convertRow(const unsigned char* source, unsigned char* rgb, int width, int layout)
{
    for (int x = 0; x < width; ++x, rgb += 3) {
        switch (layout) {
        case kBGR:
            rgb[0] = source[2];
            rgb[1] = source[1];
            rgb[2] = source[0];
            source += 3;
            break;
        case kRGBA:
            rgb[0] = source[0];
            rgb[1] = source[1];
            rgb[2] = source[2];
            source += 4;
            break;
        default: // kCMYK
            _jpeg_utils_cmyk_to_rgb(source[0], source[1], source[2], source[3], &rgb[0], &rgb[1],
                                    &rgb[2]);
            source += 4;
            break;
        }
    }
}

int jpegSave(const char* path, const unsigned char* pixels, int width, int height, int quality,
             int layout)
{
    QVUniqueFile file(std::fopen(path, "wb"));
    if (!file) {
        return 0;
    }
    int sourceBytes;
    switch (layout) {
    case kGray:
        sourceBytes = 1;
        break;
    case kBGR:
    case kRGB:
        sourceBytes = 3;
        break;
    case kRGBA:
    case kCMYK:
        sourceBytes = 4;
        break;
    default:
        return 0;
    }
    const int components = layout == kGray ? 1 : 3;
    size_t total;
    if (!pixels || !qvImageBufferSize(width, height, sourceBytes, &total)) {
        return 0;
    }
    const size_t sourceStride = size_t(width) * sourceBytes;
    const size_t rowBytes = size_t(width) * components;
    const bool converts = layout != kGray && layout != kRGB;
    const int batchRows = height < kJpegBatchRows ? height : kJpegBatchRows;
    unsigned char* batch = nullptr;
    if (converts) {
        batch = static_cast<unsigned char*>(std::malloc(rowBytes * batchRows));
        if (!batch) {
            return 0;
        }
    }

    // Owners are made before setjmp and left alone after it, so that a longjmp skips no
    // destructor.
    jpeg_compress_struct cinfo{};
    QVJpegErrorManager errors;
    cinfo.err = qvJpegErrorManagerInit(&errors, jpeg_error_exit);
    const QVJpegCodecOwner codec(reinterpret_cast<j_common_ptr>(&cinfo));
    if (setjmp(errors.jump)) {
        std::free(batch);
        return 0;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    JSAMPROW rowPointers[kJpegBatchRows];
    while (cinfo.next_scanline < cinfo.image_height) {
        const int first = int(cinfo.next_scanline);
        const int count = height - first < batchRows ? height - first : batchRows;
        for (int i = 0; i < count; ++i) {
            const unsigned char* source = pixels + size_t(first + i) * sourceStride;
            if (converts) {
                convertRow(source, batch + size_t(i) * rowBytes, width, layout);
                rowPointers[i] = batch + size_t(i) * rowBytes;
            } else {
                // libjpeg takes non-const rows but only reads them.
                rowPointers[i] = const_cast<unsigned char*>(source);
            }
        }
        jpeg_write_scanlines(&cinfo, rowPointers, JDIMENSION(count));
    }
    jpeg_finish_compress(&cinfo);
    std::free(batch);
    return QVCloseFile(file) ? 1 : 0;
}

} // namespace

jpeg_error_mgr* qvJpegErrorManagerInit(QVJpegErrorManager* manager, void (*exitHook)(j_common_ptr))
{
    jpeg_std_error(&manager->pub);
    manager->pub.error_exit = exitHook;
    manager->pub.output_message = jpegSilentOutput;
    manager->pub.emit_message = jpegRecordMessage;
    manager->truncated = false;
    return &manager->pub;
}

void jpeg_error_exit(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<QVJpegErrorManager*>(cinfo->err)->jump, 1);
}

void _jpeg_utils_cmyk_to_rgb(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                             unsigned char* r, unsigned char* g, unsigned char* b)
{
    qvCMYKToRGB(c, m, y, k, r, g, b);
}

int jpeg_utils_save_buffer_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                   int height, int quality, int layout)
{
    return jpegSave(path, pixels, width, height, quality, layout);
}

int jpeg_utils_save_buffer_gray_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                        int height, int quality)
{
    return jpegSave(path, pixels, width, height, quality, kGray);
}

int jpeg_utils_save_buffer_rgb_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                       int height, int quality)
{
    return jpegSave(path, pixels, width, height, quality, kRGB);
}

int jpeg_utils_save_buffer_bgr_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                       int height, int quality)
{
    return jpegSave(path, pixels, width, height, quality, kBGR);
}

int jpeg_utils_save_buffer_rgba_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                        int height, int quality)
{
    return jpegSave(path, pixels, width, height, quality, kRGBA);
}

int jpeg_utils_save_buffer_cmyk_to_jpeg(const char* path, const unsigned char* pixels, int width,
                                        int height, int quality)
{
    return jpegSave(path, pixels, width, height, quality, kCMYK);
}

// The merge of an exported image file with its exported mask file.
#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "foundation/images/QVAggImage.h"
#include "foundation/images/QVImageLimits.h"
#include "foundation/images/QVPngUtils.h"
#include "foundation/text/QVString.h"
#include "pdf/scan/export/XPDFImageExport.h"
#include "pdf/scan/export/XPDFImageExportInternal.h"

namespace {

void freeBuffer(agg::rendering_buffer& buffer)
{
    std::free(buffer.buf());
    buffer.attach(nullptr, 0, 0, 0);
}

// Replaces mask by a copy scaled to width x height: each output pixel takes the mask pixel under
// its centre. A PDF mask covers the whole image whatever its own resolution, so an unscaled merge
// would crop the picture or leave it transparent. False when the copy cannot be made.
bool resampleMask(agg::rendering_buffer& mask, unsigned width, unsigned height)
{
    const uint64_t mw = mask.width(), mh = mask.height();
    size_t bytes = 0;
    if (mw == 0 || mh == 0 || !qvImageBufferSize(width, height, 4, &bytes)) {
        return false;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
    if (!pixels) {
        return false;
    }
    const size_t outStride = size_t(width) * 4;
    for (uint64_t y = 0; y < height; ++y) {
        const uint64_t sy = ((2 * y + 1) * mh) / (2 * uint64_t(height));
        const unsigned char* src = mask.row_ptr(int(sy));
        unsigned char* out = pixels + size_t(y) * outStride;
        for (uint64_t x = 0; x < width; ++x) {
            const uint64_t sx = ((2 * x + 1) * mw) / (2 * uint64_t(width));
            std::memcpy(out + size_t(x) * 4, src + size_t(sx) * 4, 4);
        }
    }
    freeBuffer(mask);
    mask.attach(pixels, width, height, int(outStride));
    return true;
}

// Image colours with alpha from the mask's luminance, written as an RGBA PNG at outPath.
bool mergeFiles(const char* imagePath, const char* maskPath, const char* outPath)
{
    agg::rendering_buffer image;
    if (!agg_load_image_rgba32(imagePath, image, 0)) {
        return false;
    }
    agg::rendering_buffer mask;
    if (!agg_load_image_rgba32(maskPath, mask, 0)) {
        freeBuffer(image);
        return false;
    }
    bool ok = false;
    const unsigned width = image.width(), height = image.height();
    size_t bytes = 0;
    bool sized = mask.width() == width && mask.height() == height;
    if (!sized) {
        sized = resampleMask(mask, width, height);
    }
    if (sized && qvImageBufferSize(width, height, 4, &bytes)) {
        auto* pixels = static_cast<unsigned char*>(std::malloc(bytes));
        if (pixels) {
            agg::rendering_buffer output(pixels, width, height, int(width * 4));
            agg_apply_image_mask_buffer_rgba32(image, mask, output);
            ok = png_utils_save_buffer_to_png(outPath, pixels, int(width), int(height), 3) == 1;
            std::free(pixels);
        }
    }
    freeBuffer(image);
    freeBuffer(mask);
    return ok;
}

} // namespace

QVString* _CreateImageWithMaskImagePath(QVString* imagePath, QVString* maskPath,
                                        QVTransform /*transform*/, const char* name,
                                        QVString* folder)
{
    if (!imagePath || !maskPath || !folder) {
        return nullptr;
    }
    QVString* path = xpdfExportMakePath(folder, name, "Masked", "_Masked_", 32, ".PNG");
    if (!mergeFiles(imagePath->UTF8String(), maskPath->UTF8String(), path->UTF8String())) {
        QV_LOG("Failed to save PNG image.\n");
        return nullptr;
    }
    return path;
}

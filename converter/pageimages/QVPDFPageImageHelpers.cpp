#include "converter/pageimages/QVPDFPageImageHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/images/QVImageLimits.h"
#include "imaging/render/PageRenderer.h"
#include "pdf/document/Page.h"

QVPDFAffineTransform CGAffineTransformFromRect(const QVPDFRect& source,
                                               const QVPDFRect& destination)
{
    // Translate by minus the source origin, scale, translate by the destination origin.
    QVPDFAffineTransform t;
    t.a = destination.width / source.width;
    t.d = destination.height / source.height;
    t.tx = destination.x - source.x * t.a;
    t.ty = destination.y - source.y * t.d;
    return t;
}

bool QVPDFPageImagePixelSize(Page* page, QVImageResolution dpi, int* width, int* height)
{
    *width = 0;
    *height = 0;
    if (page == nullptr || !page->isOk() || !(dpi.horizontal > 0)) {
        return false;
    }
    int64_t w = 0;
    int64_t h = 0;
    if (!PageRenderer::pixelSize(page, dpi.horizontal, &w, &h)) {
        return false;
    }
    size_t bytes;
    if (!qvImageBufferSize(w, h, 4, &bytes)) {
        return false;
    }
    *width = int(w);
    *height = int(h);
    return true;
}

QVPDFPageBitmap* QVPDFCapturePDFPage(Page* page, QVImageResolution dpi)
{
    int width = 0;
    int height = 0;
    if (!QVPDFPageImagePixelSize(page, dpi, &width, &height) || width <= 0 || height <= 0) {
        return nullptr;
    }
    const size_t stride = size_t(width) * 4;
    auto* pixels = static_cast<unsigned char*>(std::malloc(stride * size_t(height)));
    if (pixels == nullptr) {
        return nullptr;
    }
    // Every page image has an opaque white background.
    std::memset(pixels, 0xFF, stride * size_t(height));
    PageRenderOptions options;
    options.dpi = dpi.horizontal;
    options.antiAlias = true;
    // A page that could not be run to its end keeps what was painted, as a viewer shows it.
    (void)PageRenderer::render(page, options, pixels, width, height, int(stride));
    auto* bitmap = new QVPDFPageBitmap;
    bitmap->pixels = pixels;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->stride = int64_t(stride);
    return bitmap;
}

void QVPDFReleasePageBitmap(QVPDFPageBitmap* bitmap)
{
    if (bitmap != nullptr) {
        std::free(bitmap->pixels);
        delete bitmap;
    }
}

bool QVPDFExportCGImageToFileWithDestination_QVLib(const QVPDFPageBitmap* image, const char* path,
                                                   QVImageResolution dpi, QVImageFileType type,
                                                   float quality)
{
    if (image == nullptr || image->pixels == nullptr || path == nullptr || *path == '\0') {
        std::fputs("Couldn't create image destination!\n", stderr);
        return false;
    }
    QVImageBuffer buffer;
    buffer.pixels = image->pixels;
    buffer.width = image->width;
    buffer.height = image->height;
    buffer.stride = image->stride;
    QVImageFileWriter writer(type, dpi, quality);
    if (!writer.write(buffer, path)) {
        std::fputs("Couldn't write image to file!\n", stderr);
        return false;
    }
    return true;
}

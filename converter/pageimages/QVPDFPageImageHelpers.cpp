#include "converter/pageimages/QVPDFPageImageHelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "imaging/render/PageRenderer.h"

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
    int64_t w = 0;
    int64_t h = 0;
    if (!PageRenderer::pixelSize(page, dpi.horizontal, &w, &h) || !pageRenderSizeAdmitted(w, h)) {
        return false;
    }
    *width = int(w);
    *height = int(h);
    return true;
}

QVPDFPageBitmap* QVPDFCapturePDFPage(Page* page, QVImageResolution dpi, std::atomic<bool>* cancel,
                                     std::string* why)
{
    PageRenderBuffer rendered = PageRenderer::renderToBuffer(page, dpi.horizontal, true, cancel);
    if (why != nullptr) {
        *why = rendered.message();
    }
    if (rendered.isEmpty()) {
        return nullptr;
    }
    auto* bitmap = new QVPDFPageBitmap;
    bitmap->width = rendered.width();
    bitmap->height = rendered.height();
    bitmap->stride = int64_t(rendered.bytesPerRow());
    // The share goes with the pixels: until they are written out, other pages wait for it.
    bitmap->pixels = rendered.release(&bitmap->reservation);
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

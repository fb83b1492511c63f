// The OCR page input over the page renderer: sizes checked in 64 bits against the named limit
// before the one allocation, the buffer filled white, the page drawn into it in place.
#include "imaging/render/XPDFImageKit.h"

#include <cstdlib>
#include <cstring>

#include "foundation/core/QVLog.h"
#include "imaging/render/PageRenderer.h"
#include "pdf/document/Page.h"

QVOCRImageBuffer XPDFImageKit_ExportPageToImageBuffer(Page* page, int dpi)
{
    return XPDFImageKit_RenderPageToImageBuffer(page, dpi, false, nullptr, nullptr);
}

QVOCRImageBuffer XPDFImageKit_RenderPageToImageBuffer(Page* page, int dpi, bool antiAlias,
                                                      int (*abortCheck)(void*),
                                                      void* abortCheckData)
{
    QVOCRImageBuffer buffer;
    if (!page || !page->isOk()) {
        QV_LOG("Error: Invalid or null Page");
        return buffer;
    }
    int64_t width = 0;
    int64_t height = 0;
    if (!PageRenderer::pixelSize(page, dpi, &width, &height)) {
        return buffer;
    }
    const uint64_t bytes = uint64_t(width) * 4 * uint64_t(height);
    if (bytes > kMaxPageBufferBytes) {
        QV_LOG("Error: Page %d is too large to render at %d dpi (%lld x %lld pixels)",
               page->getNum(), dpi, static_cast<long long>(width), static_cast<long long>(height));
        return buffer;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (!pixels) {
        QV_LOG("Error: Failed to allocate memory for image buffer");
        return buffer;
    }
    std::memset(pixels, 255, size_t(bytes));
    PageRenderOptions options;
    options.dpi = dpi;
    options.antiAlias = antiAlias;
    options.abortCheck = abortCheck;
    options.abortCheckData = abortCheckData;
    if (!PageRenderer::render(page, options, pixels, int(width), int(height), int(width) * 4)) {
        std::free(pixels);
        return buffer;
    }
    buffer.pixels = pixels;
    buffer.width = int32_t(width);
    buffer.height = int32_t(height);
    buffer.bytesPerPixel = 4;
    buffer.bytesPerRow = int32_t(width * 4);
    buffer.dpi = dpi;
    buffer.orientation = QVOCRImageOrientationRGBA;
    return buffer;
}

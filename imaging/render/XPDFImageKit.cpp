// The OCR page input: the renderer's buffer handed over as the OCR record.
#include "imaging/render/XPDFImageKit.h"

#include "imaging/render/PageRenderer.h"

QVOCRImageBuffer XPDFImageKit_ExportPageToImageBuffer(Page* page, int dpi)
{
    return XPDFImageKit_RenderPageToImageBuffer(page, dpi, false, nullptr, nullptr);
}

namespace {

QVOCRImageBuffer ocrRecord(PageRenderBuffer rendered, int dpi)
{
    QVOCRImageBuffer buffer;
    if (rendered.isEmpty() || !rendered.isComplete()) {
        return buffer;
    }
    buffer.width = rendered.width();
    buffer.height = rendered.height();
    buffer.bytesPerPixel = rendered.bytesPerPixel();
    buffer.bytesPerRow = int32_t(rendered.bytesPerRow());
    buffer.dpi = dpi;
    buffer.orientation = QVOCRImageOrientationRGBA;
    buffer.pixels = rendered.release();
    return buffer;
}

} // namespace

QVOCRImageBuffer XPDFImageKit_RenderPageToImageBuffer(Page* page, int dpi, bool antiAlias,
                                                      int (*abortCheck)(void*),
                                                      void* abortCheckData)
{
    return ocrRecord(PageRenderer::renderToBuffer(page, dpi, antiAlias,
                                                  PageRenderAbort(abortCheck, abortCheckData)),
                     dpi);
}

QVOCRImageBuffer XPDFImageKit_RenderPageToGreyOrColourBuffer(Page* page, int dpi, bool antiAlias,
                                                             int (*abortCheck)(void*),
                                                             void* abortCheckData)
{
    return ocrRecord(PageRenderer::renderToGreyOrColourBuffer(
                         page, dpi, antiAlias, PageRenderAbort(abortCheck, abortCheckData)),
                     dpi);
}

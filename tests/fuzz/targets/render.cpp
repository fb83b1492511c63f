// A whole document opened from memory and its first page drawn by the page renderer at 36 dpi,
// anti-aliased or not by the input's length: paths, clips, images, patterns, shadings, forms
// and glyphs as the page shows them. Nothing may escape the render, and a buffer that comes
// back must have the page's own size.
#include <cstdlib>
#include <memory>
#include <vector>

#include "imaging/render/PageRenderer.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/fuzz/FuzzTarget.h"

namespace {

constexpr double kDpi = 36;
// Pages larger than this at 36 dpi (a 4 m square) are legal but only cost time here.
constexpr int64_t kMaxFuzzPagePixels = int64_t(1) << 22;
// Larger documents only cost time: the reader has targets of its own.
constexpr size_t kMaxInput = 256 * 1024;

} // namespace

VC_FUZZ_TARGET(render)(const uint8_t* data, size_t size)
{
    vcFuzzSetup();
    if (size > kMaxInput) {
        return 0;
    }
    std::vector<char> bytes(data, data + size);
    std::unique_ptr<PDFDoc> doc;
    Page* page = vcFuzzOpenFirstPage(bytes, &doc);
    if (page == nullptr) {
        return 0;
    }
    int64_t width = 0;
    int64_t height = 0;
    if (!PageRenderer::pixelSize(page, kDpi, &width, &height) ||
        width * height > kMaxFuzzPagePixels) {
        return 0;
    }
    PageRenderBuffer buffer = PageRenderer::renderToBuffer(page, kDpi, size % 2 == 1);
    if (!buffer.isEmpty() && (buffer.width() != width || buffer.height() != height)) {
        std::abort();
    }
    return 0;
}

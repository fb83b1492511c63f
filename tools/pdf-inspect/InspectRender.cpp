// pdf-inspect render: one page drawn by the engine's page renderer, written as PNG (or as a
// binary PPM when the output name ends in ".ppm", which other renderers also write).
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/images/QVPngUtils.h"
#include "imaging/render/PageRenderer.h"
#include "pdf/document/XPDFDocument.h"
#include "tools/pdf-inspect/InspectPageCommands.h"

namespace {

bool endsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool writePPM(const std::string& path, const std::vector<unsigned char>& rgb, int width, int height)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    bool ok = std::fprintf(f, "P6\n%d %d\n255\n", width, height) > 0 &&
              std::fwrite(rgb.data(), 1, rgb.size(), f) == rgb.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

} // namespace

int runRender(XPDFDocument* doc, int pageNum, int dpi, bool aliased, const std::string& out)
{
    const PageRenderBuffer buffer =
        PageRenderer::renderToBuffer(doc->getPage(pageNum), dpi, !aliased);
    if (buffer.isEmpty()) {
        std::fprintf(stderr, "pdf-inspect: page %d could not be rendered at %d dpi%s%s\n", pageNum,
                     dpi, buffer.message().empty() ? "" : ": ", buffer.message().c_str());
        return 1;
    }
    // The page is opaque: its alpha is dropped.
    const int width = buffer.width();
    const int height = buffer.height();
    std::vector<unsigned char> rgb(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const unsigned char* src = buffer.pixels() + size_t(y) * buffer.bytesPerRow();
        unsigned char* dst = rgb.data() + size_t(y) * size_t(width) * 3;
        for (int x = 0; x < width; ++x) {
            dst[3 * x] = src[4 * x];
            dst[3 * x + 1] = src[4 * x + 1];
            dst[3 * x + 2] = src[4 * x + 2];
        }
    }
    const bool written =
        endsWith(out, ".ppm")
            ? writePPM(out, rgb, width, height)
            : png_utils_save_buffer_rgb_to_png(out.c_str(), rgb.data(), width, height) == 1;
    if (!written) {
        std::fprintf(stderr, "pdf-inspect: cannot write '%s'\n", out.c_str());
        return 1;
    }
    return 0;
}

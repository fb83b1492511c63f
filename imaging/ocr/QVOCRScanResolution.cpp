/*
 * Finds the resolution of a scanned page by running its contents through a listener that remembers
 * the largest image. The page is interpreted at 72 dots per inch, so the transformation the
 * listener sees is in points and its areas compare directly with the crop box. The share of the
 * page covered then decides whether it counts as a scan, and QVOCRPageResolution weighs the result
 * against the lower bound and the requested value.
 */
#include "imaging/ocr/QVOCRScanResolution.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "foundation/core/QVLog.h"
#include "pdf/document/Page.h"
#include "pdf/scan/interpreter/GfxConsumer.h"
#include "pdf/scan/state/GfxState.h"

namespace {

constexpr double kPointsPerInch = 72.0;

// Listens to the page's contents for images only; nothing is decoded or drawn.
class ScanImageProbe : public GfxConsumer {
public:
    // The largest image so far: its area on the page in square points and its resolution.
    double area = 0;
    double resolution = 0;

    void didScanFont(GfxState*, GfxFont*, float) override { }
    void didScanText(GfxState*, unsigned int*, int, double, double) override { }
    void didScanPath(GfxState*, bool, bool, bool) override { }
    void didScanPathPattern(GfxState*, bool, bool, bool, char*) override { }
    void didScanShadingFill(GfxState*, GfxShading*, char*) override { }
    void didScanImage(GfxState* state, Object*, Stream*, int width, int height, GfxImageColorMap*,
                      int*, int, char*) override
    {
        seen(state, width, height);
    }
    void didScanImageMasked(GfxState* state, Object*, Stream*, int width, int height,
                            GfxImageColorMap*, Stream*, int, int, GfxImageColorMap*, int,
                            char*) override
    {
        seen(state, width, height);
    }
    void didScanImageMaskedSoft(GfxState* state, Object*, Stream*, int width, int height,
                                GfxImageColorMap*, Stream*, int, int, GfxImageColorMap*, double*,
                                char*) override
    {
        seen(state, width, height);
    }
    // Scans of one bit per sample often come as stencil masks.
    void didScanImageMask(GfxState* state, Object*, Stream*, int width, int height,
                          GfxImageColorMap*, int, int, GfxRGB, char*) override
    {
        seen(state, width, height);
    }

private:
    void seen(GfxState* state, int width, int height)
    {
        if (state == nullptr || width <= 0 || height <= 0) {
            return;
        }
        // The image's unit square in user space (points): its two sides and its area.
        const double* m = state->ctm;
        // These are the lengths of the transformed unit vectors, so an image turned by 90 degrees
        // measures the same; the determinant gives the area of a sheared image too. 2550 x 3300
        // samples on 612 x 792 points give 2550 / 612 x 72 = 300.
        const double across = std::hypot(m[0], m[1]);
        const double down = std::hypot(m[2], m[3]);
        const double covered = std::fabs(m[0] * m[3] - m[1] * m[2]);
        // The negated comparison also drops a NaN area; of two equally large images the first
        // stays.
        if (!(covered > area) || !std::isfinite(covered) || !(across > 0) || !(down > 0)) {
            return;
        }
        area = covered;
        resolution = std::fmax(width / across, height / down) * kPointsPerInch;
    }
};

} // namespace

double QVOCRScanResolution(Page* page)
{
    if (page == nullptr || !page->isOk()) {
        return 0;
    }
    const double pageArea = page->getCropWidth() * page->getCropHeight();
    if (!(pageArea > 0) || !std::isfinite(pageArea)) {
        return 0;
    }
    ScanImageProbe probe;
    try {
        page->display(&probe, kPointsPerInch, kPointsPerInch, 0, 0, 1, 0, nullptr, nullptr, 0);
    } catch (const std::exception& e) {
        QV_LOG("QVOCRScanResolution: the contents of page %d could not be read: %s", page->getNum(),
               e.what());
        return 0;
    } catch (...) {
        QV_LOG("QVOCRScanResolution: the contents of page %d could not be read", page->getNum());
        return 0;
    }
    // A crop box of 612 x 792 points needs one image of at least 387763.2 square points; the areas
    // of several images are not added up.
    if (probe.area < kQVOCRScanMinPageShare * pageArea || !std::isfinite(probe.resolution)) {
        return 0;
    }
    return probe.resolution;
}

int QVOCRPageResolution(Page* page, int requestedDpi)
{
    const double scan = QVOCRScanResolution(page);
    // With 300 requested, a scan of 200 gives 200, one of 40 gives 70, and one of 400 or no scan
    // at all (0) gives 300.
    if (!(scan > 0) || scan >= requestedDpi) {
        return requestedDpi;
    }
    return std::max(kQVOCRScanMinResolution, static_cast<int>(std::lround(scan)));
}

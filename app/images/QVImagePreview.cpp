#include "app/images/QVImagePreview.h"

#include <agg2/agg_rendering_buffer.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "app/images/QVImageGeometry.h"
#include "app/items/QVCPDFUtilities.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVGeometryText.h"
#include "foundation/images/QVAggImage.h"
#include "imaging/render/PageRenderer.h"
#include "pdf/document/Page.h"

namespace {

// The crop box turned by the page's rotation; false for a box that cannot size a picture.
bool turnedPageSize(Page* page, double* width, double* height)
{
    if (page == nullptr || !page->isOk()) {
        return false;
    }
    double w = page->getCropWidth();
    double h = page->getCropHeight();
    int rotate = page->getRotate() % 360;
    if (rotate < 0) {
        rotate += 360;
    }
    if (rotate == 90 || rotate == 270) {
        std::swap(w, h);
    }
    w = std::fabs(w);
    h = std::fabs(h);
    if (!QVImageGeometry::isUsableLength(w) || !QVImageGeometry::isUsableLength(h)) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

// The page drawn at dpi by the renderer's one entry, as a picture of the renderer's size; empty
// when the renderer refuses it. A page that fails half-way keeps what was drawn: a preview is
// still worth showing.
QVRGBAPicture renderedPage(Page* page, double dpi)
{
    QVRGBAPicture picture;
    const PageRenderBuffer rendered = PageRenderer::renderToBuffer(page, dpi, true);
    if (rendered.isEmpty()) {
        return picture;
    }
    picture.width = rendered.width();
    picture.height = rendered.height();
    picture.pointWidth = picture.width;
    picture.pointHeight = picture.height;
    picture.rgba.assign(rendered.pixels(),
                        rendered.pixels() + rendered.bytesPerRow() * size_t(rendered.height()));
    return picture;
}

// The page drawn at dpi and brought to width x height pixels (truncated): the renderer's size
// at dpi differs where the scales of the sides differ or the fitting rounded otherwise.
QVRGBAPicture renderedPage(Page* page, double dpi, double width, double height)
{
    QVRGBAPicture picture = renderedPage(page, dpi);
    if (picture.isEmpty()) {
        return picture;
    }
    // Asked sizes stay within a pixel of the drawn one on the side that set dpi and below it on
    // the other; anything else is not a size to scale to.
    if (!(width >= 1 && height >= 1 && width <= picture.width + 1.0 &&
          height <= picture.height + 1.0)) {
        return {};
    }
    const int w = int(width);
    const int h = int(height);
    if (w == picture.width && h == picture.height) {
        return picture;
    }
    return QVImagePreview::scaledPicture(picture, w, h);
}

QVRGBAPicture fittedPicture(const QVRGBAPicture& source, double width, double height,
                            bool allowUpscale)
{
    if (source.isEmpty() || !QVImageGeometry::isUsableLength(width) ||
        !QVImageGeometry::isUsableLength(height)) {
        return {};
    }
    double scale = std::min(width / source.width, height / source.height);
    if (!allowUpscale) {
        scale = std::min(scale, 1.0);
    }
    const int w = std::max(1, int(source.width * scale));
    const int h = std::max(1, int(source.height * scale));
    return QVImagePreview::scaledPicture(source, w, h);
}

QVRGBAPicture loadRaster(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return {};
    }
    agg::rendering_buffer buffer;
    if (!agg_load_image_rgba32(path.c_str(), buffer, 0) || buffer.buf() == nullptr) {
        return {};
    }
    QVRGBAPicture picture;
    const int w = int(buffer.width());
    const int h = int(buffer.height());
    if (w > 0 && h > 0 && uint64_t(w) * uint64_t(h) * 4 <= QVImagePreview::kMaxPictureBytes) {
        picture.width = w;
        picture.height = h;
        picture.pointWidth = w;
        picture.pointHeight = h;
        picture.rgba.resize(size_t(w) * size_t(h) * 4);
        for (int y = 0; y < h; ++y) {
            std::memcpy(&picture.rgba[size_t(y) * size_t(w) * 4], buffer.row_ptr(y), size_t(w) * 4);
        }
    }
    free(buffer.buf());
    return picture;
}

} // namespace

QVRGBAPicture QVImagePreview::initImageAtPath(const std::string& path)
{
    return loadRaster(path);
}

bool QVImagePreview::isImageDocumentValidAtPath(const std::string& path)
{
    return !loadRaster(path).isEmpty();
}

QVRGBAPicture QVImagePreview::scaledPicture(const QVRGBAPicture& picture, int width, int height)
{
    if (picture.isEmpty() || width <= 0 || height <= 0 ||
        uint64_t(width) * uint64_t(height) * 4 > kMaxPictureBytes) {
        return {};
    }
    QVRGBAPicture out;
    out.width = width;
    out.height = height;
    out.pointWidth = width;
    out.pointHeight = height;
    out.rgba.resize(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        const size_t sy = size_t((uint64_t(y) * uint64_t(picture.height)) / uint64_t(height));
        for (int x = 0; x < width; ++x) {
            const size_t sx = size_t((uint64_t(x) * uint64_t(picture.width)) / uint64_t(width));
            std::memcpy(&out.rgba[(size_t(y) * size_t(width) + size_t(x)) * 4],
                        &picture.rgba[(sy * size_t(picture.width) + sx) * 4], 4);
        }
    }
    return out;
}

QVRGBAPicture QVImagePreview::imageWithPreviewForPasswordProtectedPDFAtURL(
    const std::string& path, const std::optional<std::string>& withPassword, double width,
    double height)
{
    if (!QVImageGeometry::isUsableLength(width) || !QVImageGeometry::isUsableLength(height)) {
        return {};
    }
    auto document = QVPDFFileHandle::create(path);
    if (!document) {
        return {};
    }
    if (document->isEncrypted() && !document->unlock(withPassword.value_or(std::string()))) {
        return {};
    }
    if (!document->isUnlocked()) {
        return {};
    }
    Page* page = document->page(1);
    double w = 0;
    double h = 0;
    if (!turnedPageSize(page, &w, &h)) {
        return {};
    }
    const double scale = std::min(width / w, height / h);
    const double pictureWidth = w * scale;
    const double pictureHeight = h * scale;
    QVRGBAPicture picture = renderedPage(page, 72.0 * scale, pictureWidth, pictureHeight);
    if (picture.isEmpty()) {
        return picture;
    }
    picture.pointWidth = pictureWidth;
    picture.pointHeight = pictureHeight;
    return picture;
}

QVRGBAPicture QVImagePreview::imageWithPreviewOfFileAtPath(const std::string& path, double width,
                                                           double height, bool asIcon,
                                                           const std::string& resourceFolder)
{
    if (path.empty() || !QVImageGeometry::isUsableLength(width) ||
        !QVImageGeometry::isUsableLength(height)) {
        return {};
    }
    if (!asIcon) {
        QVRGBAPicture picture = fittedPicture(loadRaster(path), width, height, false);
        if (!picture.isEmpty()) {
            return picture;
        }
    }
    if (resourceFolder.empty()) {
        return {};
    }
    const std::string icon = QVCUtilities::IconNameForURLPath(path, resourceFolder);
    return fittedPicture(loadRaster(resourceFolder + "/" + icon), width, height, true);
}

QVRGBAPicture QVImagePreview::capturePage(Page* page, double dpiX, double dpiY)
{
    if (!QVImageGeometry::isUsableLength(dpiX) || !QVImageGeometry::isUsableLength(dpiY)) {
        return {};
    }
    if (dpiX == dpiY) {
        return renderedPage(page, dpiX);
    }
    // Unequal resolutions: drawn at the larger, the other side brought to its own size.
    int64_t width = 0;
    int64_t height = 0;
    int64_t unused = 0;
    if (!PageRenderer::pixelSize(page, dpiX, &width, &unused) ||
        !PageRenderer::pixelSize(page, dpiY, &unused, &height)) {
        return {};
    }
    return renderedPage(page, std::max(dpiX, dpiY), double(width), double(height));
}

QVRGBAPicture QVImagePreview::capturePDFDocument(Page* page, double width, double height,
                                                 int scaling, int alignment, bool sizeToFit)
{
    double w = 0;
    double h = 0;
    if (!turnedPageSize(page, &w, &h)) {
        return {};
    }
    if (width == 0 && height == 0) {
        width = w;
        height = h;
    }
    const QVSizeI target = QVImageGeometry::pixelSizeAtDPI(width, height, 72, kMaxPictureBytes);
    if (target.width <= 0 || target.height <= 0) {
        return {};
    }
    const QVDoubleRect placed = QVImagePlacementRect(
        {{0, 0}, {w, h}}, {{0, 0}, {double(target.width), double(target.height)}}, scaling,
        alignment);
    // The placed page in pixels, rows top-down (the placing works with y upwards).
    const double left = std::round(placed.origin.x);
    const double top = std::round(double(target.height) - placed.origin.y - placed.size.height);
    const double pageWidth = std::round(placed.size.width);
    const double pageHeight = std::round(placed.size.height);
    if (!(pageWidth >= 1 && pageHeight >= 1)) {
        return {};
    }
    // Drawn at the larger of the two scales; a page stretched unevenly is brought to its place.
    const QVRGBAPicture drawn =
        renderedPage(page, 72.0 * std::max(pageWidth / w, pageHeight / h), pageWidth, pageHeight);
    if (drawn.isEmpty()) {
        return {};
    }
    // The page area inside the picture.
    const int x0 = int(std::max(0.0, left));
    const int y0 = int(std::max(0.0, top));
    const int x1 = int(std::min(double(target.width), left + pageWidth));
    const int y1 = int(std::min(double(target.height), top + pageHeight));
    if (x1 <= x0 || y1 <= y0) {
        return {};
    }
    QVRGBAPicture picture;
    const int outLeft = sizeToFit ? x0 : 0;
    const int outTop = sizeToFit ? y0 : 0;
    picture.width = sizeToFit ? x1 - x0 : target.width;
    picture.height = sizeToFit ? y1 - y0 : target.height;
    picture.pointWidth = picture.width;
    picture.pointHeight = picture.height;
    picture.rgba.assign(size_t(picture.width) * size_t(picture.height) * 4, 0);
    for (int y = y0; y < y1; ++y) {
        const int sy = y - int(top);
        const int sx = x0 - int(left);
        std::memcpy(
            &picture.rgba[(size_t(y - outTop) * size_t(picture.width) + size_t(x0 - outLeft)) * 4],
            &drawn.rgba[(size_t(sy) * size_t(drawn.width) + size_t(sx)) * 4], size_t(x1 - x0) * 4);
    }
    return picture;
}

QVRGBAPicture QVImagePreview::capturePDFDocument(const std::string& path,
                                                 const std::optional<std::string>& withPassword,
                                                 int atPage, double width, double height)
{
    auto document = QVCPDFUtilities::initPDFDocumentAtPath(path, withPassword);
    if (!document || !document->isUnlocked()) {
        return {};
    }
    return capturePDFDocument(document->page(atPage), width, height, 0, 0, true);
}

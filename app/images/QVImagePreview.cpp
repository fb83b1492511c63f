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

// Draws the page into a white width x height picture; the turned crop box fills it.
QVRGBAPicture renderPage(Page* page, int width, int height, double dpi)
{
    QVRGBAPicture picture;
    if (width <= 0 || height <= 0 ||
        uint64_t(width) * uint64_t(height) * 4 > QVImagePreview::kMaxPictureBytes) {
        return picture;
    }
    picture.rgba.assign(size_t(width) * size_t(height) * 4, 0xFF);
    picture.width = width;
    picture.height = height;
    PageRenderOptions options;
    options.dpi = dpi;
    // A page that fails half-way keeps what was drawn: a preview is still worth showing.
    PageRenderer::render(page, options, picture.rgba.data(), width, height, width * 4);
    return picture;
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
    if (!QVImageGeometry::isUsableLength(pictureWidth) ||
        !QVImageGeometry::isUsableLength(pictureHeight) ||
        pictureWidth * pictureHeight * 4 > double(kMaxPictureBytes)) {
        return {};
    }
    QVRGBAPicture picture = renderPage(page, int(pictureWidth), int(pictureHeight), 72.0 * scale);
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
    double w = 0;
    double h = 0;
    if (!turnedPageSize(page, &w, &h) || !QVImageGeometry::isUsableLength(dpiX) ||
        !QVImageGeometry::isUsableLength(dpiY)) {
        return {};
    }
    const QVSizeI sx = QVImageGeometry::pixelSizeAtDPI(w, h, dpiX, kMaxPictureBytes);
    const QVSizeI sy = QVImageGeometry::pixelSizeAtDPI(w, h, dpiY, kMaxPictureBytes);
    if (sx.width <= 0 || sy.height <= 0 ||
        uint64_t(sx.width) * uint64_t(sy.height) * 4 > kMaxPictureBytes) {
        return {};
    }
    // The renderer stretches the box over the pixels, so unequal resolutions come out right.
    QVRGBAPicture picture = renderPage(page, sx.width, sy.height, std::max(dpiX, dpiY));
    picture.pointWidth = sx.width;
    picture.pointHeight = sy.height;
    return picture;
}

QVRGBAPicture QVImagePreview::capturePDFDocument(Page* page, double width, double height,
                                                 int scaling, int alignment, bool sizeToFit,
                                                 bool drawBackground)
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
    if (!(pageWidth >= 1 && pageHeight >= 1) ||
        pageWidth * pageHeight * 4 > double(kMaxPictureBytes)) {
        return {};
    }
    QVRGBAPicture drawn;
    drawn.width = int(pageWidth);
    drawn.height = int(pageHeight);
    drawn.rgba.assign(size_t(drawn.width) * size_t(drawn.height) * 4, drawBackground ? 0xFF : 0);
    PageRenderOptions options;
    options.dpi = 72.0 * std::max(pageWidth / w, pageHeight / h);
    PageRenderer::render(page, options, drawn.rgba.data(), drawn.width, drawn.height,
                         drawn.width * 4);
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
    return capturePDFDocument(document->page(atPage), width, height, 0, 0, true, true);
}

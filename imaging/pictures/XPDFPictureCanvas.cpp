#include "imaging/pictures/XPDFPictureCanvas.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVSafeFileName.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/images/QVAggImage.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "imaging/canvas/AGGPathConversion.h"

namespace {

// Room for the name part of a file name: with the fixed parts and a 32-character random part
// the file name stays well inside the 255 bytes a file system allows.
constexpr size_t kNameSize = 128;
// Random parts are at most this long (the buffer holds one more byte for the terminator).
constexpr int kMaxRandomLength = 32;
// zlib's fastest level for the pictures: they are steps on the way into a document package,
// written on every page that draws a clipped image, a shading or overlapping pictures, and
// encoding them at the default level took most of such a page's time for a fifth less size.
constexpr int kPicturePngLevel = 1;
// Pixel coordinates beyond this are not a crop of any canvas (and would not fit an int).
constexpr double kMaxPixelCoordinate = 1 << 30;

bool hasArea(QVRect r)
{
    return r.size.width > 0 && r.size.height > 0;
}

agg::trans_affine affineOf(QVTransform t)
{
    return agg::trans_affine(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

// Straight alpha from premultiplied, in place: a PNG stores colours unassociated with alpha.
void unpremultiply(agg::rendering_buffer& buffer)
{
    for (unsigned y = 0; y < buffer.height(); ++y) {
        unsigned char* p = buffer.row_ptr(static_cast<int>(y));
        for (unsigned x = 0; x < buffer.width(); ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 0 || a == 255) {
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                const unsigned v = (p[c] * 255u + a / 2) / a;
                p[c] = static_cast<unsigned char>(v > 255 ? 255 : v);
            }
        }
    }
}

} // namespace

XPDFPictureCanvas::XPDFPictureCanvas(Orientation orientation) : orientation_(orientation)
{ }

XPDFPictureCanvas::~XPDFPictureCanvas()
{
    releaseCanvasPixels();
    releasePicture();
}

bool XPDFPictureCanvas::begin(QVSize contextSize, QVTransform scale)
{
    size_ = XPDFPageContextSizeMake(contextSize, scale);
    scale_ = scale;
    if (!XPDFPageContextSizeUsable(size_)) {
        QV_LOG("Context Size Zero!\n");
        return false;
    }
    if (Agg2D::bufferByteCount(size_.scaledWidth, size_.scaledHeight) == 0) {
        QV_LOG("Context Size Too Large: %g x %g\n", size_.scaledWidth, size_.scaledHeight);
        return false;
    }
    width_ = static_cast<unsigned>(size_.scaledWidth);
    height_ = static_cast<unsigned>(size_.scaledHeight);
    // Transparent black from the start: only the painted rows of a page canvas are touched.
    canvasPixels_ = Agg2D::allocateClearBuffer(width_, height_);
    if (!canvasPixels_) {
        return false;
    }
    const int stride = static_cast<int>(width_ * 4);
    if (!canvas_.attachBuffer(canvasPixels_, width_, height_,
                              orientation_ == BottomUp ? -stride : stride)) {
        releaseCanvasPixels();
        return false;
    }
    canvas_.concatTransformCTM(affineOf(scale));
    return true;
}

bool XPDFPictureCanvas::clipToPath(QVPath* path, bool closeSubpaths)
{
    if (!path || !hasArea(path->boundingBox())) {
        return false;
    }
    agg::path_storage clip = AGGPathFromQVPath(path, closeSubpaths ? 1 : 0);
    canvas_.resetPath();
    canvas_.addPath(clip);
    canvas_.clip(Agg2D::FillNonZero);
    return true;
}

void XPDFPictureCanvas::clipToPaths(QVArray* clipPaths, const QVTransform* pageTransform)
{
    const int64_t count = clipPaths ? clipPaths->count() : 0;
    for (int64_t i = 0; i < count; ++i) {
        QVPath* clip = clipPaths->objectAtIndexAs<QVPath>(i);
        if (!clip) {
            continue;
        }
        const QVTransform t =
            pageTransform ? QVTransformConcat(clip->transform, *pageTransform) : clip->transform;
        QVPath* copy = clip->copyPathByApplyTransform(t);
        bool applied = false;
        try {
            applied = clipToPath(copy, false);
        } catch (...) {
            copy->release();
            throw;
        }
        if (!applied) {
            QV_LOG("忽略空白裁剪[%d/%d]:%s", static_cast<int>(i), static_cast<int>(count),
                   copy->pathDescription());
        }
        copy->release();
    }
}

QVRect XPDFPictureCanvas::clipRect()
{
    const agg::rect_base<double> box = canvas_.clipBoundingBox();
    // An empty clip shows nothing whatever its box says; a box turned inside out by clips that
    // miss each other must not come back as a positive rectangle from the mapping below.
    if (canvas_.clipIsEmpty() || !(box.x2 > box.x1) || !(box.y2 > box.y1)) {
        return QVRectZero;
    }
    const QVRect pixels =
        QVRectMake(static_cast<float>(box.x1), static_cast<float>(box.y1),
                   static_cast<float>(box.x2 - box.x1), static_cast<float>(box.y2 - box.y1));
    QVRect r = QVRectApplyAffineTransform(pixels, QVTransformInvert(scale_));
    r.origin.x = std::round(r.origin.x);
    r.origin.y = std::round(r.origin.y);
    r.size.width = std::ceil(r.size.width);
    r.size.height = std::ceil(r.size.height);
    return r;
}

QVRect XPDFPictureCanvas::reportRect(QVRect clip, QVRect* out) const
{
    const QVRect cut =
        QVRectIntersection(clip, QVRectMake(0, 0, size_.ceiled.width, size_.ceiled.height));
    if (out) {
        *out = cut;
        if (orientation_ == BottomUp) {
            out->origin.y = size_.ceiled.height - cut.origin.y - cut.size.height;
        }
    }
    return cut;
}

XPDFPictureCanvas::CropResult XPDFPictureCanvas::crop(QVRect reported, const char* widthLog)
{
    const QVRect r = QVRectIntegral(QVRectApplyAffineTransform(reported, scale_));
    if (!(r.size.width > 0)) {
        QV_LOG("%s", widthLog);
        return CropFailed;
    }
    const double x1 = r.origin.x;
    const double y1 = r.origin.y;
    const double x2 = x1 + r.size.width;
    const double y2 = y1 + r.size.height;
    for (double v : {x1, y1, x2, y2}) {
        if (!(std::fabs(v) <= kMaxPixelCoordinate)) {
            return CropFailed;
        }
    }
    if (x1 == 0 && y1 == 0 && x2 == width_ && y2 == height_) {
        QV_LOG("Same size, use bitmap");
        useWholeCanvas();
        return picturePixels_ ? CropWholeCanvas : CropFailed;
    }
    if (!canvasPixels_) {
        return CropFailed;
    }
    const agg::rect_i rect(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                           static_cast<int>(y2));
    agg::rendering_buffer copy =
        agg_copy_rendering_buffer_rect(canvas_.rbuf, rect, orientation_ == BottomUp ? 1 : 0);
    releaseCanvasPixels();
    if (!copy.buf()) {
        return CropFailed;
    }
    releasePicture();
    picturePixels_ = copy.buf();
    picture_ = copy;
    return CropCopied;
}

void XPDFPictureCanvas::useWholeCanvas()
{
    if (!canvasPixels_) {
        return;
    }
    releasePicture();
    // The canvas rows lie top row first in memory in both orientations: a bottom-up canvas
    // keeps device row 0, the bottom of the picture, last.
    picturePixels_ = canvasPixels_;
    picture_.attach(picturePixels_, width_, height_, static_cast<int>(width_ * 4));
    canvasPixels_ = nullptr;
    canvas_.rbuf.attach(nullptr, 0, 0, 0);
}

QVString* XPDFPictureCanvas::save(QVString* folder, const char* pattern, const char* name,
                                  int randomLength, RandomAlphabet alphabet, QVSize* outSize)
{
    if (!picturePixels_ || !folder) {
        releasePicture();
        return nullptr;
    }
    char safeName[kNameSize];
    QVMakeSafeFileName(name, "", safeName, sizeof safeName);
    char random[kMaxRandomLength + 1];
    std::memset(random, 0, sizeof random);
    const int length = randomLength < 0                  ? 0
                       : randomLength > kMaxRandomLength ? kMaxRandomLength
                                                         : randomLength;
    if (alphabet == UpperCaseAndDigits) {
        qv_path_get_rand_str(random, length);
    } else {
        qv_get_rand_str(random, length);
    }
    QVString* path = folder->stringByAppendingFormat(pattern, safeName, random);
    unpremultiply(picture_);
    const bool saved = path && agg_save_png_level(path->UTF8String(), picture_, kPicturePngLevel);
    const QVSize pictureSize =
        QVSizeMake(static_cast<float>(picture_.width()), static_cast<float>(picture_.height()));
    releasePicture();
    if (!saved) {
        QV_LOG("save to file error!");
        if (path && path->UTF8String()) {
            unlink(path->UTF8String());
        }
        return nullptr;
    }
    if (outSize) {
        *outSize = pictureSize;
    }
    return path;
}

void XPDFPictureCanvas::releaseCanvasPixels()
{
    if (canvasPixels_) {
        canvas_.rbuf.attach(nullptr, 0, 0, 0);
        std::free(canvasPixels_);
        canvasPixels_ = nullptr;
    }
}

void XPDFPictureCanvas::releasePicture()
{
    if (picturePixels_) {
        std::free(picturePixels_);
        picturePixels_ = nullptr;
    }
    picture_.attach(nullptr, 0, 0, 0);
}

QVString* XPDFPictureCanvas::cropAndSave(QVRect clip, QVRect* outClipRect, const char* widthLog,
                                         QVString* folder, const char* pattern, const char* name,
                                         int randomLength, RandomAlphabet alphabet, QVSize* outSize)
{
    if (crop(reportRect(clip, outClipRect), widthLog) == CropFailed) {
        return nullptr;
    }
    return save(folder, pattern, name, randomLength, alphabet, outSize);
}

/*
 * Renders a list of images or vector shapes onto one canvas and saves it as a single picture. Both
 * merges begin the canvas, walk the list in order while widening a union rectangle and drawing,
 * and then crop to that union and save; shapes can also be saved uncropped. Images and shapes have
 * a drawing function each, and a shape with clips passes through a scratch canvas of its own. The
 * merges ignore the result of a single drawing, so one bad item does not stop the rest. Exceptions
 * end in a null answer.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "imaging/canvas/AGGPathConversion.h"
#include "imaging/canvas/Agg2D.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "imaging/pictures/XPDFPictureCanvas.h"
#include "imaging/pictures/XPDFPictureImage.h"
#include "pdf/scan/items/XPDFImageFile.h"
#include "pdf/scan/items/XPDFShapePath.h"

namespace {

// A rotated item's transform maps this square to the item's place on the page.
const QVRect kUnitSquare = {{0, 0}, {1, 1}};

bool hasArea(QVRect r)
{
    return r.size.width > 0 && r.size.height > 0;
}

// 0..1; NaN counts as 0.
float clampUnit(float v)
{
    return v > 0 ? (v < 1 ? v : 1) : 0;
}

// A colour component or alpha as the canvas takes it: the value times 255, truncated.
unsigned channel(float v)
{
    // Clamping comes first, so the result stays within 0 to 255: 0.5 gives 127 and 1.2 gives 255.
    return static_cast<unsigned>(clampUnit(v) * 255);
}

agg::trans_affine affineOf(QVTransform t)
{
    return agg::trans_affine(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

bool isDrawableTransform(const agg::trans_affine& m)
{
    double v[6];
    m.store_to(v);
    for (double x : v) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    // A determinant near 0 means the transform flattens the image to a line or a point and cannot
    // be inverted.
    return std::fabs(m.determinant()) > 1e-12;
}

// Two items that put the same file at the same place the same way.
bool isSameDrawing(XPDFImageFile* a, XPDFImageFile* b)
{
    const char* pa = a->imagePath != nullptr ? a->imagePath->UTF8String() : nullptr;
    const char* pb = b->imagePath != nullptr ? b->imagePath->UTF8String() : nullptr;
    // Items without a path never match, not even each other. isOpaqueFile depends on this, as it
    // reads the path without a check of its own.
    if (pa == nullptr || pb == nullptr || std::strcmp(pa, pb) != 0) {
        return false;
    }
    const QVTransform ta = a->transform;
    const QVTransform tb = b->transform;
    const QVRect ra = a->displayRect();
    const QVRect rb = b->displayRect();
    // The comparison is exact on purpose of safety in drawing: the slightest difference, or a NaN,
    // makes the items count as different, and then both are drawn.
    return ta.a == tb.a && ta.b == tb.b && ta.c == tb.c && ta.d == tb.d && ta.tx == tb.tx &&
           ta.ty == tb.ty && ra.origin.x == rb.origin.x && ra.origin.y == rb.origin.y &&
           ra.size.width == rb.size.width && ra.size.height == rb.size.height &&
           a->rotation == b->rotation && a->flipX == b->flipX && a->flipY == b->flipY &&
           a->alpha == b->alpha;
}

// Whether the item paints every pixel it covers fully: drawn at full opacity from a file
// without transparent samples. Each file is read once per merge (known holds the answers).
bool isOpaqueFile(XPDFImageFile* item, std::map<std::string, bool>& known)
{
    // Written as a negated test so that a NaN alpha also counts as not opaque.
    if (!(item->alpha >= 1)) {
        return false;
    }
    const std::string path = item->imagePath->UTF8String();
    if (const auto found = known.find(path); found != known.end()) {
        return found->second;
    }
    XPDFPictureImage image;
    // A file that does not load counts as not opaque, so the item takes the normal drawing path.
    bool opaque = image.load(path.c_str(), false, 1.0f);
    const agg::rendering_buffer& pixels = image.buffer();
    // Pixels are four bytes with alpha last. The first sample below 255 ends both loops.
    for (unsigned y = 0; opaque && y < pixels.height(); ++y) {
        const unsigned char* row = pixels.row_ptr(int(y));
        for (unsigned x = 0; x < pixels.width(); ++x) {
            if (row[x * 4 + 3] != 255) {
                opaque = false;
                break;
            }
        }
    }
    // Failed loads are remembered as well, so a repeated bad file is not read again by this test.
    known.emplace(path, opaque);
    return opaque;
}

// The union rule of the merges: an empty running union takes the next rectangle whole.
QVRect widen(QVRect u, QVRect r)
{
    // The first rectangle replaces the zero one instead of joining it, since a union with the
    // origin could stretch the picture to the page corner. A first item at (100, 200) of 50 x 50
    // is taken exactly so.
    return u.size.width > 0 ? QVRectUnion(u, r) : r;
}

// What one shape paints, worked out before anything is drawn.
struct ShapePaint {
    // A part stays unpainted until shapePaintOf turns it on, and its colour means something only
    // then.
    bool fill = false;
    bool stroke = false;
    unsigned fillColor[4] = {0, 0, 0, 0};
    unsigned strokeColor[4] = {0, 0, 0, 0};
    double lineWidth = 0;
    // Dash length first, then gap; an empty list draws a solid line.
    std::vector<double> dashes; // pairs
};

// A part is painted when its flag is set, its combined alpha is above 0 and it has a colour. The
// alphas are multiplied before conversion: a shape alpha of 0.5 with a fill alpha of 0.5 gives
// 0.25, stored as 63.
ShapePaint shapePaintOf(XPDFShapePath* shape)
{
    ShapePaint paint;
    if (shape->filled) {
        const float a = shape->alpha * shape->fillAlpha;
        if (a > 0 && shape->fillcolor) {
            const float* c = shape->fillcolor->components;
            paint.fill = true;
            paint.fillColor[0] = channel(c[0]);
            paint.fillColor[1] = channel(c[1]);
            paint.fillColor[2] = channel(c[2]);
            paint.fillColor[3] = channel(a);
        }
    }
    if (shape->stroked) {
        const float a = shape->strokeAlpha * shape->alpha;
        if (a > 0 && shape->strokecolor) {
            const float* c = shape->strokecolor->components;
            paint.stroke = true;
            paint.strokeColor[0] = channel(c[0]);
            paint.strokeColor[1] = channel(c[1]);
            paint.strokeColor[2] = channel(c[2]);
            paint.strokeColor[3] = channel(a);
            paint.lineWidth = shape->strokeweight;
            const int64_t n = shape->strokeDash ? shape->strokeDash->count() : 0;
            bool anyPositive = false;
            for (int64_t i = 0; i < n; i += 2) {
                double pair[2] = {0, 0};
                for (int k = 0; k < 2 && i + k < n; ++k) {
                    // An entry that is not a number counts as 0.
                    QVNumber* number = shape->strokeDash->objectAtIndexAs<QVNumber>(i + k);
                    const double v = number ? number->value : 0;
                    // A negative length has no meaning in a dash; NaN neither.
                    pair[k] = v > 0 ? v : 0;
                    anyPositive = anyPositive || pair[k] > 0;
                }
                paint.dashes.push_back(pair[0]);
                paint.dashes.push_back(pair[1]);
            }
            // A pattern of zeros alone has no length to advance along the line, so it is dropped
            // and the line is drawn solid.
            if (!anyPositive) {
                paint.dashes.clear();
            }
        }
    }
    return paint;
}

// The caller must have at least one part turned on, because the mode below falls back to stroking.
// _XShapePathDrawInContext returns early when there is none.
void paintShape(Agg2D& canvas, agg::path_storage& path, const ShapePaint& paint)
{
    // The canvas keeps its path between calls, so the previous outline must go before this one is
    // added.
    canvas.resetPath();
    canvas.addPath(path);
    if (paint.fill) {
        canvas.setFillColor(paint.fillColor[0], paint.fillColor[1], paint.fillColor[2],
                            paint.fillColor[3]);
    }
    if (paint.stroke) {
        canvas.setStrokeColor(paint.strokeColor[0], paint.strokeColor[1], paint.strokeColor[2],
                              paint.strokeColor[3]);
        canvas.setLineWidth(paint.lineWidth);
        // Dashes left by an earlier shape would otherwise carry over to this line.
        canvas.removeAllLineDashes();
        for (size_t i = 0; i + 1 < paint.dashes.size(); i += 2) {
            // The first pair starts the pattern and the others are appended to it.
            if (i == 0) {
                canvas.setLineDash(paint.dashes[i], paint.dashes[i + 1]);
            } else {
                canvas.addLineDash(paint.dashes[i], paint.dashes[i + 1]);
            }
        }
    }
    const Agg2D::DrawPathFlag mode = paint.fill && paint.stroke ? Agg2D::FillAndStroke
                                     : paint.fill               ? Agg2D::FillOnly
                                                                : Agg2D::StrokeOnly;
    canvas.drawPath(mode, false);
}

// The device-pixel box of a page-context rectangle under the canvas transform.
agg::rect_d deviceBox(QVRect r, const agg::trans_affine& ctm)
{
    // All four corners are mapped because a rotation or skew can make any of them the outermost.
    // Under a plain scale of 2, the rectangle (10, 20) of 30 x 40 becomes the box from (20, 40) to
    // (80, 120).
    double xs[4] = {r.origin.x, r.origin.x + r.size.width, r.origin.x + r.size.width, r.origin.x};
    double ys[4] = {r.origin.y, r.origin.y, r.origin.y + r.size.height, r.origin.y + r.size.height};
    // The inverted box is only a start value; the first corner replaces it.
    agg::rect_d box(1, 1, 0, 0);
    for (int i = 0; i < 4; ++i) {
        ctm.transform(&xs[i], &ys[i]);
        if (i == 0) {
            box = agg::rect_d(xs[0], ys[0], xs[0], ys[0]);
        } else {
            box.x1 = std::min(box.x1, xs[i]);
            box.y1 = std::min(box.y1, ys[i]);
            box.x2 = std::max(box.x2, xs[i]);
            box.y2 = std::max(box.y2, ys[i]);
        }
    }
    return box;
}

// Paints the shape through its own clips on a scratch canvas covering the clips' device box,
// then lays the scratch over the canvas: the canvas's own clip never changes, so the next
// shape is not limited by this one's clips. False when the clips leave nothing.
bool paintClippedShape(Agg2D& canvas, agg::path_storage& path, const ShapePaint& paint,
                       QVArray* clipPaths, QVTransform scale, QVTransform pageTransform)
{
    const agg::trans_affine ctm = canvas.transformCTM();
    std::vector<agg::path_storage> clips;
    // The box starts as the whole canvas and can only shrink, which keeps the scratch canvas
    // within the canvas's size.
    agg::rect_d box(0, 0, canvas.rbuf.width(), canvas.rbuf.height());
    for (int64_t i = 0; i < clipPaths->count(); ++i) {
        QVPath* clip = clipPaths->objectAtIndexAs<QVPath>(i);
        if (!clip) {
            continue;
        }
        QVPath* copy =
            clip->copyPathByApplyTransform(QVTransformConcat(clip->transform, pageTransform));
        const QVRect bounds = copy->boundingBox();
        // A clip without area neither cuts the shape nor shrinks the box.
        if (hasArea(bounds)) {
            try {
                // The copy is counted by hand, so it must be released before the exception passes
                // on. _XShapePathDrawInContext catches it.
                clips.push_back(AGGPathFromQVPath(copy, 1));
            } catch (...) {
                copy->release();
                throw;
            }
            const agg::rect_d device = deviceBox(bounds, ctm);
            // Taking the larger start and the smaller end intersects the boxes. Clips that do not
            // meet leave an end before its start, which the test below finds.
            box.x1 = std::max(box.x1, device.x1);
            box.y1 = std::max(box.y1, device.y1);
            box.x2 = std::min(box.x2, device.x2);
            box.y2 = std::min(box.y2, device.y2);
        }
        copy->release();
    }
    // No clip was usable, so the shape is painted straight onto the canvas, unclipped by its own
    // list.
    if (clips.empty()) {
        paintShape(canvas, path, paint);
        return true;
    }
    // The clips' box in page units must hold at least one unit square.
    const QVRect pixels =
        QVRectMake(static_cast<float>(box.x1), static_cast<float>(box.y1),
                   static_cast<float>(box.x2 - box.x1), static_cast<float>(box.y2 - box.y1));
    const QVRect units = QVRectApplyAffineTransform(pixels, QVTransformInvert(scale));
    // Sizes are rounded up before the test, so a width of 0.3 units counts as 1. The conditions
    // are negated so that a NaN also ends as empty.
    if (!(box.x2 > box.x1) || !(box.y2 > box.y1) || !(std::ceil(units.size.width) >= 1) ||
        !(std::ceil(units.size.height) >= 1)) {
        QV_LOG("IsClipEmpty - 裁剪区域为空\n");
        return false;
    }
    // The box is rounded outwards to whole pixels so that no partly covered edge pixel is lost:
    // 10.4 to 20.2 gives x0 10 and width 11.
    const int x0 = static_cast<int>(std::floor(box.x1));
    const int y0 = static_cast<int>(std::floor(box.y1));
    const unsigned width = static_cast<unsigned>(std::ceil(box.x2) - x0);
    const unsigned height = static_cast<unsigned>(std::ceil(box.y2) - y0);
    // The smart pointer frees the pixels on all ways out, exceptions included. It must outlive the
    // drawImage call, which reads them.
    std::unique_ptr<unsigned char, decltype(&std::free)> scratchPixels(
        Agg2D::allocateBuffer(width, height, 0), &std::free);
    if (!scratchPixels) {
        return false;
    }
    // Rows are four bytes per pixel, and the sign follows the canvas so that both run the same way
    // up. A width of 11 gives 44, or -44 on a canvas with a negative stride.
    const int stride = static_cast<int>(width * 4) * (canvas.rbuf.stride() < 0 ? -1 : 1);
    Agg2D scratch;
    if (!scratch.attachBuffer(scratchPixels.get(), width, height, stride)) {
        return false;
    }
    // The scratch starts fully transparent, so where the shape paints nothing the canvas below
    // stays visible.
    scratch.clearAll(0, 0, 0, 0);
    agg::trans_affine shifted = ctm;
    // The shift is applied after the canvas transform, in pixels, so the box corner (x0, y0) falls
    // on scratch pixel (0, 0).
    shifted *= agg::trans_affine_translation(-x0, -y0);
    scratch.setTransformCTM(shifted);
    // The clips are set before the shape is painted, and the path is reset for each one so that
    // outlines do not mix.
    for (agg::path_storage& clip : clips) {
        scratch.resetPath();
        scratch.addPath(clip);
        scratch.clip(Agg2D::FillNonZero);
    }
    paintShape(scratch, path, paint);
    // Laid over pixel for pixel: no transform, no resampling.
    canvas.resetTransformCTM();
    // The setting stays on the canvas afterwards; _XImageFileDrawInContext chooses its own before
    // it draws.
    canvas.setImageResample(Agg2D::NoResample);
    canvas.drawImage(Agg2D::Image(scratchPixels.get(), width, height, stride), x0, y0, x0 + width,
                     y0 + height);
    // The next shape is given in page units and needs the saved transform back.
    canvas.setTransformCTM(ctm);
    return true;
}

} // namespace

bool _XImageFileDrawInContext(Agg2D& canvas, XPDFImageFile* item, QVTransform transform,
                              bool unused)
{
    (void)transform;
    (void)unused;
    if (!item) {
        QV_LOG("_XImageFileDrawInContext: Error, xShapePathA == NULL");
        return false;
    }
    if (!item->imagePath || !item->imagePath->UTF8String()) {
        QV_LOG("_XImageFileDrawInContext: Error, imagePath == NULL");
        return false;
    }
    // Written so that a NaN alpha is refused along with 0 and negative ones.
    if (!(item->alpha > 0)) {
        return false;
    }
    const char* path = item->imagePath->UTF8String();
    XPDFPictureImage image;
    if (item->rotation != 0) {
        // The transform places the unit square with the image's bottom row at y = 0, mirroring
        // included, so the bottom row is loaded first and the flips are not applied again.
        const agg::trans_affine m = affineOf(item->transform);
        // Testing the transform first saves reading a file that could not be drawn.
        if (!isDrawableTransform(m)) {
            return false;
        }
        if (!image.load(path, true, item->alpha)) {
            QV_LOG("QVDocxRunImage: Error, imageRef == NULL");
            return false;
        }
        canvas.setImageResample(Agg2D::ResampleAlways);
        const agg::trans_affine saved = canvas.transformCTM();
        // The item's transform is added to the canvas's, not put in its place, so the page scale
        // still applies. Restoring it keeps the next item from being placed relative to this one.
        canvas.concatTransformCTM(m);
        canvas.drawImage(image.image(), 0, 0, 1, 1);
        canvas.setTransformCTM(saved);
        return true;
    }
    // The vertical flip is done while loading, by taking the rows in the opposite order; the
    // horizontal one is done below.
    if (!image.load(path, item->flipY, item->alpha)) {
        QV_LOG("QVDocxRunImage: Error, imageRef == NULL");
        return false;
    }
    canvas.setImageResample(Agg2D::ResampleAlways);
    const QVRect r = item->displayRect();
    double x1 = r.origin.x;
    double x2 = static_cast<double>(r.origin.x) + r.size.width;
    // Swapped ends mirror the image: with x 100 and width 50 it is drawn from 150 to 100.
    if (item->flipX) {
        std::swap(x1, x2);
    }
    canvas.drawImage(image.image(), x1, r.origin.y, x2,
                     static_cast<double>(r.origin.y) + r.size.height);
    return true;
}

bool _XShapePathDrawInContext(Agg2D& canvas, XPDFShapePath* shape, QVTransform scale,
                              QVTransform pageTransform, bool withClips)
{
    if (!shape) {
        QV_LOG("_XShapePathDrawInContext: Error, graphics == NULL");
        return false;
    }
    if (!shape->path) {
        QV_LOG("_XShapePathDrawInContext: Error, shapePath == NULL");
        return false;
    }
    try {
        agg::path_storage path = AGGPathFromQVPath(shape->path, shape->filled ? 1 : 0);
        const ShapePaint paint = shapePaintOf(shape);
        // Beyond saving work, this keeps the rule that paintShape is called with something to
        // paint.
        if (!paint.fill && !paint.stroke) {
            QV_LOG("_XShapePathDrawInContext: No Need to Draw");
            return false;
        }
        if (withClips && shape->clipPaths && shape->clipPaths->count() > 0) {
            QV_LOG("_XShapePathDrawInContext(clipPathArrayA->count()=%d)",
                   static_cast<int>(shape->clipPaths->count()));
            return paintClippedShape(canvas, path, paint, shape->clipPaths, scale, pageTransform);
        }
        paintShape(canvas, path, paint);
        return true;
    } catch (...) {
        // The exception ends here, so a merge goes on with its next shape.
        QV_LOG("_XShapePathDrawInContext: Exception occurred during drawing");
        return false;
    }
}

QVString* XPDFMergeImagesToImage(QVArray* items, QVSize contextSize, QVTransform scale,
                                 QVTransform pageTransform, QVRect* outClipRect, QVSize* outSize,
                                 const char* name, QVString* folder)
{
    (void)pageTransform;
    if (!items || items->count() < 2) {
        return nullptr;
    }
    try {
        XPDFPictureCanvas picture(XPDFPictureCanvas::TopDown);
        if (!picture.begin(contextSize, scale)) {
            return nullptr;
        }
        std::map<std::string, bool> opaqueFiles;
        QVRect united = QVRectZero;
        const int64_t count = items->count();
        for (int64_t i = 0; i < count; ++i) {
            XPDFImageFile* item = items->objectAtIndexAs<XPDFImageFile>(i);
            if (!item) {
                continue;
            }
            // A rotated item covers the box of its mapped unit square. With a 0, b 100, c -50, d
            // 0, tx 200 and ty 300 that is (150, 300) of size 50 x 100.
            const QVRect r = item->rotation != 0
                                 ? QVRectApplyAffineTransform(kUnitSquare, item->transform)
                                 : item->displayRect();
            // The union grows before the skip and the drawing below, so an item that is left out
            // still counts towards the crop.
            united = widen(united, r);
            // A page may draw one image again and again at one place: an opaque copy that the
            // next item draws over exactly leaves nothing of itself, so only the last is drawn.
            XPDFImageFile* next =
                i + 1 < count ? items->objectAtIndexAs<XPDFImageFile>(i + 1) : nullptr;
            // The cheap comparison runs first, so a file is examined for opacity only when the
            // next item repeats it. In a run of three equal opaque images the first two are
            // skipped; with another image between them, all are drawn.
            if (next != nullptr && isSameDrawing(item, next) && isOpaqueFile(item, opaqueFiles)) {
                continue;
            }
            _XImageFileDrawInContext(picture.canvas(), item, QVTransformIdentity, false);
        }
        return picture.cropAndSave(
            united, outClipRect, "Error, clipBounds_Scaled.size.width == 0.0f", folder,
            "/IMG_%s_ImagesMerged_%s.PNG", name, 32, XPDFPictureCanvas::LettersAndDigits, outSize);
    } catch (...) {
        QV_LOG("XPDFMergeImagesToImage: drawing failed");
        return nullptr;
    }
}

QVString* XPDFMergePathsToImage(QVArray* shapes, QVSize contextSize, QVTransform scale,
                                QVTransform pageTransform, bool withClipsAndCrop,
                                QVRect* outClipRect, QVSize* outSize, const char* name,
                                QVString* folder)
{
    if (!shapes || shapes->count() < 1) {
        return nullptr;
    }
    try {
        XPDFPictureCanvas picture(XPDFPictureCanvas::TopDown);
        if (!picture.begin(contextSize, scale)) {
            return nullptr;
        }
        QVRect united = QVRectZero;
        for (int64_t i = 0; i < shapes->count(); ++i) {
            XPDFShapePath* shape = shapes->objectAtIndexAs<XPDFShapePath>(i);
            if (!shape) {
                continue;
            }
            // The display rectangle counts even when the shape turns out to have nothing to paint.
            united = widen(united, shape->displayRect());
            _XShapePathDrawInContext(picture.canvas(), shape, scale, pageTransform,
                                     withClipsAndCrop);
        }
        const QVSize ceiled = picture.size().ceiled;
        // The whole page is reported first; when cropping, reportRect is given the same pointer
        // afterwards.
        if (outClipRect) {
            *outClipRect = QVRectMake(0, 0, ceiled.width, ceiled.height);
        }
        if (!withClipsAndCrop) {
            picture.useWholeCanvas();
        } else {
            const QVRect reported = picture.reportRect(united, outClipRect);
            // CropWholeCanvas is accepted here along with CropCopied: a group of shapes has no
            // file of its own to fall back on, so the full canvas is saved.
            if (picture.crop(reported, "clipBounds_Scaled.size.width == 0.0f") ==
                XPDFPictureCanvas::CropFailed) {
                return nullptr;
            }
        }
        return picture.save(folder, "/IMG_%s_PathsMerged_%s.PNG", name, 16,
                            XPDFPictureCanvas::LettersAndDigits, outSize);
    } catch (...) {
        QV_LOG("XPDFMergePathsToImage: drawing failed");
        return nullptr;
    }
}

QVString* OptimizeImageFileSize(QVString* imagePath, const char* name, QVString* folder, int level,
                                float quality)
{
    (void)level;
    (void)quality;
    // A missing argument is only logged; the answer is null in either case.
    if (!imagePath || !name || !folder) {
        QV_LOG("错误: 输入参数为空!");
    }
    return nullptr;
}

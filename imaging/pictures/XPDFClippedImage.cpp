/*
 * Redraws an image through its clip paths when the clips really cut into it. Cheap tests come
 * first and answer null for an invisible image or the original path for an uncut one, so the file
 * is read only after them. What remains is drawn on a canvas that already carries the clips,
 * cropped to the clip rectangle and saved as a new file. The canvas must be begun before it is
 * clipped, clipped before it is drawn on, and cropped before it is saved.
 */
#include <cmath>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"
#include "imaging/canvas/Agg2D.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "imaging/pictures/XPDFPictureCanvas.h"
#include "imaging/pictures/XPDFPictureImage.h"
#include "pdf/scan/paths/XPDFClipVisibility.h"

namespace {

// An image transform the canvas can draw through: finite, with an inverse.
bool isDrawableTransform(QVTransform t)
{
    // One infinite or NaN entry would spread to the coordinates computed from it, so it rules out
    // the whole transform.
    const double v[6] = {t.a, t.b, t.c, t.d, t.tx, t.ty};
    for (double x : v) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    // The determinant is the area the unit square is mapped to. Scaling by 200 x 100 gives 20000
    // and passes, while 200 x 0 flattens the image to a line and is refused.
    return std::fabs(static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c) > 1e-12;
}

} // namespace

QVString* XPDFClipImageInContextSize(QVSize contextSize, QVString* imagePath, QVTransform scale,
                                     QVTransform pageTransform, QVTransform imageTransform,
                                     QVRect imageRect, QVArray* clipPaths, QVRect* outClipRect,
                                     QVSize* outSize, const char* name, QVString* folder,
                                     float quality)
{
    (void)quality;
    try {
        bool allRectangular = false;
        bool noClipNeeded = false;
        if (!XPDFClipIsContentVisibleInClipContext(contextSize, pageTransform, clipPaths, imageRect,
                                                   &allRectangular, &noClipNeeded)) {
            return nullptr;
        }
        if (noClipNeeded) {
            return imagePath;
        }
        const char* pictureName = name && *name ? name : "Clipped";
        if (!imagePath || !imagePath->UTF8String()) {
            return nullptr;
        }
        XPDFPictureCanvas picture(XPDFPictureCanvas::TopDown);
        if (!picture.begin(contextSize, scale)) {
            return nullptr;
        }
        // The clips have to be in place before drawing, as they limit what drawImage paints, and
        // clipRect below reads their result.
        picture.clipToPaths(clipPaths, &pageTransform);
        const QVRect scaled = QVRectMake(0, 0, static_cast<float>(picture.size().scaledWidth),
                                         static_cast<float>(picture.size().scaledHeight));
        QVRect clip = scaled;
        // Without clip paths the whole scaled page serves as the clip rectangle.
        if (clipPaths && clipPaths->count() > 0) {
            clip = picture.clipRect();
        }
        if (clip.size.width < 1 || clip.size.height < 1) {
            QV_LOG("IsClipEmpty - 裁剪区域为空\n");
            return nullptr;
        }
        if (!QVRectIntersectsRect(clip, scaled)) {
            QV_LOG("IsVisibleClipEmpty - 裁剪可视区域为空\n");
            return nullptr;
        }
        // The clip's bounding box decides: a round clip whose box holds the image leaves the
        // image as it is.
        if (QVRectContainsRect(clip, imageRect)) {
            QV_LOG("可视区域很大, 不需要裁剪图片(如果是圆形裁剪会有有问题)\n");
            return imagePath;
        }
        XPDFPictureImage image;
        // The first flag loads the bottom row first, because the transform puts the image's bottom
        // row at y = 0 of the unit square. The factor 1 leaves its opacity as it is.
        if (isDrawableTransform(imageTransform) && image.load(imagePath->UTF8String(), true, 1)) {
            Agg2D& canvas = picture.canvas();
            canvas.setImageResample(Agg2D::ResampleAlways);
            // The image transform is joined to the canvas's own, so the unit square goes to its
            // place on the page and from there to pixels.
            canvas.concatTransformCTM(agg::trans_affine(imageTransform.a, imageTransform.b,
                                                        imageTransform.c, imageTransform.d,
                                                        imageTransform.tx, imageTransform.ty));
            canvas.drawImage(image.image(), 0, 0, 1, 1);
        }
        const QVRect reported = picture.reportRect(clip, outClipRect);
        switch (picture.crop(reported, "clipBounds_Scaled.size.width == 0.0f")) {
        case XPDFPictureCanvas::CropFailed:
            return nullptr;
        // A crop that covers the whole canvas takes nothing away, so the original file is answered
        // and none is written.
        case XPDFPictureCanvas::CropWholeCanvas:
            QV_LOG("Same size, ignore clip");
            return imagePath;
        case XPDFPictureCanvas::CropCopied:
            break;
        }
        return picture.save(folder, "/IMG_%s_Cliped_%s.PNG", pictureName, 32,
                            XPDFPictureCanvas::LettersAndDigits, outSize);
    } catch (...) {
        QV_LOG("XPDFClipImageInContextSize: drawing failed");
        return nullptr;
    }
}

#pragma once
// Bitmap operations of the program on its RGBA pictures (QVRGBAPicture: straight alpha, rows top
// first): blank bitmaps, pictures of a file's own colour model made RGBA unless gray, a vertical
// flip, and an image drawn through a mask. Every bitmap made here stays under
// QVImagePreview::kMaxPictureBytes (sizes computed in 64 bits); a size past it, or not above 0,
// gives an empty picture. Stateless; any thread.
#include "app/images/QVImageGeometry.h"
#include "app/images/QVRGBAPicture.h"
#include "foundation/images/readers/QVRasterImage.h"

class QVBitmapOperations {
public:
    QVBitmapOperations() = delete;

    // A transparent width x height bitmap.
    static QVRGBAPicture CreateARGBBitmapContextSize(int width, int height);
    // A transparent bitmap of the image's pixel size.
    static QVRGBAPicture CreateARGBBitmapContextFromImage(const QVRGBAPicture& image);

    // A gray picture (any depth, also 1-bit) is kept as it is: answers false and leaves out
    // alone. Any other (RGB, CMYK, palette) is drawn into out as RGBA, its alpha plane kept, and
    // the answer is true. An unusable picture gives an empty out and true.
    static bool ConvertToARGBImageIfNeed(const QVRasterImage& image, QVRGBAPicture* out);

    // A copy with the rows in reverse order (turned upside down).
    static QVRGBAPicture invertUIImage(const QVRGBAPicture& image);

    // The image drawn through transform (from the image's pixel coordinates, top row first, to
    // the bitmap's) into a bitmap of the larger width and the larger height of the two, and
    // clipped to the mask, which lies at the bitmap's origin at its own size: each pixel keeps
    // the mask's gray value (its luminance) as a share of its alpha; outside the mask nothing
    // shows. Pixels are taken at the nearest sample; a transform that cannot be inverted draws
    // nothing.
    static QVRGBAPicture maskCGImage(const QVRGBAPicture& image, const QVRGBAPicture& withMaskImage,
                                     const QVAffine& transform);
};

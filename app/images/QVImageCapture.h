#pragma once
// A picture of an image file placed in a bitmap of the file's own pixel size, for the program's
// image previews: sized by its resolution or a given size, placed by the scaling modes and
// alignments of QVImagePlacementRect, on white or on nothing, and cut to where it lies. The
// bitmap stays under QVImagePreview::kMaxPictureBytes. Runs on the caller's thread.
#include <string>

#include "app/images/QVRGBAPicture.h"

class QVImageCapture {
public:
    QVImageCapture() = delete;

    // The first picture of the file drawn into a transparent bitmap of its pixel size. The
    // drawing rectangle is, with autoSize, the picture's size in points at the resolution
    // (pixels / dpi x 72); without it, the given size in points at the resolution (width x
    // dpiX / 72 by height x dpiY / 72), or the pixel size when the given size is not usable.
    // That rectangle is placed in the bitmap by scaling (0 proportionally, 1 to fill, 2 its own
    // size) and alignment (0 centre, 1 top, 2 top left, 3 top right, 4 left, 5 bottom, 6 bottom
    // left, 7 bottom right, 8 right); with drawBackground it is filled white first; the picture
    // is drawn into it (nearest sample, over what lies below); with sizeToFit the bitmap is cut
    // to it. Empty for a file that does not load, an unusable resolution or a placed rectangle
    // that misses the bitmap.
    static QVRGBAPicture captureImageDocument(const std::string& path, double width, double height,
                                              double dpiX, double dpiY, int scaling, int alignment,
                                              bool autoSize, bool sizeToFit, bool drawBackground);
};

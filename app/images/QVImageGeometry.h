#pragma once
// The arithmetic of the program's image operations, apart from any toolkit so that it is
// tested headless: fitting an image into a rectangle, the drawing size of a scaled JPEG save,
// and the bitmap size of a page capture. Rectangles are x, y, width, height.
#include <algorithm>
#include <cstddef>
#include <vector>

#include "converter/pageimages/QVPDFPageImageHelpers.h"

// The engine's rectangle and affine map (x' = a x + c y + tx, y' = b x + d y + ty): the program
// maps rectangles with the same arithmetic as the page-image output.
using QVRectD = QVPDFRect;
using QVAffine = QVPDFAffineTransform;

struct QVSizeI {
    int width = 0;
    int height = 0;
};

class QVImageGeometry {
public:
    QVImageGeometry() = delete;

    // Whether a length can size a picture: finite and above 0.
    static bool isUsableLength(double value);

    // The rectangle an image of imageWidth x imageHeight is drawn into inside target, aspect
    // ratio kept and centred; the ratio is taken in single precision and the fitted side rounded
    // half away from zero. A zero rectangle when any size is not usable.
    static QVRectD aspectFitRect(double imageWidth, double imageHeight, const QVRectD& target);

    // The drawing size of a pixelWidth x pixelHeight bitmap scaled to cover maxWidth x
    // maxHeight when it is larger (single precision, truncated); the bitmap's own size
    // otherwise. A zero size when any value is 0 or less.
    static QVSizeI coverDrawingSize(int pixelWidth, int pixelHeight, int maxWidth, int maxHeight);

    // The map of source onto target: minus the source origin, the scale of the sizes, plus the
    // target origin. The identity when the source has no usable size.
    static QVAffine CGAffineTransformFromRect(const QVRectD& source, const QVRectD& toRect);

    // A page's media box for capture: A4 (0, 0, 595, 842) when the box is not finite or
    // empty; turned by the rotation brought into 0..359 (a quarter turn swaps the sides; other
    // angles give the bounds of the turned box); origin 0, 0.
    static QVRectD MediaBoxOfPDFPage(const QVRectD& mediaBox, int rotation);

    // The indexes in haystack of every element of needles that it holds (its first
    // occurrence), in the order of needles, each once.
    template <typename T>
    static std::vector<size_t> indexSetOfObjects(const std::vector<T>& haystack,
                                                 const std::vector<T>& needles)
    {
        std::vector<size_t> indexes;
        for (const T& needle : needles) {
            for (size_t i = 0; i < haystack.size(); ++i) {
                if (haystack[i] == needle) {
                    if (std::find(indexes.begin(), indexes.end(), i) == indexes.end()) {
                        indexes.push_back(i);
                    }
                    break;
                }
            }
        }
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }

    // A page box of boxWidth x boxHeight points at dpi, truncated to whole pixels; a zero size
    // when a value is not usable, a side truncates to 0 or the picture would pass maxBytes at
    // 4 bytes a pixel.
    static QVSizeI pixelSizeAtDPI(double boxWidth, double boxHeight, double dpi,
                                  unsigned long long maxBytes);
};

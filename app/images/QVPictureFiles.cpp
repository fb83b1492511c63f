/*
 * Checks the picture, the type name and both resolutions before creating a writer, then passes the
 * pixels on by pointer. The buffer borrows picture.rgba, so the picture must stay unchanged until
 * write returns.
 */
#include "app/images/QVPictureFiles.h"

#include <cmath>
#include <cstdio>

#include "foundation/images/QVImageFileWriter.h"

namespace {

// Resolutions are written as whole numbers; the header fields of the formats hold 16 bits.
constexpr double kMaxDPI = 65535;

} // namespace

bool QVPictureFiles::saveCGImage(const QVRGBAPicture& picture, const std::string& path, double dpiX,
                                 double dpiY, const std::string& type, float quality)
{
    QVImageFileType fileType;
    // Truncation comes before the range check: 72.9 is written as 72, while 0.9 becomes 0 and is
    // refused. The negated form !(h >= 1 && ...) also refuses NaN, for which both comparisons are
    // false.
    const double h = std::trunc(dpiX);
    const double v = std::trunc(dpiY);
    if (picture.isEmpty() || path.empty() ||
        !QVImageFileWriter::TypeForName(type.c_str(), &fileType) || !(h >= 1 && h <= kMaxDPI) ||
        !(v >= 1 && v <= kMaxDPI) ||
        picture.rgba.size() < size_t(picture.width) * size_t(picture.height) * 4) {
        std::fputs("Couldn't create image destination!\n", stderr);
        return false;
    }
    QVImageFileWriter writer(fileType, QVImageResolution{h, v}, quality);
    QVImageBuffer buffer;
    buffer.pixels = picture.rgba.data();
    buffer.width = picture.width;
    buffer.height = picture.height;
    buffer.stride = int64_t(picture.width) * 4;
    if (!writer.write(buffer, path.c_str())) {
        std::fputs("Couldn't write image to file!\n", stderr);
        return false;
    }
    return true;
}

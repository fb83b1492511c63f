#pragma once
// Writing the program's pictures as image files through the foundation's image writers, with a
// resolution and a quality: what page capture and extraction save with.
#include <string>

#include "app/images/QVRGBAPicture.h"

class QVPictureFiles {
public:
    QVPictureFiles() = delete;

    // Writes the picture as the type a name gives ("jpeg", "jpg", "png", "bmp", "gif", "tiff",
    // "tif", "tga", "jp2"; TIFF is bilevel CCITT Group 4) at path, with the resolutions
    // truncated to whole dots per inch and, for JPEG, the quality (0..1). The file appears
    // complete or not at all. Failures answer false and print "Couldn't create image
    // destination!\n" (no picture, unknown type, a resolution that is not above 0) or
    // "Couldn't write image to file!\n" (the write failed) to standard error.
    static bool saveCGImage(const QVRGBAPicture& picture, const std::string& path, double dpiX,
                            double dpiY, const std::string& type, float quality);
};

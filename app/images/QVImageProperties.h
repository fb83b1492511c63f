#pragma once
// The properties of the first picture of an image file, read from its header (JPEG, PNG, BMP,
// GIF, TIFF; the kind told by the first bytes, never the name): pixel size, resolution, depth,
// colour model, alpha and orientation. Runs on the caller's thread; reads at most
// kQVJpeg2PDFMaxFileBytes of the file.
#include <cstdint>
#include <optional>
#include <string>

struct QVImageProperties {
    uint64_t pixelWidth = 0;
    uint64_t pixelHeight = 0;
    // Dots per inch the file states; the images-to-PDF writer's default (96) where it states
    // none, as pages are sized with it.
    double dpiWidth = 0;
    double dpiHeight = 0;
    int depth = 0;          // bits per sample
    std::string colorModel; // "Gray", "RGB" or "CMYK" (a palette picture is "RGB")
    bool hasAlpha = false;  // an alpha channel, a transparent colour or an alpha mask
    int orientation = 1;    // Exif orientation, 1 to 8 (1 for every kind but JPEG)
};

// None for a missing, unreadable or empty file, a folder, or one that is no image these
// readers know or whose header is damaged.
std::optional<QVImageProperties> QVImagePropertiesAtPath(const std::string& path);

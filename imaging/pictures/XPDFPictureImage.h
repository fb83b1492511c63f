#pragma once
// An image file loaded for drawing on a picture canvas: RGBA pixels premultiplied by their own
// alpha and by an opacity, as the canvas's image blending expects (it treats samples as
// premultiplied colours), so translucent images and translucent items blend correctly.
#include "imaging/canvas/Agg2D.h"

class XPDFPictureImage {
public:
    XPDFPictureImage() = default;
    // Releases the pixels.
    ~XPDFPictureImage();
    XPDFPictureImage(const XPDFPictureImage&) = delete;
    XPDFPictureImage& operator=(const XPDFPictureImage&) = delete;

    // Loads PNG, JPEG, BMP or TIFF through the foundation's loaders, the bottom row first when
    // asked; every channel is then scaled by the pixel's alpha and by opacity (clamped to 0..1).
    // False, with no pixels held, when the file cannot be loaded.
    bool load(const char* path, bool bottomRowFirst, float opacity);

    bool loaded() const { return pixels_ != nullptr; }
    // The pixels as a canvas image, borrowed from this object.
    Agg2D::Image image() const;
    // The pixels as a rendering buffer (tile of a pattern), borrowed from this object.
    const agg::rendering_buffer& buffer() const { return buffer_; }

private:
    agg::rendering_buffer buffer_;
    unsigned char* pixels_ = nullptr; // owned, malloc'd by the loader
};

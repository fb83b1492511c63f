/*
 * Loads an image file into one malloc'd block and premultiplies it in place; buffer_ only
 * describes that block, so load resets both before it reads a new file.
 */
#include "imaging/pictures/XPDFPictureImage.h"

#include <cstdlib>

#include "foundation/images/QVAggImage.h"

XPDFPictureImage::~XPDFPictureImage()
{
    std::free(pixels_);
}

bool XPDFPictureImage::load(const char* path, bool bottomRowFirst, float opacity)
{
    std::free(pixels_);
    pixels_ = nullptr;
    buffer_.attach(nullptr, 0, 0, 0);
    if (!path || !*path) {
        return false;
    }
    agg::rendering_buffer loaded;
    if (!agg_load_image_rgba32(path, loaded, bottomRowFirst ? 1 : 0) || !loaded.buf()) {
        return false;
    }
    pixels_ = loaded.buf();
    buffer_ = loaded;
    // NaN counts as transparent; above 1 as opaque.
    const float clamped = opacity > 0 ? (opacity < 1 ? opacity : 1) : 0;
    const unsigned scale = static_cast<unsigned>(clamped * 255 + 0.5f);
    for (unsigned y = 0; y < buffer_.height(); ++y) {
        unsigned char* p = buffer_.row_ptr(static_cast<int>(y));
        for (unsigned x = 0; x < buffer_.width(); ++x, p += 4) {
            const unsigned a = p[3] * scale;
            if (a == 255u * 255u) {
                continue;
            }
            // Here a is alpha times opacity out of 65025. Alpha 128 at opacity 0.5 gives scale 128
            // and a = 16384, so a channel of 200 becomes 50 and the alpha 64. The largest product,
            // 255 * 65025, fits in 32 bits.
            for (int c = 0; c < 3; ++c) {
                p[c] = static_cast<unsigned char>((p[c] * a + 255u * 255u / 2) / (255u * 255u));
            }
            p[3] = static_cast<unsigned char>((a + 127u) / 255u);
        }
    }
    return true;
}

Agg2D::Image XPDFPictureImage::image() const
{
    Agg2D::Image img;
    img.renBuf = buffer_;
    return img;
}

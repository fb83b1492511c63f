/*
 * Builds new RGBA pictures pixel by pixel from existing ones, leaving its inputs unchanged.
 * Conversion and masking get their bitmap from CreateARGBBitmapContextSize, which bounds the size
 * and fills it with zeros, so a pixel they skip stays transparent. Before the loops index a
 * buffer, conversion, flip and mask check that it holds as many bytes as its dimensions claim, and
 * otherwise produce an empty picture.
 */
#include "app/images/QVBitmapOperations.h"

#include <algorithm>
#include <cmath>

#include "app/images/QVImagePreview.h"

namespace {

// The sample at index i of a packed row of bits-per-sample values.
unsigned sampleAt(const unsigned char* row, uint64_t i, int bits)
{
    if (bits == 8) {
        return row[i];
    }
    // Samples are packed from the high bit down. For 2-bit samples, i = 1 starts at bit 2, so the
    // shift is 8 - 2 - 2 = 4 and the mask is 3. This works for 1, 2 and 4 bits, where no sample
    // crosses a byte boundary.
    const uint64_t bit = i * uint64_t(bits);
    const unsigned byte = row[bit / 8];
    const unsigned shift = unsigned(8 - bits - int(bit % 8));
    return (byte >> shift) & ((1u << bits) - 1);
}

} // namespace

QVRGBAPicture QVBitmapOperations::CreateARGBBitmapContextSize(int width, int height)
{
    QVRGBAPicture picture;
    // The product is taken in 64 bits because it can exceed an int: 40000 x 40000 x 4 is 6.4
    // billion. Testing the signs first keeps a negative size from becoming a huge unsigned one.
    if (width <= 0 || height <= 0 ||
        uint64_t(width) * uint64_t(height) * 4 > QVImagePreview::kMaxPictureBytes) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.pointWidth = width;
    picture.pointHeight = height;
    picture.rgba.assign(size_t(width) * size_t(height) * 4, 0);
    return picture;
}

QVRGBAPicture QVBitmapOperations::CreateARGBBitmapContextFromImage(const QVRGBAPicture& image)
{
    return CreateARGBBitmapContextSize(image.width, image.height);
}

bool QVBitmapOperations::ConvertToARGBImageIfNeed(const QVRasterImage& image, QVRGBAPicture* out)
{
    if (image.colour == QVRasterColour::Gray) {
        return false;
    }
    *out = QVRGBAPicture();
    const uint64_t rowBytes = QVRasterRowBytes(image);
    const int bits = image.bitsPerSample;
    // Dimensions above INT32_MAX would not survive the int casts below, and a sample or alpha
    // plane shorter than its dimensions claim would be read past its end.
    if (image.width > uint32_t(INT32_MAX) || image.height > uint32_t(INT32_MAX) || rowBytes == 0 ||
        image.samples.size() < rowBytes * image.height ||
        (!image.alpha.empty() && image.alpha.size() < uint64_t(image.width) * image.height)) {
        return true;
    }
    QVRGBAPicture picture = CreateARGBBitmapContextSize(int(image.width), int(image.height));
    if (picture.isEmpty()) {
        return true;
    }
    const size_t entries = image.palette.size() / 3;
    for (uint32_t y = 0; y < image.height; ++y) {
        const unsigned char* row = &image.samples[size_t(rowBytes) * y];
        for (uint32_t x = 0; x < image.width; ++x) {
            unsigned char* p = &picture.rgba[(size_t(y) * image.width + x) * 4];
            switch (image.colour) {
            case QVRasterColour::RGB:
                p[0] = row[size_t(x) * 3];
                p[1] = row[size_t(x) * 3 + 1];
                p[2] = row[size_t(x) * 3 + 2];
                break;
            case QVRasterColour::CMYK: {
                // Ink amounts: each colour is what its ink and black leave of the paper.
                const unsigned k = row[size_t(x) * 4 + 3];
                // The sum is capped at 255 before the subtraction, which would otherwise wrap: ink
                // 100 with black 50 gives 105, ink 100 with black 200 gives 0.
                for (int c = 0; c < 3; ++c) {
                    p[c] =
                        (unsigned char)(255 - std::min(255u, unsigned(row[size_t(x) * 4 + c]) + k));
                }
                break;
            }
            default: {
                const unsigned index = sampleAt(row, x, bits);
                // An index past the palette keeps the zeros of the new bitmap, so the pixel is
                // black with the alpha set below.
                if (index < entries) {
                    p[0] = image.palette[index * 3];
                    p[1] = image.palette[index * 3 + 1];
                    p[2] = image.palette[index * 3 + 2];
                }
                break;
            }
            }
            p[3] = image.alpha.empty() ? 255 : image.alpha[size_t(y) * image.width + x];
        }
    }
    *out = std::move(picture);
    return true;
}

QVRGBAPicture QVBitmapOperations::invertUIImage(const QVRGBAPicture& image)
{
    if (image.isEmpty() || image.rgba.size() < size_t(image.width) * size_t(image.height) * 4) {
        return QVRGBAPicture();
    }
    // The copy brings the dimensions along, and every row is then overwritten. Rows are read from
    // image, not from flipped, so none is read after it has been replaced.
    QVRGBAPicture flipped = image;
    const size_t rowBytes = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y) {
        std::copy_n(&image.rgba[size_t(image.height - 1 - y) * rowBytes], rowBytes,
                    &flipped.rgba[size_t(y) * rowBytes]);
    }
    return flipped;
}

QVRGBAPicture QVBitmapOperations::maskCGImage(const QVRGBAPicture& image,
                                              const QVRGBAPicture& withMaskImage,
                                              const QVAffine& transform)
{
    const QVRGBAPicture& mask = withMaskImage;
    if (image.isEmpty() || mask.isEmpty() ||
        image.rgba.size() < size_t(image.width) * size_t(image.height) * 4 ||
        mask.rgba.size() < size_t(mask.width) * size_t(mask.height) * 4) {
        return QVRGBAPicture();
    }
    QVRGBAPicture out = CreateARGBBitmapContextSize(std::max(image.width, mask.width),
                                                    std::max(image.height, mask.height));
    const QVAffine& t = transform;
    // The determinant is the divisor of the inverse transform below. When it is not finite or
    // nearly zero, the answer is the bitmap at its full size, still transparent.
    const double det = t.a * t.d - t.b * t.c;
    if (out.isEmpty() || !std::isfinite(det) || std::fabs(det) < 1e-12) {
        return out;
    }
    // Walking the bitmap and looking back into the image gives each pixel one sample, so an
    // enlarging transform leaves no holes. Pixels beyond the mask are not visited and stay
    // transparent.
    for (int y = 0; y < std::min(out.height, mask.height); ++y) {
        for (int x = 0; x < std::min(out.width, mask.width); ++x) {
            // The pixel's centre taken back into the image.
            const double px = x + 0.5 - t.tx;
            const double py = y + 0.5 - t.ty;
            // With a scale of 2 (a = d = 2, det = 4) and no shift, x = 5 gives px = 5.5 and 2 *
            // 5.5 / 4 = 2.75, so column 2 is taken.
            const double sx = std::floor((t.d * px - t.c * py) / det);
            const double sy = std::floor((-t.b * px + t.a * py) / det);
            // Written as a negated test so that a NaN is refused too, before the casts to size_t.
            if (!(sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)) {
                continue;
            }
            const unsigned char* src = &image.rgba[(size_t(sy) * image.width + size_t(sx)) * 4];
            const unsigned char* m = &mask.rgba[(size_t(y) * mask.width + size_t(x)) * 4];
            // The weights add up to 1000 and the 500 rounds to nearest, so white gives exactly
            // 255. The mask's own alpha plays no part.
            const unsigned gray = (m[0] * 299u + m[1] * 587u + m[2] * 114u + 500u) / 1000u;
            unsigned char* dst = &out.rgba[(size_t(y) * out.width + size_t(x)) * 4];
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = (unsigned char)((src[3] * gray + 127) / 255);
        }
    }
    return out;
}

// BMP: a 14-byte file header ("BM", size, reserved, pixel offset), an info header whose first
// four bytes give its size, the colour masks of a BI_BITFIELDS file, the palette, and rows
// padded to 4 bytes.
#include "foundation/images/readers/QVBmpReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/images/QVImageLimits.h"

namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint32_t kInfoHeaderBytes = 40;
// From this size on the header holds the red, green and blue masks, and from the next the
// alpha mask.
constexpr uint32_t kHeaderWithMasks = 52;
constexpr uint32_t kHeaderWithAlphaMask = 56;
constexpr uint32_t kLargestHeader = 124;
constexpr uint32_t kRgb = 0;
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kAlphaBitFields = 6;
constexpr double kMetresPerInch = 0.0254;

uint32_t le16(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

uint32_t le32(const unsigned char* p)
{
    return le16(p) | (le16(p + 2) << 16);
}

// A resolution stored in whole pixels per metre cannot say 300 dpi exactly: the whole number
// of dots per inch is what the writer meant.
double dpiOf(int32_t perMetre)
{
    return perMetre > 0 ? std::round(double(perMetre) * kMetresPerInch) : 0;
}

// One colour mask: where its bits start and how many there are (a mask is one run of bits).
struct Mask {
    uint32_t bits = 0;
    int shift = 0;
    uint32_t top = 0; // the largest value, bits >> shift

    explicit Mask(uint32_t value = 0) : bits(value)
    {
        if (value == 0) {
            return;
        }
        while (((value >> shift) & 1) == 0) {
            ++shift;
        }
        top = value >> shift;
    }
    bool contiguous() const { return bits == 0 || ((top + 1) & top) == 0; }
    unsigned char of(uint32_t pixel) const
    {
        return top == 0 ? 0
                        : static_cast<unsigned char>(uint64_t((pixel & bits) >> shift) * 255 / top);
    }
};

struct Layout {
    int64_t width = 0;
    int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kRgb;
    uint64_t pixelOffset = 0;
    uint64_t paletteAt = 0;
    uint64_t paletteEntries = 0;
    int paletteEntryBytes = 4;
    Mask red, green, blue, alpha;
};

const char* readLayout(const unsigned char* data, size_t size, Layout& l, QVRasterImage* image)
{
    if (size < kFileHeaderBytes + 4) {
        return "the file ends inside its header";
    }
    const uint32_t headerBytes = le32(data + kFileHeaderBytes);
    if (headerBytes != kCoreHeaderBytes &&
        (headerBytes < kInfoHeaderBytes || headerBytes > kLargestHeader)) {
        return "an unknown kind of BMP header";
    }
    if (size - kFileHeaderBytes < headerBytes) {
        return "the file ends inside its header";
    }
    const unsigned char* h = data + kFileHeaderBytes;
    l.pixelOffset = le32(data + 10);
    if (headerBytes == kCoreHeaderBytes) {
        l.width = le16(h + 4);
        l.height = le16(h + 6);
        l.bits = int(le16(h + 10));
        l.paletteEntryBytes = 3;
    } else {
        l.width = int32_t(le32(h + 4));
        l.height = int32_t(le32(h + 8));
        l.bits = int(le16(h + 14));
        l.compression = le32(h + 16);
        image->horizontalDpi = dpiOf(int32_t(le32(h + 24)));
        image->verticalDpi = dpiOf(int32_t(le32(h + 28)));
        l.paletteEntries = le32(h + 32);
    }
    l.topDown = l.height < 0;
    l.height = l.height < 0 ? -l.height : l.height;
    if (l.width <= 0 || l.height <= 0 || l.width > UINT32_MAX || l.height > UINT32_MAX) {
        return "the picture has no size";
    }
    if (l.compression != kRgb && l.compression != kBitFields && l.compression != kAlphaBitFields) {
        return "compressed BMP files are not read";
    }
    l.paletteAt = kFileHeaderBytes + headerBytes;
    switch (l.bits) {
    case 1:
    case 4:
    case 8:
        if (l.compression != kRgb) {
            return "compressed BMP files are not read";
        }
        if (l.paletteEntries == 0 || l.paletteEntries > (uint64_t(1) << l.bits)) {
            l.paletteEntries = uint64_t(1) << l.bits;
        }
        break;
    case 16:
    case 32:
        if (l.compression == kRgb) {
            l.red = Mask(l.bits == 16 ? 0x7C00 : 0xFF0000);
            l.green = Mask(l.bits == 16 ? 0x03E0 : 0x00FF00);
            l.blue = Mask(l.bits == 16 ? 0x001F : 0x0000FF);
            break;
        }
        {
            // The masks follow a 40-byte header, or stand inside a larger one.
            const bool inside = headerBytes >= kHeaderWithMasks;
            const uint64_t at = inside ? kFileHeaderBytes + kInfoHeaderBytes : l.paletteAt;
            const bool withAlpha =
                inside ? headerBytes >= kHeaderWithAlphaMask : l.compression == kAlphaBitFields;
            const uint64_t count = withAlpha ? 4 : 3;
            if (at + count * 4 > size) {
                return "the file ends inside its colour masks";
            }
            l.red = Mask(le32(data + at));
            l.green = Mask(le32(data + at + 4));
            l.blue = Mask(le32(data + at + 8));
            l.alpha = Mask(withAlpha ? le32(data + at + 12) : 0);
            if (!inside) {
                l.paletteAt += count * 4;
            }
        }
        if (!l.red.contiguous() || !l.green.contiguous() || !l.blue.contiguous() ||
            !l.alpha.contiguous()) {
            return "the colour masks are not runs of bits";
        }
        break;
    case 24:
        if (l.compression != kRgb) {
            return "compressed BMP files are not read";
        }
        break;
    default:
        return "BMP files of this depth are not read";
    }
    if (l.pixelOffset < l.paletteAt) {
        return "the rows overlap the header";
    }
    return nullptr;
}

// Rows bottom-up (unless stored top-down) into the image's top-down samples.
void readRows(const unsigned char* data, const Layout& l, uint64_t stride, QVRasterImage* image)
{
    const uint64_t outRow = QVRasterRowBytes(*image);
    const bool indexed = image->colour == QVRasterColour::Indexed;
    const bool withAlpha = l.alpha.bits != 0;
    if (withAlpha) {
        image->alpha.resize(size_t(image->width) * image->height);
    }
    for (uint64_t y = 0; y < image->height; ++y) {
        const uint64_t stored = l.topDown ? y : image->height - 1 - y;
        const unsigned char* row = data + l.pixelOffset + stored * stride;
        unsigned char* out = image->samples.data() + y * outRow;
        if (indexed) {
            std::copy(row, row + outRow, out);
            continue;
        }
        for (uint64_t x = 0; x < image->width; ++x, out += 3) {
            if (l.bits == 24) {
                out[0] = row[3 * x + 2];
                out[1] = row[3 * x + 1];
                out[2] = row[3 * x];
                continue;
            }
            const uint32_t pixel = l.bits == 16 ? le16(row + 2 * x) : le32(row + 4 * x);
            out[0] = l.red.of(pixel);
            out[1] = l.green.of(pixel);
            out[2] = l.blue.of(pixel);
            if (withAlpha) {
                image->alpha[size_t(y * image->width + x)] = l.alpha.of(pixel);
            }
        }
    }
    // All opaque needs no plane; all clear is a file that leaves the alpha byte unset.
    bool opaque = true;
    bool clear = true;
    for (unsigned char a : image->alpha) {
        opaque = opaque && a == 255;
        clear = clear && a == 0;
    }
    if (opaque || clear) {
        std::vector<unsigned char>().swap(image->alpha);
    }
}

} // namespace

bool QVReadBmp(const unsigned char* data, size_t size, bool pixels, QVRasterImage* image,
               std::string* reason)
{
    *image = QVRasterImage();
    auto fail = [&](const char* why) {
        *image = QVRasterImage();
        return QVImageReadRefused(reason, why);
    };
    if (data == nullptr || size == 0) {
        return fail("the file is empty");
    }
    if (size < 2 || data[0] != 'B' || data[1] != 'M') {
        return fail("not a BMP file");
    }
    Layout l;
    if (const char* why = readLayout(data, size, l, image)) {
        return fail(why);
    }
    image->width = uint32_t(l.width);
    image->height = uint32_t(l.height);
    const bool indexed = l.bits <= 8;
    image->colour = indexed ? QVRasterColour::Indexed : QVRasterColour::RGB;
    image->bitsPerSample = indexed ? l.bits : 8;

    // Rows are padded to 4 bytes in the file.
    const uint64_t stride = (uint64_t(l.width) * uint64_t(l.bits) + 31) / 32 * 4;
    if (l.pixelOffset > size || stride * uint64_t(l.height) > size - l.pixelOffset) {
        return fail("the rows run past the end of the file");
    }
    if (indexed) {
        // Entries that would overlap the rows are not there.
        const uint64_t room = l.pixelOffset > l.paletteAt
                                  ? (l.pixelOffset - l.paletteAt) / uint64_t(l.paletteEntryBytes)
                                  : 0;
        const uint64_t entries = l.paletteEntries < room ? l.paletteEntries : room;
        if (entries == 0) {
            return fail("the palette is missing");
        }
        for (uint64_t i = 0; i < entries; ++i) {
            const unsigned char* p = data + l.paletteAt + i * uint64_t(l.paletteEntryBytes);
            image->palette.insert(image->palette.end(), {p[2], p[1], p[0]});
        }
    }
    if (!pixels) {
        return true;
    }
    size_t bytes = 0;
    if (!qvImageBufferSize(int64_t(QVRasterRowBytes(*image)), image->height, 1, &bytes)) {
        return fail("the picture is too large");
    }
    image->samples.resize(bytes);
    readRows(data, l, stride, image);
    return true;
}

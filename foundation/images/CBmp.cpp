#include "foundation/images/CBmp.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/files/QVFileHandles.h"
#include "foundation/images/QVImageLimits.h"

namespace {

constexpr uint16_t kBmpSignature = 0x4D42; // "BM" read little-endian
constexpr uint16_t kBitsPerPixel = 24;
constexpr uint32_t kCompressionNone = 0;

uint16_t readLE16(const unsigned char* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t readLE32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void writeLE16(unsigned char* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void writeLE32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        p[i] = uint8_t(v >> (8 * i));
    }
}

int bytesPerSourcePixel(BMPColorSpace colorSpace)
{
    switch (colorSpace) {
    case BMP_COLOR_SPACE_GRAY:
        return 1;
    case BMP_COLOR_SPACE_BGR:
    case BMP_COLOR_SPACE_RGB:
        return 3;
    case BMP_COLOR_SPACE_RGBA:
    case BMP_COLOR_SPACE_CMYK:
        return 4;
    default:
        return 0; // no conversion
    }
}

void convertRowToBGR(const unsigned char* source, int width, BMPColorSpace colorSpace,
                     unsigned char* bgr)
{
    const int step = bytesPerSourcePixel(colorSpace);
    for (int x = 0; x < width; ++x, source += step, bgr += 3) {
        switch (colorSpace) {
        case BMP_COLOR_SPACE_GRAY:
            bgr[0] = bgr[1] = bgr[2] = source[0];
            break;
        case BMP_COLOR_SPACE_BGR:
            std::memcpy(bgr, source, 3);
            break;
        case BMP_COLOR_SPACE_RGB:
            CBmp::RGBToBGR(source, bgr);
            break;
        case BMP_COLOR_SPACE_RGBA:
            CBmp::RGBAToBGR(source, bgr);
            break;
        default: { // CMYK, the four inks of one pixel side by side
            unsigned char rgb[3];
            CBmp::CMYKToRGBApprox(source[0], source[1], source[2], source[3], rgb);
            CBmp::RGBToBGR(rgb, bgr);
            break;
        }
        }
    }
}

} // namespace

// What the headers of a file say, once checked against the file's size.
struct CBmp::Layout {
    uint32_t width;
    uint32_t height;
    bool topDown;
    uint32_t stride;
    uint64_t offset;
    size_t bytes;
    int32_t xPelsPerMeter;
    int32_t yPelsPerMeter;
};

CBmp::~CBmp()
{
    std::free(m_pixels);
}

CBmp::CBmp(CBmp&& other) noexcept
    : m_fileHeader(other.m_fileHeader), m_infoHeader(other.m_infoHeader), m_stride(other.m_stride),
      m_pixels(std::exchange(other.m_pixels, nullptr))
{ }

CBmp& CBmp::operator=(CBmp&& other) noexcept
{
    if (this != &other) {
        std::free(m_pixels);
        m_fileHeader = other.m_fileHeader;
        m_infoHeader = other.m_infoHeader;
        m_stride = other.m_stride;
        m_pixels = std::exchange(other.m_pixels, nullptr);
    }
    return *this;
}

uint32_t CBmp::RowStride(uint32_t width)
{
    return uint32_t((uint64_t(width) * 3 + 3) & ~uint64_t(3));
}

bool CBmp::ParseHeaders(const unsigned char* h, size_t available, uint64_t fileSize,
                        Layout* layout) const
{
    if (available < kHeaderSize || readLE16(h) != kBmpSignature) {
        return false;
    }
    const unsigned char* info = h + kFileHeaderSize;
    const uint32_t infoSize = readLE32(info);
    const int32_t width = int32_t(readLE32(info + 4));
    const int32_t height = int32_t(readLE32(info + 8));
    if (infoSize < kInfoHeaderSize || readLE16(info + 14) != kBitsPerPixel ||
        readLE32(info + 16) != kCompressionNone) {
        return false;
    }
    // A negative height means rows stored top-down; INT32_MIN has no positive counterpart.
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        return false;
    }
    const uint32_t rows = height < 0 ? uint32_t(-height) : uint32_t(height);
    size_t bytes;
    if (!qvImageBufferSize(uint64_t(width) * 3 + 3, rows, 1, &bytes)) {
        return false;
    }
    const uint32_t stride = RowStride(uint32_t(width));
    bytes = size_t(stride) * rows;
    const uint64_t offset = readLE32(h + 10);
    if (offset < kFileHeaderSize + uint64_t(infoSize) || offset > fileSize ||
        fileSize - offset < bytes) {
        return false;
    }
    *layout = Layout{uint32_t(width),
                     rows,
                     height < 0,
                     stride,
                     offset,
                     bytes,
                     int32_t(readLE32(info + 24)),
                     int32_t(readLE32(info + 28))};
    return true;
}

void CBmp::SetStandardHeaders(uint32_t width, uint32_t height)
{
    m_stride = RowStride(width);
    const uint32_t imageSize = m_stride * height;
    m_fileHeader = BmpFileHeader{kBmpSignature, imageSize + uint32_t(kHeaderSize), 0, 0,
                                 uint32_t(kHeaderSize)};
    m_infoHeader = BmpInfoHeader{uint32_t(kInfoHeaderSize),
                                 int32_t(width),
                                 int32_t(height),
                                 1,
                                 kBitsPerPixel,
                                 kCompressionNone,
                                 imageSize,
                                 0,
                                 0,
                                 0,
                                 0};
}

void CBmp::Adopt(const Layout& layout, unsigned char* pixels)
{
    if (layout.topDown) {
        // Keep BMP's bottom-up order in memory whatever the file used.
        for (uint32_t top = 0, bottom = layout.height - 1; top < bottom; ++top, --bottom) {
            unsigned char* a = pixels + size_t(top) * layout.stride;
            unsigned char* b = pixels + size_t(bottom) * layout.stride;
            for (uint32_t i = 0; i < layout.stride; ++i) {
                std::swap(a[i], b[i]);
            }
        }
    }
    std::free(m_pixels);
    m_pixels = pixels;
    SetStandardHeaders(layout.width, layout.height);
    m_infoHeader.biXPelsPerMeter = layout.xPelsPerMeter;
    m_infoHeader.biYPelsPerMeter = layout.yPelsPerMeter;
}

bool CBmp::Load(const char* path)
{
    QVUniqueFile file(std::fopen(path, "rb"));
    if (!file) {
        return false;
    }
    struct stat st;
    unsigned char headers[kHeaderSize];
    Layout layout;
    if (fstat(fileno(file.get()), &st) != 0 || st.st_size < 0 ||
        std::fread(headers, 1, kHeaderSize, file.get()) != kHeaderSize ||
        !ParseHeaders(headers, kHeaderSize, uint64_t(st.st_size), &layout)) {
        return false;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(layout.bytes));
    const bool read = pixels && std::fseek(file.get(), long(layout.offset), SEEK_SET) == 0 &&
                      std::fread(pixels, 1, layout.bytes, file.get()) == layout.bytes;
    file.reset();
    if (!read) {
        std::free(pixels);
        return false;
    }
    Adopt(layout, pixels);
    return true;
}

bool CBmp::LoadFileData(const unsigned char* data, size_t count)
{
    Layout layout;
    if (!data || !ParseHeaders(data, count, count, &layout)) {
        return false;
    }
    auto* pixels = static_cast<unsigned char*>(std::malloc(layout.bytes));
    if (!pixels) {
        return false;
    }
    std::memcpy(pixels, data + layout.offset, layout.bytes);
    Adopt(layout, pixels);
    return true;
}

bool CBmp::LoadBuffer(const unsigned char* source, int width, int height, int /*sourceStride*/,
                      BMPColorSpace colorSpace, bool flip)
{
    const int step = bytesPerSourcePixel(colorSpace);
    size_t sourceBytes;
    size_t bytes;
    if (!source || step == 0 || !qvImageBufferSize(width, height, step, &sourceBytes) ||
        !qvImageBufferSize(uint64_t(width) * 3 + 3, height, 1, &bytes)) {
        return false;
    }
    const uint32_t stride = RowStride(uint32_t(width));
    auto* pixels = static_cast<unsigned char*>(std::calloc(size_t(stride) * height, 1));
    if (!pixels) {
        return false;
    }
    const size_t sourceStride = size_t(width) * step;
    for (int i = 0; i < height; ++i) {
        const int stored = flip ? height - 1 - i : i;
        convertRowToBGR(source + size_t(i) * sourceStride, width, colorSpace,
                        pixels + size_t(stored) * stride);
    }
    std::free(m_pixels);
    m_pixels = pixels;
    SetStandardHeaders(uint32_t(width), uint32_t(height));
    return true;
}

void CBmp::ConvertToBGR(const unsigned char* source, int width, int height,
                        BMPColorSpace colorSpace, bool flip, unsigned char* destination)
{
    const int step = bytesPerSourcePixel(colorSpace);
    size_t sourceBytes;
    if (!source || !destination || step == 0 ||
        !qvImageBufferSize(width, height, step, &sourceBytes)) {
        return;
    }
    const size_t sourceStride = size_t(width) * step;
    const size_t destinationStride = size_t(width) * 3;
    for (int i = 0; i < height; ++i) {
        const int row = flip ? height - 1 - i : i;
        convertRowToBGR(source + size_t(i) * sourceStride, width, colorSpace,
                        destination + size_t(row) * destinationStride);
    }
}

bool CBmp::Save(const char* path) const
{
    if (!m_pixels) {
        return false;
    }
    unsigned char h[kHeaderSize];
    writeLE16(h, m_fileHeader.bfType);
    writeLE32(h + 2, m_fileHeader.bfSize);
    writeLE16(h + 6, m_fileHeader.bfReserved1);
    writeLE16(h + 8, m_fileHeader.bfReserved2);
    writeLE32(h + 10, m_fileHeader.bfOffBits);
    unsigned char* info = h + kFileHeaderSize;
    writeLE32(info, m_infoHeader.biSize);
    writeLE32(info + 4, uint32_t(m_infoHeader.biWidth));
    writeLE32(info + 8, uint32_t(m_infoHeader.biHeight));
    writeLE16(info + 12, m_infoHeader.biPlanes);
    writeLE16(info + 14, m_infoHeader.biBitCount);
    writeLE32(info + 16, m_infoHeader.biCompression);
    writeLE32(info + 20, m_infoHeader.biSizeImage);
    writeLE32(info + 24, uint32_t(m_infoHeader.biXPelsPerMeter));
    writeLE32(info + 28, uint32_t(m_infoHeader.biYPelsPerMeter));
    writeLE32(info + 32, m_infoHeader.biClrUsed);
    writeLE32(info + 36, m_infoHeader.biClrImportant);

    FILE* fp = std::fopen(path, "wb");
    if (!fp) {
        return false;
    }
    const size_t bytes = size_t(m_stride) * Height();
    bool ok = std::fwrite(h, 1, kHeaderSize, fp) == kHeaderSize &&
              std::fwrite(m_pixels, 1, bytes, fp) == bytes;
    // The buffered tail reaches the disk only at the close.
    ok = (std::fclose(fp) == 0) && ok;
    return ok;
}

bool CBmp::Init(uint32_t width, uint32_t height)
{
    size_t bytes = 0;
    unsigned char* pixels = nullptr;
    if (width != 0 && height != 0) {
        if (!qvImageBufferSize(uint64_t(width) * 3 + 3, height, 1, &bytes)) {
            std::free(m_pixels);
            m_pixels = nullptr;
            SetStandardHeaders(0, 0);
            return false;
        }
        pixels = static_cast<unsigned char*>(std::calloc(size_t(RowStride(width)) * height, 1));
        if (!pixels) {
            std::free(m_pixels);
            m_pixels = nullptr;
            SetStandardHeaders(0, 0);
            return false;
        }
    }
    std::free(m_pixels);
    m_pixels = pixels;
    SetStandardHeaders(width, height);
    return true;
}

void CBmp::RGBToBGR(const unsigned char* source, unsigned char* destination)
{
    destination[0] = source[2];
    destination[1] = source[1];
    destination[2] = source[0];
}

void CBmp::RGBAToBGR(const unsigned char* source, unsigned char* destination)
{
    destination[0] = source[2];
    destination[1] = source[1];
    destination[2] = source[0];
}

void CBmp::RGBAToBGRA(const unsigned char* source, unsigned char* destination)
{
    destination[0] = source[2];
    destination[1] = source[1];
    destination[2] = source[0];
    destination[3] = source[3];
}

void CBmp::CMYKToRGBApprox(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                           unsigned char* destination)
{
    const float x = 255.0f - k;
    destination[0] = static_cast<unsigned char>(x - c * x / 255.0f);
    destination[1] = static_cast<unsigned char>(x - m * x / 255.0f);
    destination[2] = static_cast<unsigned char>(x - y * x / 255.0f);
}

void CBmp::bmp_reverse_memcpy(unsigned char* destination, const unsigned char* source, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        destination[count - 1 - i] = source[i];
    }
}

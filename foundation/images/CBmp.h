#pragma once
// A small in-memory 24-bit BMP image: the two BMP headers as they stand in a file, then the
// pixel rows in BMP order (bottom row of the picture first), 3 bytes B,G,R per pixel, each row
// padded to a multiple of 4 bytes. The image owns its pixel array and releases it when it is
// destroyed or replaced; it can be moved but not copied.
#include <cstddef>
#include <cstdint>

// Layout of a source pixel buffer; the same numbering as the pixel layout codes of the PNG,
// JPEG and TIFF writers.
enum BMPColorSpace {
    BMP_COLOR_SPACE_GRAY = 0, // 1 byte
    BMP_COLOR_SPACE_BGR = 1,  // 3 bytes
    BMP_COLOR_SPACE_RGB = 2,  // 3 bytes
    BMP_COLOR_SPACE_RGBA = 3, // 4 bytes
    BMP_COLOR_SPACE_NONE = 4, // no conversion
    BMP_COLOR_SPACE_CMYK = 5, // 4 bytes, ink amounts
};

// BITMAPFILEHEADER, 14 bytes in a file.
struct BmpFileHeader {
    uint16_t bfType;
    uint32_t bfSize;
    uint16_t bfReserved1;
    uint16_t bfReserved2;
    uint32_t bfOffBits;
};

// BITMAPINFOHEADER, 40 bytes in a file.
struct BmpInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};

class CBmp {
public:
    static constexpr size_t kFileHeaderSize = 14;
    static constexpr size_t kInfoHeaderSize = 40;
    static constexpr size_t kHeaderSize = kFileHeaderSize + kInfoHeaderSize;

    CBmp() = default;
    ~CBmp();
    CBmp(const CBmp&) = delete;
    CBmp& operator=(const CBmp&) = delete;
    CBmp(CBmp&& other) noexcept;
    CBmp& operator=(CBmp&& other) noexcept;

    // Reads an uncompressed 24-bit BMP file (rows stored bottom-up or top-down, any image
    // header of at least 40 bytes, pixels at the header's data offset). A file whose
    // dimensions, offset or rows do not fit its size is refused. On false nothing changes.
    bool Load(const char* path);
    // The same from the bytes of a whole BMP file in memory.
    bool LoadFileData(const unsigned char* data, size_t count);
    // Builds the image from `height` packed source rows of `width` pixels in `colorSpace`
    // (the source row stride is not consulted). With `flip`, source row i becomes stored row
    // height − 1 − i, so a top-row-first buffer is stored as BMP stores it. False, with the
    // image unchanged, for a layout without conversion or a size out of bounds.
    bool LoadBuffer(const unsigned char* source, int width, int height, int sourceStride,
                    BMPColorSpace colorSpace, bool flip);
    // Converts packed source rows into packed B,G,R rows (width × 3 bytes each) at `destination`;
    // nothing happens without a destination or for a layout without conversion.
    static void ConvertToBGR(const unsigned char* source, int width, int height,
                             BMPColorSpace colorSpace, bool flip, unsigned char* destination);
    // Writes the headers and pixel rows; false without a pixel array (no file is made) or when
    // the file cannot be written completely.
    bool Save(const char* path) const;
    // A black image of the given size with standard headers. False (and an empty image) when
    // the size is out of bounds.
    bool Init(uint32_t width, uint32_t height);

    static void RGBToBGR(const unsigned char* source, unsigned char* destination);
    static void RGBAToBGR(const unsigned char* source, unsigned char* destination);
    static void RGBAToBGRA(const unsigned char* source, unsigned char* destination);
    // C,M,Y,K ink amounts to R,G,B bytes, in that order: with x = 255 − k, each is the
    // truncation of x − ink × x ÷ 255 (single precision).
    static void CMYKToRGBApprox(unsigned char c, unsigned char m, unsigned char y, unsigned char k,
                                unsigned char* destination);
    // destination[count − 1 − i] = source[i].
    static void bmp_reverse_memcpy(unsigned char* destination, const unsigned char* source,
                                   size_t count);
    // Bytes of one stored row of `width` pixels: width × 3 rounded up to a multiple of 4.
    static uint32_t RowStride(uint32_t width);

    const BmpFileHeader& FileHeader() const { return m_fileHeader; }
    const BmpInfoHeader& InfoHeader() const { return m_infoHeader; }
    uint32_t Width() const { return uint32_t(m_infoHeader.biWidth); }
    uint32_t Height() const { return uint32_t(m_infoHeader.biHeight); }
    uint32_t Stride() const { return m_stride; }
    // The pixel rows, owned by the image; null when it has none.
    unsigned char* Pixels() { return m_pixels; }
    const unsigned char* Pixels() const { return m_pixels; }
    // Pixel (x, y), y counting stored rows (0 is the bottom row of the picture). The caller
    // keeps x and y inside the image.
    unsigned char* PixelAt(uint32_t x, uint32_t y)
    {
        return m_pixels + size_t(y) * m_stride + size_t(x) * 3;
    }
    const unsigned char* PixelAt(uint32_t x, uint32_t y) const
    {
        return m_pixels + size_t(y) * m_stride + size_t(x) * 3;
    }

private:
    struct Layout;
    bool ParseHeaders(const unsigned char* headers, size_t available, uint64_t fileSize,
                      Layout* layout) const;
    void Adopt(const Layout& layout, unsigned char* pixels);
    void SetStandardHeaders(uint32_t width, uint32_t height);

    BmpFileHeader m_fileHeader{};
    BmpInfoHeader m_infoHeader{};
    uint32_t m_stride = 0;
    unsigned char* m_pixels = nullptr;
};
